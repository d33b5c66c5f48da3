#pragma once
// The sound of one deck source (the loaded track or the live input): reads
// the source's decoding ring buffer and either runs it through the
// time-stretcher (rate, tempo, key, reverse, loops, syncs, beat reports) or,
// while the deck is scratched, interpolates every output frame directly from
// the source at a position that chases the jog target (the scratch path).
//
// Threads: the deck's stream callback calls WriteScratchStream in the mixing
// thread; the engine thread sets the factors, the flags, the loop and the
// pending position, and reads positions. The factors and flags are atomics
// read once per callback; the callback publishes the fields that positions
// are computed from once per block as one consistent snapshot (a sequence
// lock), and only tries the sync, loop and beat locks, keeping its last copy
// when one is busy. Its debug lines are counted and written later by a timer
// of the owner's thread.
#include "audio/deck/loop_interval.h"
#include "audio/engine/types/bpm_results.h"
#include "dsp/base/dsp_instance.h"
#include "dsp/base/std_mem_buffer.h"
#include "dsp/timestretch/stretch_if.h"

#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// Length of the scratch path's moving average in frames (1 .. 100,000).
extern int SMOOTH_BUFFER_SIZE;
// Gain from the averaged jog distance to the scratch movement.
extern double SCRATCH_MAX_SPEED;

namespace dj::audio {

class BassCircularBuffer;
class IBeatNotify;

namespace stream_timer {
// Longest WriteScratchStream call so far, in seconds; an atomic maximum
// (the decks' callbacks may run on different device threads).
extern std::atomic<double> _max_delay;
void noteDelay(double seconds);
} // namespace stream_timer

class Scratcher : public QObject {
    Q_OBJECT

public:
    static constexpr int kOutputBlock = 128;        // frames per stretcher block
    static constexpr int kQueueBytes = 4096;
    static constexpr int kQueueLowBytes = 352;      // a new block below or at this
    static constexpr int kFadeFrames = 1000;
    static constexpr int kSmoothCapacity = 100000;
    static constexpr unsigned kSyncEndOfTrack = 2;
    static constexpr unsigned kSyncAutomix = 4;
    static constexpr unsigned kSyncRemoved = ~0u;

    explicit Scratcher(QObject* parent = nullptr);
    ~Scratcher() override;

    // Creates the stretcher (128-frame blocks); false when one exists or it
    // cannot be made or configured.
    bool initStretcher(int channels, int sampleRate);
    void setDefaultPlayBackRate(double rate);
    double defaultPlayBackRate() const { return playbackRate_.load(std::memory_order_relaxed); }
    // Largest input block of the stretcher (0 before initStretcher).
    int maxInputBlock() const { return maxInputBlock_; }

    // The deck's stream callbacks: fills dst with interleaved stereo floats;
    // the bytes written (0 .. bytes; 0 while the source has nothing yet).
    static unsigned WriteScratchStream(BassCircularBuffer* source, void* dst, unsigned bytes,
                                       void* scratcher);

    // The audible position in source frames (running: in running-loop mode,
    // where the track would be without the loop).
    qint64 getPosition(bool running);

    // Scratch path.
    void BeganScratching(BassCircularBuffer* source);
    void SetTimeOffset(double seconds);
    double GetTimeOffset();
    // The jog target in seconds, as last set.
    double jogTargetSeconds() const
    {
        return jogTarget_.load(std::memory_order_relaxed) / playbackRate_.load(std::memory_order_relaxed);
    }
    void EndedScratching(BassCircularBuffer* source);
    // One stereo frame interpolated at `position`; false when the source
    // cannot deliver the six frames around it now.
    bool do_interpolation(BassCircularBuffer* source, float* out, double position);

    // Sync table: ids start at 1; a removed entry never fires again.
    int setSyncSignal(unsigned type, qint64 position);
    bool removeSyncSignal(int id);

    void setBeatInfo(dj::AUDIOBPMResults results, double sampleRate);
    qint64 firstBeat() const;
    double beatPeriod() const;

    // Fields of the deck and the proxy (engine thread).
    void setPlayFactor(double f) { play_.store(f, std::memory_order_relaxed); }
    double playFactor() const { return play_.load(std::memory_order_relaxed); }
    void setRateFactor(double f) { rate_.store(f, std::memory_order_relaxed); }
    double rateFactor() const { return rate_.load(std::memory_order_relaxed); }
    void setTempoFactor(double f) { tempo_.store(f, std::memory_order_relaxed); }
    double tempoFactor() const { return tempo_.load(std::memory_order_relaxed); }
    void setKeyFactor(double f) { key_.store(f, std::memory_order_relaxed); }
    double keyFactor() const { return key_.load(std::memory_order_relaxed); }
    void setReverse(bool on) { reverse_.store(on, std::memory_order_relaxed); }
    bool reverse() const { return reverse_.load(std::memory_order_relaxed); }
    bool scratching() const { return scratching_.load(std::memory_order_relaxed); }
    void setLoop(LoopInterval* loop) { loop_.store(loop, std::memory_order_relaxed); }
    LoopInterval* loop() const { return loop_.load(std::memory_order_relaxed); }
    // Under the position mutex: the next normal-play block seeks to `frame`,
    // and the end-of-track sync is armed again.
    void setPendingPosition(qint64 frame);
    qint64 pendingPosition() const { return qint64(pending_.load(std::memory_order_relaxed)); }
    // The source position of the last published block.
    double sourcePosition() const { return readSnapshot().source; }
    void setBeatListener(IBeatNotify* listener) { listener_.store(listener, std::memory_order_relaxed); }
    void setRunningLoopFlag(const std::atomic<bool>* flag) { runningLoop_ = flag; }

    // Test hook, called in the mixing thread with the frames gathered for
    // each stretcher block (interleaved stereo) before they are processed.
    using InputTap = void (*)(void* context, const float* frames, int count);
    void setInputTap(InputTap tap, void* context);

signals:
    // Emitted from the mixing thread with the sync table's lock held: connect
    // it with Qt::QueuedConnection, so that a stream pulled on the
    // receiver's own thread (offline renders) never runs the slot inside
    // the callback.
    void syncSignal(int id);

private:
    struct PositionState {
        double source = 0.0;
        double inputCount = 0.0;
        qint64 timePos = 0;
        bool scratching = false;
        bool fresh = false;
    };
    struct LoopCopy {
        bool set = false;
        bool sync = false;
        qint64 start = 0;
        qint64 end = 0;
    };
    struct BeatCopy {
        double sampleRate = 44100.0;
        qint64 first = -1;
        double period = 29400.0;
    };
    struct SyncEntry {
        unsigned type;
        qint64 position;
        bool fired;
    };
    enum class Gathered { Block, NoData };
    using Frames = float (*)[2];
    static Frames asFrames(float* p) { return reinterpret_cast<Frames>(p); }

    // Callback steps (scratcher_stream.cpp).
    unsigned writeBlock(BassCircularBuffer& source, float* dst, unsigned frames, double start);
    void idleBeatClock(double now, double speed, double ratio, bool scratching);
    unsigned writeDecay(float* dst, unsigned frames);
    void applyPendingSeek(BassCircularBuffer& source, qint64 length);
    void refreshLoop();
    void refreshBeatGrid();
    bool produceStretchBlock(BassCircularBuffer& source, qint64 length, double speed);
    void checkSyncs(qint64 readPosition, qint64 length);
    Gathered gatherForward(BassCircularBuffer& source, int frames, qint64 length);
    Gathered gatherReverse(BassCircularBuffer& source, int frames);
    qint64 readBlocking(BassCircularBuffer& source, float* dst, qint64 frames);
    void runStretcher(int frames);
    void fadeIn(float* frames, unsigned count);
    void reportBeats(double now);
    qint64 ownPosition();

    // Scratch path (scratcher_scratch.cpp).
    unsigned writeScratchBlock(BassCircularBuffer& source, float* dst, unsigned frames, qint64 length);
    void startScratchPath(BassCircularBuffer& source);
    double smoothedDistance(double delta, int size);

    // Positions (scratcher.cpp).
    void publish();
    PositionState readSnapshot() const;
    qint64 positionOf(const PositionState& state, const LoopCopy& loop, bool running,
                      bool setAnchors);
    static LoopCopy copyLoop(LoopInterval& loop);
    static LoopCopy loopFields(const LoopInterval& loop);  // the lock held
    void resetStretcher();
    void writeNotes();

    // Set by the engine thread, read by the callback.
    std::atomic<LoopInterval*> loop_{nullptr};
    const std::atomic<bool>* runningLoop_ = nullptr;
    std::atomic<double> anchorPos_{-1.0};
    std::atomic<double> anchorTime_{-1.0};
    QMutex syncMutex_;
    std::vector<SyncEntry> syncs_;
    std::atomic<double> play_{0.0};
    std::atomic<double> rate_{1.0};
    std::atomic<double> tempo_{1.0};
    std::atomic<double> key_{1.0};
    std::atomic<bool> reverse_{false};
    std::atomic<bool> scratching_{false};
    std::atomic<bool> scratchStart_{false};
    std::atomic<double> pending_{-1.0};
    std::atomic<double> jogTarget_{0.0};
    std::atomic<double> playbackRate_{44100.0};
    std::atomic<bool> endSyncFired_{false};
    std::atomic<IBeatNotify*> listener_{nullptr};
    QMutex positionMutex_;
    QMutex beatMutex_;
    dj::AUDIOBPMResults beats_;
    BeatCopy beatGrid_;  // under the beat mutex

    // Owned by the callback.
    double sourcePos_ = 0.0;
    double inputCount_ = 0.0;
    bool fresh_ = false;
    LoopInterval* loopSeen_ = nullptr;
    LoopCopy loopCopy_;
    BeatCopy beatCopy_;
    double lastBeatPos_ = -1.0;
    double lastBeatTime_ = 0.0;
    double lastBlockTime_ = 0.0;
    std::array<float, 2> lastOut_{};
    std::array<float, 2> fadeFrom_{};
    int fadeCounter_ = 0;
    double smoothSum_ = 0.0;
    int smoothIndex_ = 0;
    std::unique_ptr<std::array<double, kSmoothCapacity>> smoothRing_;
    InputTap inputTap_ = nullptr;
    void* inputTapContext_ = nullptr;

    // Published positions (sequence lock: odd while the callback writes).
    std::atomic<unsigned> seq_{0};
    std::atomic<double> pubSource_{0.0};
    std::atomic<double> pubInputCount_{0.0};
    std::atomic<qint64> pubTimePos_{0};
    std::atomic<bool> pubScratching_{false};
    std::atomic<bool> pubFresh_{false};

    // Stretcher and its buffers (made once by initStretcher).
    DspInstance<CStretchIf> stretcher_;
    int maxInputBlock_ = 0;
    std::vector<float> planar_;
    std::vector<float> interleaved_;
    CStdMemBuffer queue_{kQueueBytes};

    // Debug lines of the callback: counted there, written by notesTimer_.
    std::atomic<int> ratioRefusals_{0};
    std::atomic<int> processErrors_{0};
    std::atomic<int> lastProcessError_{0};
    int ratioRefusalsNoted_ = 0;
    int processErrorsNoted_ = 0;
    QTimer notesTimer_;
};

} // namespace dj::audio
