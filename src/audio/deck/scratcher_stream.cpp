// The scratcher's stream callback in normal play: decaying silence while the
// deck stands, the pending seek, one stretcher block whenever the output
// queue runs low (input gathering with loops and reverse play, syncs), the
// fade-in after every reset and the beat reports. Runs in the mixing thread:
// no allocation (a firing sync allocates only inside its queued signal), only
// try-locks, bounded blocking reads of the ring buffer.
#include "audio/deck/decoding_ring_buffer.h"
#include "audio/deck/ibeat_notify.h"
#include "audio/deck/scratcher.h"
#include "app/base/sys_clock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dj::audio {

namespace {
constexpr double kStreamStillSpeed = 0.01;
constexpr float kStreamDecay = 0.995f;
constexpr float kStreamDecayFloor = 1e-4f;
constexpr float kStreamDenormalFloor = 1e-6f;

// Beats since the grid's first beat at `pos`, -1 before it.
double beatIndex(double pos, const auto& grid)
{
    const double beats = (pos - double(grid.first)) / grid.period;
    return beats < 0.0 ? -1.0 : beats;
}
} // namespace

unsigned Scratcher::WriteScratchStream(BassCircularBuffer* source, void* dst, unsigned bytes,
                                       void* scratcher)
{
    const double start = Sys::GetSeconds();
    auto* self = static_cast<Scratcher*>(scratcher);
    if (!source || !self)
        return 0;
    return self->writeBlock(*source, static_cast<float*>(dst), bytes / 8, start);
}

unsigned Scratcher::writeBlock(BassCircularBuffer& source, float* dst, unsigned frames, double start)
{
    const bool scratching = scratching_.load(std::memory_order_relaxed);
    const qint64 length = qint64(source.getFileLength());
    const double rate = rate_.load(std::memory_order_relaxed);
    const double key = key_.load(std::memory_order_relaxed);
    double speed = rate * key;
    if (!scratching) {
        speed *= play_.load(std::memory_order_relaxed);
        if (reverse_.load(std::memory_order_relaxed))
            speed = -speed;
    }
    const double ratio = tempo_.load(std::memory_order_relaxed) / key;

    idleBeatClock(start, speed, ratio, scratching);
    if (std::abs(speed) < kStreamStillSpeed || std::abs(ratio) < kStreamStillSpeed)
        return writeDecay(dst, frames);
    if (scratching)
        return writeScratchBlock(source, dst, frames, length);
    // Without a stretcher normal play has nothing to play.
    if (!stretcher_)
        return writeDecay(dst, frames);

    applyPendingSeek(source, length);
    refreshLoop();
    if (queue_.getUsed() <= kQueueLowBytes && !produceStretchBlock(source, length, speed)) {
        publish();
        return 0;
    }
    const unsigned taken = unsigned(std::min(queue_.getUsed(), int(frames * 8))) / 8;
    queue_.getBlock(dst, int(taken * 8));
    fadeIn(dst, taken);
    if (taken > 0) {
        lastOut_[0] = dst[2 * (taken - 1)];
        lastOut_[1] = dst[2 * (taken - 1) + 1];
    }
    publish();
    reportBeats(start);
    lastBlockTime_ = start;
    stream_timer::noteDelay(Sys::GetSeconds() - start);
    return taken * 8;
}

void Scratcher::idleBeatClock(double now, double speed, double ratio, bool scratching)
{
    refreshBeatGrid();
    const double period = beatCopy_.period;
    if (!(period > 0.0))
        return;
    if (!(std::abs(speed) < kStreamStillSpeed || std::abs(ratio) < kStreamStillSpeed || scratching))
        return;
    const double interval = period / playbackRate_.load(std::memory_order_relaxed);
    if (now - lastBeatTime_ < interval)
        return;
    if (IBeatNotify* listener = listener_.load(std::memory_order_relaxed))
        listener->receiveBeatFromTrack(-1, now);
    const double late = now - lastBeatTime_ - interval;
    lastBeatTime_ = late >= 0.0 && late < interval ? now - late : now;
}

unsigned Scratcher::writeDecay(float* dst, unsigned frames)
{
    bool quiet = true;
    for (unsigned i = 0; i < frames; ++i) {
        for (int c = 0; c < 2; ++c) {
            float& v = lastOut_[std::size_t(c)];
            if (std::abs(v) > kStreamDecayFloor) {
                v *= kStreamDecay;
                quiet = false;
            } else {
                v = 0.0f;
            }
            dst[2 * i + unsigned(c)] = v;
        }
    }
    if (quiet) {
        // Playing again fades in from the silence reached.
        fadeCounter_ = kFadeFrames;
        fadeFrom_ = lastOut_;
    }
    return frames * 8;
}

void Scratcher::applyPendingSeek(BassCircularBuffer& source, qint64 length)
{
    double p = pending_.exchange(-1.0, std::memory_order_relaxed);
    if (p < 0.0)
        return;
    p = std::clamp(std::floor(p), 0.0, double(std::max<qint64>(length - 1, 0)));
    lastBeatPos_ = -1.0;
    source.setPosition(qint64(p));
    sourcePos_ = p;
    resetStretcher();
    fadeCounter_ = kFadeFrames;
    fadeFrom_ = lastOut_;
}

void Scratcher::refreshLoop()
{
    LoopInterval* loop = loop_.load(std::memory_order_relaxed);
    if (loop != loopSeen_) {
        loopSeen_ = loop;
        loopCopy_ = LoopCopy{};
        anchorPos_.store(-1.0, std::memory_order_relaxed);
        anchorTime_.store(-1.0, std::memory_order_relaxed);
    }
    if (!loop || !loop->lock.tryLock())
        return;  // a busy lock keeps the last copy
    loopCopy_ = loopFields(*loop);
    loop->lock.unlock();
}

void Scratcher::refreshBeatGrid()
{
    if (!beatMutex_.tryLock())
        return;  // a busy lock keeps the last copy
    beatCopy_ = beatGrid_;
    beatMutex_.unlock();
}

bool Scratcher::produceStretchBlock(BassCircularBuffer& source, qint64 length, double speed)
{
    const double rate = rate_.load(std::memory_order_relaxed);
    float pitch = std::clamp(float(rate) * float(key_.load(std::memory_order_relaxed)), 0.25f, 4.0f);
    const float stretch =
        std::clamp(float(1.0 / rate / tempo_.load(std::memory_order_relaxed)), 0.1f, 10.0f);
    if (stretcher_->SetStretchPitchQFactor(stretch, pitch, false) != kDspOk)
        ratioRefusals_.fetch_add(1, std::memory_order_relaxed);
    const int needed = std::min(stretcher_->GetFramesNeeded(), maxInputBlock_);

    checkSyncs(source.readPosition(), length);
    std::fill_n(interleaved_.data(), 2 * std::size_t(needed), 0.0f);
    const Gathered got = speed >= 0.0 ? gatherForward(source, needed, length)
                                      : gatherReverse(source, needed);
    if (got == Gathered::NoData)
        return false;
    // The silence fed past the end counts too: the stretcher's time counts it, so the position would run past the end.
    inputCount_ += needed;
    if (inputTap_ && needed > 0)
        inputTap_(inputTapContext_, interleaved_.data(), needed);
    runStretcher(needed);
    return true;
}

void Scratcher::checkSyncs(qint64 readPosition, qint64 length)
{
    if (!syncMutex_.tryLock())
        return;
    for (std::size_t i = 0; i < syncs_.size(); ++i) {
        SyncEntry& entry = syncs_[i];
        bool fire = false;
        if (entry.type == kSyncEndOfTrack && readPosition >= length &&
            !endSyncFired_.load(std::memory_order_relaxed)) {
            endSyncFired_.store(true, std::memory_order_relaxed);
            fire = true;
        } else if (entry.type == kSyncAutomix && readPosition >= entry.position && !entry.fired) {
            entry.fired = true;
            fire = true;
        }
        if (fire)
            emit syncSignal(int(i) + 1);
    }
    syncMutex_.unlock();
}

Scratcher::Gathered Scratcher::gatherForward(BassCircularBuffer& source, int frames, qint64 length)
{
    float* block = interleaved_.data();
    const qint64 blockStart = source.readPosition();
    qint64 filled = 0;
    // Gives up the block: the next call asks again from where it began.
    auto noData = [&] {
        source.setPosition(blockStart);
        return Gathered::NoData;
    };
    while (filled < frames) {
        const qint64 at = source.readPosition();
        if (at >= length)
            break;  // the rest of the block stays silent
        const qint64 rest = frames - filled;
        const LoopCopy& loop = loopCopy_;
        if (!loop.set || at + rest < loop.end) {
            const qint64 got = source.getBuffer(asFrames(block + 2 * filled), rest, false);
            if (got == 0) {
                if (source.readPosition() < length)
                    return noData();
                break;
            }
            filled += got;
            continue;
        }
        const qint64 over = at + rest - loop.end;
        if (over < rest) {
            // The loop end falls inside this block: up to it, then from the start.
            const qint64 got = source.getBuffer(asFrames(block + 2 * filled), rest - over, false);
            if (got == 0)
                return noData();
            filled += got;
            if (got < rest - over)
                continue;
            source.setPosition(loop.start);
        } else if (loop.sync) {
            const qint64 phase = loop.start + (at - loop.end) % (loop.end - loop.start);
            source.setPosition(phase);
            sourcePos_ = double(phase);
            filled = 0;
            continue;
        } else {
            source.setPosition(loop.start);
            filled = 0;
        }
        const qint64 got = readBlocking(source, block + 2 * filled, frames - filled);
        if (got == 0 && source.readPosition() < length)
            return noData();
        filled += got;
        break;
    }
    sourcePos_ = double(source.readPosition());
    return Gathered::Block;
}

Scratcher::Gathered Scratcher::gatherReverse(BassCircularBuffer& source, int frames)
{
    float* block = interleaved_.data();
    const qint64 at = source.readPosition();
    const qint64 count = std::min<qint64>(frames, at);
    if (count > 0) {
        source.setPosition(at - count);
        if (readBlocking(source, block, count) < count) {
            source.setPosition(at);
            return Gathered::NoData;
        }
        // Latest frame first; the read position stays at the first frame read.
        for (qint64 i = 0, j = count - 1; i < j; ++i, --j) {
            std::swap(block[2 * i], block[2 * j]);
            std::swap(block[2 * i + 1], block[2 * j + 1]);
        }
        source.setPosition(at - count);
    }
    sourcePos_ = double(at - count);
    return Gathered::Block;
}

qint64 Scratcher::readBlocking(BassCircularBuffer& source, float* dst, qint64 frames)
{
    qint64 done = 0;
    while (done < frames) {
        const qint64 got = source.getBuffer(asFrames(dst + 2 * done), frames - done, true);
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

void Scratcher::runStretcher(int frames)
{
    float* left = planar_.data();
    float* right = planar_.data() + frames;
    const float* block = interleaved_.data();
    for (int i = 0; i < frames; ++i) {
        const float l = block[2 * i];
        const float r = block[2 * i + 1];
        left[i] = std::abs(l) < kStreamDenormalFloor ? 0.0f : l;
        right[i] = std::abs(r) < kStreamDenormalFloor ? 0.0f : r;
    }
    float* out = interleaved_.data();
    std::fill_n(out, 2 * kOutputBlock, 0.0f);
    float* in[2] = {left, right};
    float* outs[2] = {out, out + kOutputBlock};
    const int result = stretcher_->ProcessData(in, frames, outs);
    if (result != kDspOk) {
        lastProcessError_.store(result, std::memory_order_relaxed);
        processErrors_.fetch_add(1, std::memory_order_relaxed);
    } else {
        fresh_ = false;
    }
    std::array<float, 2 * kOutputBlock> frameOrder;
    for (int i = 0; i < kOutputBlock; ++i) {
        frameOrder[std::size_t(2 * i)] = out[i];
        frameOrder[std::size_t(2 * i + 1)] = out[kOutputBlock + i];
    }
    queue_.putBlock(frameOrder.data(), int(sizeof(frameOrder)));
}

void Scratcher::fadeIn(float* frames, unsigned count)
{
    for (unsigned i = 0; i < count && fadeCounter_ > 0; ++i, --fadeCounter_) {
        const float w = float(fadeCounter_) / float(kFadeFrames);
        frames[2 * i] = frames[2 * i] * (1.0f - w) + fadeFrom_[0] * w;
        frames[2 * i + 1] = frames[2 * i + 1] * (1.0f - w) + fadeFrom_[1] * w;
    }
}

qint64 Scratcher::ownPosition()
{
    PositionState state;
    state.source = sourcePos_;
    state.inputCount = inputCount_;
    state.timePos = stretcher_ ? stretcher_->GetTimePos() : 0;
    state.scratching = scratching_.load(std::memory_order_relaxed);
    state.fresh = fresh_;
    return positionOf(state, loopCopy_, false, true);
}

void Scratcher::reportBeats(double now)
{
    const double pos = double(ownPosition());
    const BeatCopy& grid = beatCopy_;
    if (lastBeatPos_ >= 0.0 && grid.period > 0.0) {
        if (loopCopy_.set && lastBeatPos_ > pos)
            lastBeatPos_ = double(loopCopy_.start);
        if (pos >= lastBeatPos_) {
            double a = -1.0;
            double b = -1.0;
            if (grid.first >= 0) {
                a = beatIndex(lastBeatPos_, grid);
                b = beatIndex(pos, grid);
            }
            const qint64 beatA = qint64(a);
            const qint64 beatB = qint64(b);
            if (beatB >= 0 && (beatA != beatB || a == std::floor(a))) {
                if (IBeatNotify* listener = listener_.load(std::memory_order_relaxed))
                    listener->receiveBeatFromTrack(
                        beatB, now + (double(beatB) - a) * grid.period / grid.sampleRate);
                lastBeatTime_ = now;
            }
        }
    }
    lastBeatPos_ = pos;
}

} // namespace dj::audio
