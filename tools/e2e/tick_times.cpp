/*
 * Times the GUI thread's work for each engine tick. Position and visuals reports are caught on the
 * engine thread. A report that comes more than 10 ms after the one before it raises an atomic tick
 * count. An application-wide event filter sees that count change at the next MetaCall event and
 * opens a tick. It then delivers MetaCall and UpdateRequest events itself, timing each one. A tick
 * closes after the first window update, or when the next tick opens. stop ends a run begun by
 * start and turns the spans into percentiles and the process's CPU share.
 */
#include "tick_times.h"

#include "audio/engine/engine_controller.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace orvane::e2e {

namespace {

// Reports sent further apart than this belong to different ticks (the
// monitor sends one tick's reports within well under a millisecond).
constexpr std::int64_t kTickGapNs = 10'000'000;

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Converts a timeval's seconds and microseconds to fractional seconds.
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    // User plus system time of the whole process, so the engine thread's work is in the CPU figure
    // too.
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // Nearest rank. For 0.99 of 150 values, ceil(148.5) - 1 = 148, the 149th smallest. For 0.5 of
    // 4 values, index 1.
    const auto index = std::size_t(std::ceil(fraction * double(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
}

}  // namespace

TickTimes::TickTimes(dj::audio::BassControl* engine) : m_engine(engine) {}

TickTimes::~TickTimes()
{
    if (m_running)
        stop();
}

void TickTimes::start()
{
    m_tickMs.clear();
    m_busyMs.clear();
    m_inTick = false;
    // Ticks sent before start count as already taken, so the first tick measured is one sent after
    // this call.
    m_takenTicks = m_sentTicks.load();
    // Called on the engine thread as the monitor sends.
    const auto sent = [this](dj::AUDIOEnum, int, const QVariant&) { tickSent(); };
    // DirectConnection runs tickSent on the emitting thread, which is why the counters it touches
    // are atomics.
    m_positions = connect(m_engine, &dj::audio::BassControl::send_audio_position_changed, this, sent,
                          Qt::DirectConnection);
    m_visuals = connect(m_engine, &dj::audio::BassControl::send_audio_visuals_changed, this, sent,
                        Qt::DirectConnection);
    // A filter on the application object sees events for every object before they are delivered.
    QCoreApplication::instance()->installEventFilter(this);
    m_startNs = nowNs();
    m_startCpuSeconds = processCpuSeconds();
    m_running = true;
}

TickFigures TickTimes::stop()
{
    TickFigures figures;
    if (!m_running)
        return figures;
    m_running = false;
    figures.seconds = double(nowNs() - m_startNs) / 1e9;
    // Example: 2.5 s of CPU over 10 s of wall time is 25 % of one core.
    figures.cpuPercent = figures.seconds > 0.0 ? 100.0 * (processCpuSeconds() - m_startCpuSeconds) / figures.seconds
                                               : 0.0;
    QCoreApplication::instance()->removeEventFilter(this);
    disconnect(m_positions);
    disconnect(m_visuals);
    // Records a tick that is still open, so its partial span is counted too.
    closeTick();
    figures.ticks = int(m_tickMs.size());
    figures.medianMs = percentile(m_tickMs, 0.5);
    figures.p99Ms = percentile(m_tickMs, 0.99);
    figures.maxMs = m_tickMs.empty() ? 0.0 : *std::max_element(m_tickMs.begin(), m_tickMs.end());
    figures.busyMedianMs = percentile(m_busyMs, 0.5);
    figures.busyP99Ms = percentile(m_busyMs, 0.99);
    return figures;
}

void TickTimes::tickSent()
{
    const std::int64_t now = nowNs();
    // Stores this report's time and fetches the previous one in one step. The first report is
    // compared with 0.
    const std::int64_t last = m_lastSentNs.exchange(now);
    if (now - last > kTickGapNs)
        m_sentTicks.fetch_add(1);
}

// Queued calls and window updates are handed on from here, so that their
// end is seen; a new tick closes the one before.
bool TickTimes::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // While m_depth is positive, the event is the one this filter is delivering itself. It passes
    // straight through so it is not timed twice.
    if (m_depth > 0 || (type != QEvent::MetaCall && type != QEvent::UpdateRequest))
        return QObject::eventFilter(watched, event);
    if (type == QEvent::MetaCall) {
        const std::uint64_t sent = m_sentTicks.load();
        // Several ticks sent before the GUI takes one merge into a single measured tick.
        if (sent != m_takenTicks) {
            closeTick();
            m_takenTicks = sent;
            m_inTick = true;
            m_tickStartNs = nowNs();
            m_tickEndNs = m_tickStartNs;
            m_tickBusyNs = 0;
        }
    }
    // Events outside an open tick are delivered normally and not timed.
    if (!m_inTick)
        return QObject::eventFilter(watched, event);
    const std::int64_t start = nowNs();
    ++m_depth;
    // Delivers the event now so its duration can be measured. Returning true keeps Qt from
    // delivering it a second time.
    QCoreApplication::sendEvent(watched, event);
    --m_depth;
    m_tickEndNs = nowNs();
    m_tickBusyNs += m_tickEndNs - start;
    // The first window update after the reports ends the tick. Later updates find m_inTick false.
    if (type == QEvent::UpdateRequest)
        closeTick();
    return true;
}

void TickTimes::closeTick()
{
    // Does nothing when no tick is open, so stop and a new tick's start can both call it.
    if (!m_inTick)
        return;
    m_inTick = false;
    m_tickMs.push_back(double(m_tickEndNs - m_tickStartNs) / 1e6);
    m_busyMs.push_back(double(m_tickBusyNs) / 1e6);
}

}  // namespace orvane::e2e
