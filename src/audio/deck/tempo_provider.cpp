/*
 * Runs a deck's tempo clock: a loop on its own thread wakes every few milliseconds, or at once
 * when the mixing thread hands over a track beat. Each time, clockPass emits a tick once a tick
 * period has passed since the last one; that period is scaled by the deck's speed and nudged
 * toward the track's beat. The deck's thread changes tempo and modes through atomics and the state
 * lock. It resets by zeroing the last tick time and marking the track's beats seen so far as
 * forgotten. Tick ids combine the track's beat id with a sub-beat counter that cycles through
 * eight values.
 */
#include "audio/deck/tempo_provider.h"

#include "app/base/sys_clock.h"
#include "rt/flush_denormals.h"

#include <QtCore/QCoreApplication>

#include <chrono>
#include <cmath>

namespace dj::audio {

namespace {
constexpr double kLead = 0.1;               // the beat tick comes this long before the track's beat
constexpr double kCorrectionShare = 0.125;  // of the phase error, per tick
constexpr double kCorrectionLimit = 0.1;    // of the current tick period
constexpr auto kSleep = std::chrono::milliseconds(5);
}  // namespace

TempoProvider::TempoProvider(SecondsClock clock, ClockThread thread)
    : m_clock(clock ? std::move(clock) : SecondsClock(&Sys::GetSeconds)), m_creatorThread(QThread::currentThread())
{
    // Seeded with the current time so the first tick waits a full period instead of firing at
    // once.
    m_lastTick.store(m_clock(), std::memory_order_relaxed);
    if (thread == ClockThread::Start) {
        start(QThread::HighestPriority);
        // Moving the object into its own thread makes queued slot calls run there, where
        // processEvents in run delivers them.
        moveToThread(this);
    }
    m_beatSignalAvailable.store(false, std::memory_order_relaxed);
    QMutexLocker lock(&m_stateLock);
    forgetTrackBeatLocked();
}

TempoProvider::~TempoProvider()
{
    m_stop.store(true, std::memory_order_release);
    // Wakes the loop so it sees the stop flag without sleeping out its 5 ms.
    m_wake.release();
    wait();
}

void TempoProvider::setBeatInfo(double, double beatPeriod, double, double speed)
{
    // For example, a 0.5 s beat (120 BPM) gives 0.0625 s ticks.
    if (beatPeriod > 0.0)
        m_tickPeriod.store(beatPeriod * 0.125, std::memory_order_relaxed);
    // Speeds of 0.01 or less are ignored, which keeps the divisor in clockPass well above zero.
    if (speed > 0.01)
        m_speed.store(speed, std::memory_order_relaxed);
}

void TempoProvider::setBeatSignalAvailable(bool on)
{
    m_beatSignalAvailable.store(on, std::memory_order_relaxed);
    if (!on) {
        QMutexLocker lock(&m_stateLock);
        forgetTrackBeatLocked();
    }
}

void TempoProvider::setManualBeats(bool manual)
{
    QMutexLocker lock(&m_stateLock);
    m_manual.store(manual, std::memory_order_relaxed);
    resetLocked();
}

void TempoProvider::startBeats(bool on)
{
    QMutexLocker lock(&m_stateLock);
    if (!m_manual.load(std::memory_order_relaxed))
        return;
    m_started.store(on, std::memory_order_relaxed);
    resetLocked();
}

bool TempoProvider::setBPM(float bpm)
{
    m_bpm.store(bpm, std::memory_order_relaxed);
    return true;
}

void TempoProvider::enableBeatTimer(bool on)
{
    if (on) {
        QMutexLocker lock(&m_stateLock);
        forgetTrackBeatLocked();
    }
}

// The mixing thread stays the hand-over's only writer: the clock's pass
// compares the sequence of the beat it reads with this mark.
void TempoProvider::forgetTrackBeatLocked()
{
    // Beats whose hand-over sequence is at or below this mark read as no beat until the next
    // publish raises the sequence.
    m_forgottenSequence.store(m_trackBeat.read().sequence, std::memory_order_relaxed);
}

void TempoProvider::resetLocked()
{
    forgetTrackBeatLocked();
    m_lastTick.store(0.0, std::memory_order_relaxed);
}

void TempoProvider::receiveBeatFromTrack(long long beatId, double time)
{
    if (m_manual.load(std::memory_order_relaxed))
        return;
    m_trackBeat.publish(beatId, time);
    // Only the first beat since the last wake releases the semaphore, so a burst of beats cannot
    // pile up permits.
    if (!m_wakePending.exchange(true, std::memory_order_acq_rel))
        m_wake.release();
}

std::int32_t TempoProvider::currentBeat(double& time)
{
    const TrackBeatHandOver::Beat beat = m_trackBeat.read();
    if (beat.sequence <= m_forgottenSequence.load(std::memory_order_relaxed)) {
        time = -1.0;
        return -1;
    }
    time = beat.time;
    // Only the low 32 bits of the track's beat id count.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(beat.id));
}

void TempoProvider::clockPass()
{
    double lastTick = 0.0;
    {
        QMutexLocker lock(&m_stateLock);
        if (m_manual.load(std::memory_order_relaxed) && !m_started.load(std::memory_order_relaxed))
            return;
        lastTick = m_lastTick.load(std::memory_order_relaxed);
        // After a manual reset, the next tick restarts at sub-beat 0 and free-runs from now.
        if (lastTick == 0.0 && m_manual.load(std::memory_order_relaxed)) {
            m_phaseReference = 0.0;
            m_subBeat = 0;
        }
    }
    double beatTime = -1.0;
    const std::int32_t beatId = currentBeat(beatTime);

    const double p = m_tickPeriod.load(std::memory_order_relaxed) / m_speed.load(std::memory_order_relaxed);
    double c = 0.0;
    if (beatId != -1) {
        // d1 is the error of the last beat tick against its goal, kLead before the track's beat;
        // d2 adds one beat, so a track beat one beat ahead still counts as a small error. For
        // example, with p = 0.0625, reference 10.0 and track beat 10.6: d1 = -0.5, d2 = 0, so c =
        // 0.
        const double d1 = m_phaseReference - (beatTime - kLead);
        const double d2 = d1 + 8.0 * p;
        c = (std::abs(d1) < std::abs(d2) ? d1 : d2) * kCorrectionShare;
    }
    const double limit = p * kCorrectionLimit;
    // The clamp means that at p = 0.0625 the period moves by at most 6.25 ms.
    if (std::abs(c) > limit)
        c = std::copysign(limit, c);

    // A late clock (c > 0) shortens the wait, and an early one lengthens it.
    if (m_clock() - lastTick <= p - c)
        return;
    const std::uint32_t sub = static_cast<std::uint32_t>(m_subBeat);
    // Unsigned arithmetic wraps without overflow. Beat 5 at sub-beat 3 gives tick 43, and with no
    // track beat the ids run from -8 to -1.
    const std::int32_t tick = beatId >= 0 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(beatId) * 8u + sub)
                                          : static_cast<std::int32_t>(sub) - 8;
    emit beatSignal(static_cast<long long>(tick), m_clock());
    const double now = m_clock();
    // A reset from the deck's thread meanwhile wins over this tick's time.
    m_lastTick.compare_exchange_strong(lastTick, now, std::memory_order_relaxed);
    if (m_subBeat == 0)
        m_phaseReference = now;
    m_subBeat = (m_subBeat + 1) & 7;
}

void TempoProvider::run()
{
    rt::flushDenormals();
    while (!m_stop.load(std::memory_order_acquire)) {
        clockPass();
        QCoreApplication::processEvents();
        if (m_wake.try_acquire_for(kSleep))
            m_wakePending.store(false, std::memory_order_release);
    }
    // Hands the object back to the thread that created it before this thread ends.
    moveToThread(m_creatorThread);
}

}  // namespace dj::audio

#include "moc_tempo_provider.cpp"
