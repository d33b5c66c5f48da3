// Scratcher set-up, sync table, beat grid and positions (the engine thread's
// side); the callback lives in scratcher_stream.cpp and the scratch path in
// scratcher_scratch.cpp.
#include "audio/deck/scratcher.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QMutexLocker>
#include <QtCore/QThread>

#include <cmath>

int SMOOTH_BUFFER_SIZE = 2000;
double SCRATCH_MAX_SPEED = 16.0;

namespace dj::audio {

namespace stream_timer {
// Shared by every deck's callback; written only through noteDelay and read when a scratcher is
// destroyed.
std::atomic<double> _max_delay{0.0};

// On failure compare_exchange_weak reloads `seen`, so the loop retries only while `seconds` is
// still the larger value. If seen is 0.002, seconds is 0.005 and another thread has just stored
// 0.007, the failed exchange loads 0.007 and the loop ends with 0.007 kept.
void noteDelay(double seconds)
{
    double seen = _max_delay.load(std::memory_order_relaxed);
    while (seconds > seen && !_max_delay.compare_exchange_weak(seen, seconds, std::memory_order_relaxed)) {
    }
}
} // namespace stream_timer

namespace {
constexpr int kNotesPeriodMs = 500;
// Input block size used when the stretcher reports -1 for its largest need.
constexpr int kUnknownInputBlock = 65536;
} // namespace

Scratcher::Scratcher(QObject* parent)
    : QObject(parent)
    , smoothRing_(std::make_unique<std::array<double, kSmoothCapacity>>())
{
    smoothRing_->fill(0.0);
    notesTimer_.setInterval(kNotesPeriodMs);
    connect(&notesTimer_, &QTimer::timeout, this, &Scratcher::writeNotes);
    // Without an event loop (a thread Qt did not start) the notes are written
    // when the scratcher goes.
    if (QAbstractEventDispatcher::instance())
        notesTimer_.start();
    // A scratcher made in the engine thread is deleted after that thread
    // ended: its timer stops in its own thread, as the thread finishes.
    QThread* own = QThread::currentThread();
    if (QCoreApplication::instance() && own != QCoreApplication::instance()->thread())
        connect(own, &QThread::finished, &notesTimer_, &QTimer::stop, Qt::DirectConnection);
}

// Writes the debug counts that the timer has not yet written, including when no timer ever ran.
// The sync table is cleared under its mutex because the callback may still try that lock.
Scratcher::~Scratcher()
{
    writeNotes();
    stretcher_.reset();
    {
        QMutexLocker lock(&syncMutex_);
        syncs_.clear();
    }
    qDebug() << "maximum time spent processing audio" << stream_timer::_max_delay.load()
             << "seconds!!!";
}

// The work buffers are sized here for the stretcher's largest input block, asked for at stretch
// 0.1 and pitch 1. The callback can then gather without allocating.
bool Scratcher::initStretcher(int channels, int sampleRate)
{
    if (stretcher_) {
        qDebug() << "stretcher already initialized!";
        return false;
    }
    if (dspCreateInstance(stretcher_, kOutputBlock, channels, float(sampleRate),
                          CStretchIf::kProcModeStandard) != kDspOk) {
        stretcher_.reset();
        qWarning() << "Stretcher Instance Create Error!";
        return false;
    }
    stretcher_->SetStereoInputMode(CStretchIf::kStereoSumDifference);
    const int needed = stretcher_->GetMaxFramesNeeded(0.1f, 1.0f);
    maxInputBlock_ = needed == -1 ? kUnknownInputBlock : needed;
    planar_.assign(std::size_t(maxInputBlock_) * std::size_t(channels), 0.0f);
    // Never fewer than 256 floats, which is one 128-frame block of two channels.
    interleaved_.assign(std::max(std::size_t(maxInputBlock_) * std::size_t(channels),
                                 std::size_t(2 * kOutputBlock)),
                        0.0f);
    stretcher_->Reset();
    fresh_ = true;
    float stretch = 1.0f;
    // The stretch factor is passed by reference, so the stretcher may adjust it.
    if (stretcher_->SetStretchQPitchFactor(stretch, 1.0f, false) != kDspOk) {
        qWarning() << "Stretch and/or pitch ratio not allowed!";
        return false;
    }
    // Publishing here lets readers see the reset, fresh state before the first callback.
    publish();
    return true;
}

void Scratcher::setDefaultPlayBackRate(double rate)
{
    playbackRate_.store(rate, std::memory_order_relaxed);
    // Restarts the write index of the scratch path's moving-average ring.
    smoothIndex_ = 0;
}

void Scratcher::setPendingPosition(qint64 frame)
{
    QMutexLocker lock(&positionMutex_);
    // A value of 0 or more means a seek is waiting, and positionOf reports it until it is
    // consumed.
    pending_.store(double(frame), std::memory_order_relaxed);
    endSyncFired_.store(false, std::memory_order_relaxed);
}

void Scratcher::setInputTap(InputTap tap, void* context)
{
    inputTap_ = tap;
    inputTapContext_ = context;
}

// An id is the entry's index plus one, and removal only marks the entry, so the other ids stay
// valid. With three entries, removing id 2 marks index 1, and id 3 still refers to index 2.
int Scratcher::setSyncSignal(unsigned type, qint64 position)
{
    QMutexLocker lock(&syncMutex_);
    syncs_.push_back({type, position, false});
    return int(syncs_.size());
}

bool Scratcher::removeSyncSignal(int id)
{
    QMutexLocker lock(&syncMutex_);
    if (id < 1 || id > int(syncs_.size()))
        return false;
    syncs_[std::size_t(id - 1)].type = kSyncRemoved;
    return true;
}

void Scratcher::setBeatInfo(dj::AUDIOBPMResults results, double sampleRate)
{
    QMutexLocker lock(&beatMutex_);
    // Without beats, only a change of sample rate is applied: the period is rescaled. For example,
    // 29400 frames at 44100 becomes 48000 / 44100 × 29400 = 32000 frames at 48000.
    if (results.beats.isEmpty()) {
        if (sampleRate != beatGrid_.sampleRate && beatGrid_.sampleRate > 0.0) {
            beatGrid_.period = sampleRate / beatGrid_.sampleRate * beatGrid_.period;
            beatGrid_.sampleRate = sampleRate;
        }
        return;
    }
    beatGrid_.sampleRate = sampleRate;
    beats_ = std::move(results);
    const dj::BeatInfo& first = beats_.beats.front();
    // A first beat without a usable tempo (a record whose media tempo is 0)
    // gives no grid: its period would be infinite.
    if (!(std::isfinite(first.tempo) && first.tempo > 0.0f)) {
        beatGrid_.first = -1;
        return;
    }
    // Seconds to frames. A first beat at 0.5 s with tempo 120 at 44100 gives a first beat at frame
    // 22050 and a period of 22050 frames.
    beatGrid_.first = qint64(first.time * sampleRate);
    beatGrid_.period = 60.0 / double(first.tempo) * sampleRate;
}

qint64 Scratcher::firstBeat() const
{
    // The mutex member is not mutable, so locking it in a const method needs the cast.
    QMutexLocker lock(const_cast<QMutex*>(&beatMutex_));
    return beatGrid_.first;
}

double Scratcher::beatPeriod() const
{
    QMutexLocker lock(const_cast<QMutex*>(&beatMutex_));
    return beatGrid_.period;
}

// Positions -----------------------------------------------------------------

void Scratcher::publish()
{
    // This is the sequence lock's writer. An odd seq marks a write in progress, and the release
    // fence keeps the field stores after that mark. The final release store to s + 2 makes the
    // fields visible before the even value.
    const unsigned s = seq_.load(std::memory_order_relaxed);
    seq_.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    pubSource_.store(sourcePos_, std::memory_order_relaxed);
    pubInputCount_.store(inputCount_, std::memory_order_relaxed);
    pubTimePos_.store(stretcher_ ? stretcher_->GetTimePos() : 0, std::memory_order_relaxed);
    pubScratching_.store(scratching_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    pubFresh_.store(fresh_, std::memory_order_relaxed);
    seq_.store(s + 2, std::memory_order_release);
}

Scratcher::PositionState Scratcher::readSnapshot() const
{
    PositionState state;
    for (;;) {
        const unsigned before = seq_.load(std::memory_order_acquire);
        state.source = pubSource_.load(std::memory_order_relaxed);
        state.inputCount = pubInputCount_.load(std::memory_order_relaxed);
        state.timePos = pubTimePos_.load(std::memory_order_relaxed);
        state.scratching = pubScratching_.load(std::memory_order_relaxed);
        state.fresh = pubFresh_.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        // The snapshot is retried while a write was in progress (odd), or when seq moved during
        // the reads. For example, before = 5, or before = 4 with seq now at 6.
        if ((before & 1u) == 0 && seq_.load(std::memory_order_relaxed) == before)
            return state;
    }
}

Scratcher::LoopCopy Scratcher::copyLoop(LoopInterval& loop)
{
    QMutexLocker lock(&loop.lock);
    return loopFields(loop);
}

Scratcher::LoopCopy Scratcher::loopFields(const LoopInterval& loop)
{
    LoopCopy copy;
    // A point unset or an end not after the start counts as no loop.
    copy.set = loop.start != LoopInterval::kUnset && loop.end != LoopInterval::kUnset &&
               loop.end > loop.start;
    copy.sync = loop.sync;
    // When no loop is set, the start and end are zeroed so a stale value never leaks out.
    copy.start = copy.set ? qint64(loop.start) : 0;
    copy.end = copy.set ? qint64(loop.end) : 0;
    return copy;
}

qint64 Scratcher::getPosition(bool running)
{
    LoopCopy loop;
    if (LoopInterval* interval = loop_.load(std::memory_order_relaxed))
        loop = copyLoop(*interval);
    return positionOf(readSnapshot(), loop, running, false);
}

// A fresh scratch reports the source position directly, and a waiting seek reports its target.
// Otherwise the frames fed to the stretcher but not yet heard are subtracted. Source 10000, input
// count 5000 and time position 4700 give 9700.
qint64 Scratcher::positionOf(const PositionState& state, const LoopCopy& loop, bool running,
                             bool setAnchors)
{
    if (state.scratching && state.fresh)
        return qint64(state.source);
    const double pending = pending_.load(std::memory_order_relaxed);
    if (pending >= 0.0)
        return qint64(pending);
    const double t = double(state.timePos);
    double pos = state.source - (state.inputCount - t);
    if (loop.set) {
        double anchorPos = anchorPos_.load(std::memory_order_relaxed);
        double anchorTime = anchorTime_.load(std::memory_order_relaxed);
        // The anchors are taken on first use and stored only when setAnchors is true. getPosition
        // passes false, so reading from the engine thread never fixes them.
        if (anchorPos < 0.0) {
            anchorPos = pos;
            anchorTime = t;
            if (setAnchors) {
                anchorPos_.store(anchorPos, std::memory_order_relaxed);
                anchorTime_.store(anchorTime, std::memory_order_relaxed);
            }
        }
        if (running && runningLoop_ && runningLoop_->load(std::memory_order_relaxed))
            pos = anchorPos + (t - anchorTime);
        else if (pos < double(loop.start))
            pos = double(loop.end) - (double(loop.start) - pos);
    }
    return qint64(pos);
}

// Runs in the owner's thread. Each change in a count writes one line, however many events it
// stands for.
void Scratcher::writeNotes()
{
    const int refusals = ratioRefusals_.load(std::memory_order_relaxed);
    if (refusals != ratioRefusalsNoted_) {
        ratioRefusalsNoted_ = refusals;
        qDebug() << "Stretch and/or pitch ratio not allowed!";
    }
    const int errors = processErrors_.load(std::memory_order_relaxed);
    if (errors != processErrorsNoted_) {
        processErrorsNoted_ = errors;
        qDebug() << "Stretcher  ProcessData error" << lastProcessError_.load(std::memory_order_relaxed);
    }
}

void Scratcher::resetStretcher()
{
    // The input count restarts with the stretcher's time position, so positionOf's latency term
    // stays consistent. Clearing the queue drops bytes that were stretched from the old position.
    inputCount_ = 0.0;
    if (stretcher_)
        stretcher_->Reset();
    fresh_ = true;
    queue_.clear();
}

} // namespace dj::audio

#include "moc_scratcher.cpp"
