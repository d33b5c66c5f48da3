#pragma once
// The processor load that the engine's monitor publishes: per-processor tick
// counts from a replaceable source (the kernel's /proc/stat by default) and
// the mean load between two samples.
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <vector>

namespace dj::audio {

struct CpuTicks {
    std::uint64_t used = 0;   // user + nice + system
    std::uint64_t total = 0;  // used + idle

    bool operator==(const CpuTicks&) const = default;
};

class CpuLoadSource {
public:
    virtual ~CpuLoadSource() = default;
    // The tick counts of every processor, in processor order; false when
    // they cannot be read.
    virtual bool sample(std::vector<CpuTicks>& ticks) = 0;
};

class ProcStatCpuLoad : public CpuLoadSource {
public:
    explicit ProcStatCpuLoad(QString path = QStringLiteral("/proc/stat"));
    bool sample(std::vector<CpuTicks>& ticks) override;

    // The "cpuN" lines of a /proc/stat text; false when there is none.
    static bool parse(const QByteArray& text, std::vector<CpuTicks>& ticks);

private:
    QString m_path;
};

// Mean of used / total over the processors: differences to `previous` when it
// holds as many processors, else absolute counts. A processor without ticks
// counts as 0.
float meanCpuLoad(const std::vector<CpuTicks>& current, const std::vector<CpuTicks>& previous);

} // namespace dj::audio
