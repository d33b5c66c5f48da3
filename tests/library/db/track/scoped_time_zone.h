#pragma once
// The process's local time zone set through TZ for one test, put back after.
#include <QtCore/QByteArray>

#include <ctime>
#include <cstdlib>

namespace track_test {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

// Zones with and without daylight saving, a half-hour switch (Lord Howe)
// and an offset of 5:45 hours (Kathmandu).
inline constexpr const char* kTestZones[] = {"UTC", "Europe/Berlin", "America/New_York", "Australia/Lord_Howe",
                                             "Asia/Kathmandu"};

}  // namespace track_test
