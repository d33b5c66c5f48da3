#pragma once
// A deck's tempo clock: a thread of its own that emits beatSignal eight times
// per beat at the tempo the deck plays, keeping the beat tick (sub-beat 0)
// 0.1 s ahead of the track's beats as the deck reports them, for the deck's
// sequencer. In manual mode it ignores the track's beats and runs only while
// the sequencer is started, free-running from the moment it was started.
//
// Threads: the mixing thread reports the track's beats (receiveBeatFromTrack:
// a lock-free hand-over and a wake-up, nothing else); the deck's thread sets
// the tempo and the modes; the clock's own thread runs clockPass() every 5 ms
// or at once when a beat arrives, and emits the ticks from there.
#include "audio/deck/ibeat_notify.h"
#include "audio/deck/track_beat_hand_over.h"

#include <QtCore/QMutex>
#include <QtCore/QThread>

#include <atomic>
#include <cstdint>
#include <functional>
#include <semaphore>

namespace dj::audio {

class TempoProvider : public QThread, public IBeatNotify {
    Q_OBJECT
public:
    // Seconds of the clock's time source (Sys::GetSeconds unless replaced).
    using SecondsClock = std::function<double()>;
    enum class ClockThread { Start, None };

    // Starts the clock's thread at the highest priority and moves the object
    // into it; it must have no Qt parent for that. With ClockThread::None
    // nothing runs until the caller runs clockPass() itself.
    explicit TempoProvider(SecondsClock clock = {}, ClockThread thread = ClockThread::Start);
    // Ends the clock's thread.
    ~TempoProvider() override;

    // Tick period = beatPeriod / 8 when beatPeriod > 0; speed kept when above 0.01.
    void setBeatInfo(double firstBeat, double beatPeriod, double sampleRate, double speed);
    // Off forgets the track's last beat.
    void setBeatSignalAvailable(bool on);
    bool isBeatSignalAvailable() const { return m_beatSignalAvailable.load(std::memory_order_relaxed); }
    // Mode change: resets the tick time and forgets the track's last beat.
    void setManualBeats(bool manual);
    bool isManualBeats() const { return m_manual.load(std::memory_order_relaxed); }
    // Manual mode only: starts or stops the ticks, with the same reset.
    void startBeats(bool on);
    bool isStarted() const { return m_started.load(std::memory_order_relaxed); }
    // The stored tempo; the clock itself does not read it.
    bool setBPM(float bpm);
    float getBPM() const { return m_bpm.load(std::memory_order_relaxed); }
    // On forgets the track's last beat.
    void enableBeatTimer(bool on);
    // An eighth of the beat period at the track's own tempo.
    double tickPeriod() const { return m_tickPeriod.load(std::memory_order_relaxed); }
    double speed() const { return m_speed.load(std::memory_order_relaxed); }

    // One pass of the clock loop at the time source's current time: emits the
    // tick when one is due. The clock's thread runs it; a clock built without
    // its thread is driven by calling it.
    void clockPass();

signals:
    void beatSignal(long long tick, double time);

public slots:
    // A beat of the deck's track and the time it plays (mixing thread):
    // ignored in manual mode; no lock, no allocation.
    void receiveBeatFromTrack(long long beatId, double time) override;

protected:
    void run() override;
    // Guards the modes and the reset requests; the deck's thread takes it.
    QMutex& stateLock() { return m_stateLock; }

private:
    // Forgets the beats of the track reported so far (under the state lock).
    void forgetTrackBeatLocked();
    // Tick time 0 and the track's last beat forgotten (under the state lock).
    void resetLocked();
    // The track's last beat as the clock sees it: id (low 32 bits, -1 = none) and time.
    std::int32_t currentBeat(double& time);

    SecondsClock m_clock;
    QThread* const m_creatorThread;

    std::atomic<double> m_tickPeriod{1.0 / 12.0};  // an eighth of a beat at 90 BPM
    std::atomic<double> m_speed{1.0};
    std::atomic<double> m_lastTick{0.0};
    std::atomic<float> m_bpm{0.0f};
    std::atomic<bool> m_beatSignalAvailable{false};

    QMutex m_stateLock;
    std::atomic<bool> m_manual{false};
    std::atomic<bool> m_started{false};
    // The track's beats reported up to this one (the hand-over's sequence) are forgotten.
    std::atomic<std::uint64_t> m_forgottenSequence{0};
    std::atomic<bool> m_stop{false};

    TrackBeatHandOver m_trackBeat;
    std::atomic<bool> m_wakePending{false};
    std::counting_semaphore<> m_wake{0};

    // The clock pass's own state.
    int m_subBeat = 0;
    double m_phaseReference = 0.0;  // time of the last tick with sub-beat 0
};

}  // namespace dj::audio
