#pragma once
// The application object: a single-instance application that also turns the
// notifications "the set of audio devices changed" into one
// deviceTreeChanged() per burst, 3000 ms after the last notification.
//
// Notifications may come from any thread: the host device services call
// QtGenericApplication::device_changed(), which emits Emiter's
// start_event_timer() on the one relay object; the signal reaches the
// application object queued in the GUI thread.
#include "app/core/single_application.h"

#include <memory>

class Emiter : public QObject {
    Q_OBJECT
signals:
    void start_event_timer();
};

namespace dj {
class SettleTimer;
}

class QtGenericApplication : public dj::SingleApplication {
    Q_OBJECT
public:
    QtGenericApplication(int& argc, char** argv, bool gui = true);
    ~QtGenericApplication() override;

    // The relay of device-list notifications into the GUI thread.
    static Emiter emiter;

    // The device-list callback of the host device services; any thread.
    static void device_changed(void* clientData);
    // Registers device_changed() with the host device services. Called once
    // this process knows it is the only instance, so a second start that only
    // hands over never starts the sound layer.
    void watchDeviceList();

    // The quiet period after the last notification.
    static constexpr int kSettleIntervalMs = 3000;
    void setSettleInterval(int intervalMs);
    int settleInterval() const { return m_settleInterval; }
    // Replaces the settle timer (tests drive their own clock).
    void setSettleTimer(std::unique_ptr<dj::SettleTimer> timer);

signals:
    // The audio device list changed and has been quiet for the settle interval.
    void deviceTreeChanged();

private slots:
    void startEventTimer();
    void eventTimerTimeout();

private:
    std::unique_ptr<dj::SettleTimer> m_timer;
    int m_settleInterval = kSettleIntervalMs;
    bool m_watchingDevices = false;
};
