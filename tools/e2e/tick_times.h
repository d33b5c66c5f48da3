#pragma once
// The GUI thread's time per engine tick while it runs: from the arrival of a
// tick's position and visuals reports (the first queued call the GUI thread
// takes after the engine's monitor sent them) to the end of the first window
// update after them, where the paints they caused happen (a tick that causes
// no paint ends with the last queued call before the next tick). Beside it
// the busy time: what the queued calls and updates of that span took
// themselves. Also the process's processor time over the whole measurement.
#include <QtCore/QObject>

#include <atomic>
#include <cstdint>
#include <vector>

namespace dj::audio {
class BassControl;
}

namespace orvane::e2e {

struct TickFigures {
    int ticks = 0;
    double medianMs = 0.0;
    double p99Ms = 0.0;
    double maxMs = 0.0;
    double busyMedianMs = 0.0;
    double busyP99Ms = 0.0;
    double cpuPercent = 0.0;  // of one core, over the measured wall time
    double seconds = 0.0;     // wall time measured
};

class TickTimes : public QObject {
public:
    explicit TickTimes(dj::audio::BassControl* engine);
    ~TickTimes() override;

    void start();
    TickFigures stop();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tickSent();
    void closeTick();

    dj::audio::BassControl* m_engine;
    QMetaObject::Connection m_positions;
    QMetaObject::Connection m_visuals;
    std::atomic<std::int64_t> m_lastSentNs{0};
    std::atomic<std::uint64_t> m_sentTicks{0};
    std::uint64_t m_takenTicks = 0;
    bool m_inTick = false;
    int m_depth = 0;  // events of ours being handled
    std::int64_t m_tickStartNs = 0;
    std::int64_t m_tickEndNs = 0;
    std::int64_t m_tickBusyNs = 0;
    std::vector<double> m_tickMs;
    std::vector<double> m_busyMs;
    std::int64_t m_startNs = 0;
    double m_startCpuSeconds = 0.0;
    bool m_running = false;
};

}  // namespace orvane::e2e
