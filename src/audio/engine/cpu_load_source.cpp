/*
 * Reads per-processor busy and total tick counts from a /proc/stat-style text and averages the
 * busy fraction across processors, measured either since an earlier sample or since the counters
 * began.
 */
#include "audio/engine/cpu_load_source.h"

#include <QtCore/QFile>
#include <QtCore/QList>

namespace dj::audio {

ProcStatCpuLoad::ProcStatCpuLoad(QString path)
    : m_path(std::move(path))
{
}

bool ProcStatCpuLoad::sample(std::vector<CpuTicks>& ticks)
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // /proc files report no size: read until the end.
    return parse(file.readAll(), ticks);
}

bool ProcStatCpuLoad::parse(const QByteArray& text, std::vector<CpuTicks>& ticks)
{
    // Cleared first, so a failed parse leaves the caller an empty vector rather than stale counts.
    ticks.clear();
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // "cpuN user nice system idle ..."; the summary line "cpu" is not a processor.
        if (fields.size() < 5 || !fields[0].startsWith("cpu") || fields[0].size() == 3)
            continue;
        bool numbered = false;
        fields[0].mid(3).toUInt(&numbered);
        if (!numbered)
            continue;
        std::uint64_t values[4] = {};
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i)
            values[i] = fields[i + 1].toULongLong(&ok);
        if (!ok)
            continue;
        CpuTicks t;
        // Example: "cpu0 10 2 5 83" gives used 10+2+5 = 17 and total 17+83 = 100; any later
        // columns are ignored.
        t.used = values[0] + values[1] + values[2];
        t.total = t.used + values[3];
        ticks.push_back(t);
    }
    return !ticks.empty();
}

float meanCpuLoad(const std::vector<CpuTicks>& current, const std::vector<CpuTicks>& previous)
{
    if (current.empty())
        return 0.0f;
    const bool differences = previous.size() == current.size();
    double sum = 0.0;
    for (std::size_t i = 0; i < current.size(); ++i) {
        CpuTicks t = current[i];
        if (differences) {
            // A counter that went backwards gives a difference of 0 instead of wrapping around the
            // unsigned range.
            t.used = t.used >= previous[i].used ? t.used - previous[i].used : 0;
            t.total = t.total >= previous[i].total ? t.total - previous[i].total : 0;
        }
        // A processor with no new ticks adds nothing but still counts in the divisor: deltas
        // 50/100 and 0/0 give (0.5 + 0) / 2 = 0.25.
        if (t.total > 0)
            sum += double(t.used) / double(t.total);
    }
    return float(sum / double(current.size()));
}

} // namespace dj::audio
