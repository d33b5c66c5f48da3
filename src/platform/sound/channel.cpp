/*
 * Runs a channel's per-block read path and manages its DSP, sync and tap callback lists under a
 * per-channel mutex. process and read both go through processLocked. It asks the subclass's
 * produce for float frames, then runs DSPs, measures the level, feeds taps, advances the byte
 * position and fires position and end syncs. Callbacks may re-enter the channel on the same
 * thread. A nested ProcessLock then takes nothing, removals only mark entries, and unlinking and
 * freeing wait for the outermost lock holder. A seek generation counter lets a block overtaken by
 * setPosition skip its position and end updates.
 */
#include "platform/sound/channel.h"

#include "platform/sound/registry.h"
#include "platform/sound/thread_state.h"
#include "rt/rt_assert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace snd::detail {

// Takes the processing lock unless this thread holds it already (inside one
// of the channel's callbacks, or under channelLock).
class Channel::ProcessLock {
public:
    // owns_ is false when this thread already holds the channel, so re-entry from a callback does
    // not deadlock on the non-recursive busy_ mutex. The destructor then leaves the mutex and the
    // held record alone.
    explicit ProcessLock(Channel& c) : c_(c), owns_(!holds(&c))
    {
        if (owns_) {
            c_.busy_.lock();
            pushHeld(&c_);
        }
    }
    ~ProcessLock()
    {
        if (owns_) {
            popHeld(&c_);
            c_.busy_.unlock();
        }
    }
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;
    bool owns() const { return owns_; }

private:
    Channel& c_;
    const bool owns_;
};

// Every scratch holds kMaxBlockFrames frames. readScratch_ is sized only when the channel was
// created with kDecode, and processInto writes into it. tapScratch_ is sized only for non-float
// formats, the only ones runTaps converts.
Channel::Channel(Handle handle, int device, SampleFormat format, std::uint32_t flags)
    : rateAttribute(float(format.rate)),
      handle_(handle),
      device_(device),
      format_(format),
      flags_(flags),
      ownScratch_(std::size_t(kMaxBlockFrames) * format.bytesPerFrame()),
      readScratch_((flags & kDecode) ? std::size_t(kMaxBlockFrames) * std::size_t(format.channels) : 0),
      tapScratch_(format.isFloat ? 0 : std::size_t(kMaxBlockFrames) * std::size_t(format.channels))
{
}

Channel::~Channel() = default;

Channel::Block Channel::process(float* out, std::uint32_t frames)
{
    ProcessLock lock(*this);
    return processLocked(out, frames, lock.owns());
}

Channel::Block Channel::processInto(unsigned char* out, std::uint32_t frames, bool asFloat)
{
    // The float block lives in the channel's own scratch, guarded by the
    // processing lock: a callback that reads another channel on this thread
    // cannot overwrite it.
    ProcessLock lock(*this);
    const Block block = processLocked(readScratch_.data(), frames, lock.owns());
    // For stereo, 256 frames are 512 samples: 2048 bytes copied as float, or 1024 bytes written as
    // 16-bit.
    const std::size_t samples = std::size_t(block.frames) * std::size_t(format_.channels);
    if (asFloat)
        std::memcpy(out, readScratch_.data(), samples * 4);
    else
        floatToS16(readScratch_.data(), reinterpret_cast<std::int16_t*>(out), std::uint32_t(samples));
    return block;
}

Channel::Block Channel::processLocked(float* out, std::uint32_t frames, bool ownsLock)
{
    // A freed or ended channel returns an empty ended block without calling produce. read() then
    // tells end from failure by checking freed().
    if (freed_.load(std::memory_order_acquire) || ended_.load(std::memory_order_acquire))
        return {0, true};
    frames = std::min(frames, kMaxBlockFrames);
    // The generation is sampled before produce and the callbacks. If one of them calls setPosition
    // on this thread, the counter moves, and this block's position advance and end flag are
    // dropped so the new position stands.
    const std::uint32_t generation = seekGeneration_.load(std::memory_order_relaxed);
    Block block = produce(out, frames);
    RT_ASSERT(block.frames <= frames);
    if (block.frames > 0) {
        runDsps(out, block.frames);
        updateLevel(out, block.frames);
        runTaps(out, block.frames);
        if (generation == seekGeneration_.load(std::memory_order_relaxed)) {
            const std::uint64_t from = position_.load(std::memory_order_relaxed);
            // Position counts bytes of the channel's own format, not float bytes. 256 frames of
            // 16-bit stereo (4-byte frames) move it by 1024.
            const std::uint64_t to = from + std::uint64_t(block.frames) * format_.bytesPerFrame();
            position_.store(to, std::memory_order_release);
            // Position syncs fire for params in [from, to). With from 0 and to 1024, a sync at
            // 1020 fires and one at 1024 waits for the next block.
            runSyncs(SyncType::Position, from, to, 0);
        }
    } else {
        // An empty block reads as silence in level().
        level_.store(0, std::memory_order_relaxed);
    }
    if (block.ended && generation == seekGeneration_.load(std::memory_order_relaxed)) {
        ended_.store(true, std::memory_order_release);
        runSyncs(SyncType::End, 0, 0, 0);
    }
    // purge rewrites a removed entry's next to point into the graveyard, so it runs only at the
    // outermost lock, because an outer walk on this thread may be standing on that entry. The
    // graveyard is freed later by tidyAfterChange, not here.
    if (ownsLock) {
        dsps_.purge();
        syncs_.purge();
        taps_.purge();
    }
    return block;
}

std::int64_t Channel::read(void* out, std::uint32_t bytes, bool asFloat)
{
    // A float channel always reads as float, whatever asFloat says. Bytes short of a whole frame
    // are left unfilled: stereo float with 1000 bytes gives 8-byte frames, 125 frames and 1000
    // bytes.
    const bool outFloat = asFloat || format_.isFloat;
    const std::uint32_t outFrameBytes = (outFloat ? 4u : 2u) * std::uint32_t(format_.channels);
    const std::uint32_t wanted = bytes / outFrameBytes;

    auto* bytesOut = static_cast<unsigned char*>(out);
    std::uint32_t total = 0;
    bool sawEnd = false;
    // Requests go out in chunks of at most kMaxBlockFrames, and a block shorter than asked stops
    // the loop.
    while (total < wanted) {
        const std::uint32_t n = std::min(wanted - total, kMaxBlockFrames);
        const Block block = processInto(bytesOut + std::size_t(total) * outFrameBytes, n, outFloat);
        total += block.frames;
        if (block.ended) {
            sawEnd = true;
            break;
        }
        if (block.frames < n)
            break;
    }
    // Errors are reported only when nothing was read. A partial read that meets the end succeeds
    // with its byte count, and a request smaller than one frame on a live channel succeeds with 0.
    if (total == 0) {
        if (freed())
            return failWith(Error::BadHandle, kReadFailed);
        if (sawEnd || ended())
            return failWith(Error::Ended, kReadEnded);
    }
    succeed();
    return std::int64_t(total) * outFrameBytes;
}

bool Channel::setPosition(std::uint64_t bytes)
{
    // The byte offset is rounded down to a whole frame: 1002 bytes with 4-byte frames seeks to
    // frame 250 and stores position 1000.
    const std::uint64_t frame = bytes / format_.bytesPerFrame();
    ProcessLock lock(*this);
    if (freed())
        return fail(Error::BadHandle);
    if (!seek(frame))
        return fail(Error::BadPosition);
    // Clearing ended lets a channel that reached its end produce again. Bumping the generation
    // tells an enclosing processLocked, and buffering consumers, that the position moved.
    position_.store(frame * format_.bytesPerFrame(), std::memory_order_release);
    ended_.store(false, std::memory_order_release);
    seekGeneration_.fetch_add(1, std::memory_order_acq_rel);
    succeed();
    return true;
}

Handle Channel::addDsp(DspProc proc, void* user, int priority)
{
    if (!proc)
        return failWith(Error::BadArgument, Handle(0));
    // The entry is heap-allocated here and belongs to the list from insert on. addEntry deletes it
    // instead if the channel is already freed.
    auto* entry = new CallbackEntry;
    entry->priority = priority;
    entry->user = user;
    entry->dsp = proc;
    return addEntry(dsps_, entry);
}

Handle Channel::addSync(SyncType type, std::uint64_t param, SyncProc proc, void* user)
{
    if (!proc)
        return failWith(Error::BadArgument, Handle(0));
    auto* entry = new CallbackEntry;
    entry->user = user;
    entry->sync = proc;
    entry->syncType = type;
    // Position params are rounded down to a frame boundary, matching the frame-aligned from/to
    // ranges that runSyncs checks: 1002 with 4-byte frames becomes 1000.
    entry->param = type == SyncType::Position ? param / format_.bytesPerFrame() * format_.bytesPerFrame() : param;
    return addEntry(syncs_, entry);
}

Handle Channel::addTap(TapProc proc, void* user)
{
    if (!proc)
        return failWith(Error::BadArgument, Handle(0));
    auto* entry = new CallbackEntry;
    entry->user = user;
    entry->tap = proc;
    return addEntry(taps_, entry);
}

bool Channel::removeDsp(Handle dsp) { return removeEntry(dsps_, dsp); }
bool Channel::removeSync(Handle sync) { return removeEntry(syncs_, sync); }
bool Channel::removeTap(Handle tap) { return removeEntry(taps_, tap); }

Handle Channel::addEntry(CallbackList& list, CallbackEntry* entry)
{
    // The handle is taken from the registry before the lock. On a freed channel it is dropped
    // together with the entry.
    entry->handle = Registry::instance().newHandle();
    ProcessLock lock(*this);
    if (freed()) {
        delete entry;
        return failWith(Error::BadHandle, Handle(0));
    }
    list.insert(entry);
    // When nested inside a callback of this channel, the entry is linked but nothing is purged or
    // freed. A walk in progress reaches it if it lands after the current entry.
    if (lock.owns())
        tidyAfterChange();
    succeed();
    return entry->handle;
}

bool Channel::removeEntry(CallbackList& list, Handle entry)
{
    ProcessLock lock(*this);
    // Removal only marks the entry, so a walk in progress skips it without losing its place. When
    // this call owns the lock, the entry is unlinked and freed at once.
    const bool found = list.markRemoved(entry);
    if (lock.owns())
        tidyAfterChange();
    if (!found)
        return fail(Error::BadHandle);
    succeed();
    return true;
}

void Channel::ownScratchToFloat(float* out, std::uint32_t frames) const
{
    const std::uint32_t samples = frames * std::uint32_t(format_.channels);
    if (format_.isFloat)
        std::memcpy(out, ownScratch_.data(), std::size_t(samples) * 4);
    else
        s16ToFloat(reinterpret_cast<const std::int16_t*>(ownScratch_.data()), out, samples);
}

void Channel::shutdown()
{
    freed_.store(true, std::memory_order_release);
    // Inside a callback this thread already holds busy_, so waiting on it would deadlock. The
    // walks instead check freed() before each entry and stop.
    if (holds(this))
        return;  // inside one of our callbacks: the walk skips the rest
    // Taking and releasing busy_ waits for a block or callback change running on another thread to
    // finish. Blocks started after this return at once because freed_ is set.
    std::lock_guard wait(busy_);
}

bool Channel::lock(bool on)
{
    if (on) {
        // Locking twice from one thread would deadlock on busy_, so it is refused with Busy.
        if (holds(this))
            return fail(Error::Busy);
        busy_.lock();
        // If pushHeld refuses, the mutex is released again before Busy is reported.
        if (!pushHeld(this)) {
            busy_.unlock();
            return fail(Error::Busy);
        }
        succeed();
        return true;
    }
    // Only a thread that holds the channel may unlock it.
    if (!holds(this))
        return fail(Error::NotAvailable);
    popHeld(this);
    busy_.unlock();
    succeed();
    return true;
}

void Channel::reportStall(bool stalled)
{
    ProcessLock lock(*this);
    if (freed() || stalled == stalled_.load(std::memory_order_relaxed))
        return;
    stalled_.store(stalled, std::memory_order_release);
    // Stall syncs get data 0 when the channel stalls and 1 when it resumes. A report repeating the
    // current state fires nothing.
    runSyncs(SyncType::Stall, 0, 0, stalled ? 0u : 1u);
}

void Channel::runDsps(float* samples, std::uint32_t frames)
{
    // DSPs work on the float block in place, so bytes is frames × channels × 4: 256 stereo frames
    // are 2048 bytes.
    const std::uint32_t bytes = frames * std::uint32_t(format_.channels) * 4u;
    for (CallbackEntry* e = dsps_.head(); e; e = e->next) {
        // Checking freed() before each callback lets a shutdown() called from inside one stop the
        // walk.
        if (freed())
            return;
        if (!e->removed)
            e->dsp(e->handle, handle_, samples, bytes, e->user);
    }
}

void Channel::runTaps(const float* samples, std::uint32_t frames)
{
    if (taps_.empty())
        return;
    const std::uint32_t count = frames * std::uint32_t(format_.channels);
    const void* data = samples;
    // Taps see the channel's own sample type. For 16-bit formats the float block is first
    // converted into tapScratch_, so 256 stereo frames arrive as 1024 bytes.
    if (!format_.isFloat) {
        floatToS16(samples, tapScratch_.data(), count);
        data = tapScratch_.data();
    }
    const std::uint32_t bytes = count * format_.bytesPerSample();
    for (CallbackEntry* e = taps_.head(); e; e = e->next) {
        if (freed())
            return;
        if (!e->removed)
            e->tap(e->handle, handle_, data, bytes, e->user);
    }
}

void Channel::runSyncs(SyncType type, std::uint64_t from, std::uint64_t to, std::uint32_t data)
{
    for (CallbackEntry* e = syncs_.head(); e; e = e->next) {
        if (freed())
            return;
        if (e->removed || e->syncType != type)
            continue;
        if (type == SyncType::Position && !(from <= e->param && e->param < to))
            continue;
        e->sync(e->handle, handle_, data, e->user);
    }
}

void Channel::updateLevel(const float* samples, std::uint32_t frames)
{
    const int ch = format_.channels;
    float left = 0.0f;
    float right = 0.0f;
    for (std::uint32_t i = 0; i < frames; ++i) {
        // Samples are interleaved, so sample i*ch is the first channel and i*ch+1 the second. Only
        // these two feed the level.
        left = std::max(left, std::fabs(samples[std::size_t(i) * ch]));
        if (ch > 1)
            right = std::max(right, std::fabs(samples[std::size_t(i) * ch + 1]));
    }
    if (ch == 1)
        right = left;
    // Peaks are clamped to 1.0 and scaled to 0..32768, left in the low 16 bits and right in the
    // high ones: 0.5 and 1.0 give 16384 | 32768 << 16.
    auto scale = [](float v) { return std::uint32_t(std::lround(std::min(v, 1.0f) * 32768.0f)); };
    level_.store(scale(left) | (scale(right) << 16), std::memory_order_relaxed);
}

void Channel::tidyAfterChange()
{
    dsps_.purge();
    syncs_.purge();
    taps_.purge();
    dsps_.freeGraveyard();
    syncs_.freeGraveyard();
    taps_.freeGraveyard();
}

}  // namespace snd::detail
