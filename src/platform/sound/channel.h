#pragma once
// The common part of every channel: the read path (produce, DSPs, level, taps,
// position, syncs), callbacks, attributes and the processing lock.

#include "platform/sound/callback_list.h"
#include "platform/sound/sample_format.h"
#include "platform/sound/sound.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace snd::detail {

class Channel {
public:
    struct Block {
        std::uint32_t frames = 0;  // frames produced (float, the channel's channels)
        bool ended = false;        // the source ended with this block
    };

    Channel(Handle handle, int device, SampleFormat format, std::uint32_t flags);
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;
    virtual ~Channel();

    Handle handle() const { return handle_; }
    int device() const { return device_; }
    const SampleFormat& format() const { return format_; }
    std::uint32_t flags() const { return flags_; }
    bool isDecoding() const { return (flags_ & kDecode) != 0; }

    // One block of at most kMaxBlockFrames frames into `out` (float), with
    // DSPs, level, taps, position and syncs. Any thread; blocks while the
    // channel is locked or another thread processes it.
    Block process(float* out, std::uint32_t frames);
    // A decoding read: whole request unless the end comes first.
    std::int64_t read(void* out, std::uint32_t bytes, bool asFloat);

    bool setPosition(std::uint64_t bytes);
    std::uint64_t position() const { return position_.load(std::memory_order_acquire); }
    virtual std::int64_t length() const { return -1; }
    bool ended() const { return ended_.load(std::memory_order_acquire); }
    // Changes with every accepted position change: consumers that buffer
    // this channel (mixers) drop what they hold when it moves.
    std::uint32_t seekGeneration() const { return seekGeneration_.load(std::memory_order_acquire); }

    Handle addDsp(DspProc proc, void* user, int priority);
    bool removeDsp(Handle dsp);
    Handle addSync(SyncType type, std::uint64_t param, SyncProc proc, void* user);
    bool removeSync(Handle sync);
    Handle addTap(TapProc proc, void* user);
    bool removeTap(Handle tap);

    // Marks the channel freed; returns once no callback of it runs (at once
    // when called from inside one of its callbacks: the rest are skipped).
    void shutdown();
    bool freed() const { return freed_.load(std::memory_order_acquire); }

    bool lock(bool on);  // channelLock

    // Undoes links to other channels once the channel is freed and no
    // callback of it runs (a mixer lets its sources go, a split reader
    // leaves its ring). Never on the mixing path.
    virtual void release() {}
    // The mixer this channel is a source of (empty when none); guarded by
    // the mixers' membership lock (mixer_stream.h).
    std::weak_ptr<Channel> mixerLink;

    std::atomic<float> volume{1.0f};
    std::atomic<float> rateAttribute;
    std::uint32_t level() const { return level_.load(std::memory_order_relaxed); }

    // Play state, kept by the device that plays the channel.
    std::atomic<ActiveState> state{ActiveState::Stopped};
    // Stall reporting for channels played on a device; from the render thread.
    void reportStall(bool stalled);
    bool stalled() const { return stalled_.load(std::memory_order_acquire); }

protected:
    // Fill up to `frames` float frames; called under the processing lock.
    virtual Block produce(float* out, std::uint32_t frames) = 0;
    // Move the source to `frame`; called under the processing lock.
    virtual bool seek(std::uint64_t frame) = 0;

    // Scratch in the channel's own format, kMaxBlockFrames frames.
    unsigned char* ownScratch() { return ownScratch_.data(); }
    // The first `frames` frames of the own scratch, as float into `out`.
    void ownScratchToFloat(float* out, std::uint32_t frames) const;

private:
    class ProcessLock;
    Block processLocked(float* out, std::uint32_t frames, bool ownsLock);
    // process() into `out` as float or 16-bit, converted under the lock.
    Block processInto(unsigned char* out, std::uint32_t frames, bool asFloat);
    void runDsps(float* samples, std::uint32_t frames);
    void runTaps(const float* samples, std::uint32_t frames);
    void runSyncs(SyncType type, std::uint64_t from, std::uint64_t to, std::uint32_t data);
    void updateLevel(const float* samples, std::uint32_t frames);
    void tidyAfterChange();  // purge and free removed entries (not in a callback)
    Handle addEntry(CallbackList& list, CallbackEntry* entry);
    bool removeEntry(CallbackList& list, Handle entry);

    const Handle handle_;
    const int device_;
    const SampleFormat format_;
    const std::uint32_t flags_;

    std::mutex busy_;
    CallbackList dsps_;
    CallbackList syncs_;
    CallbackList taps_;

    std::atomic<std::uint64_t> position_{0};
    std::atomic<std::uint32_t> seekGeneration_{0};
    std::atomic<bool> ended_{false};
    std::atomic<bool> freed_{false};
    std::atomic<std::uint32_t> level_{0};
    std::atomic<bool> stalled_{false};

    std::vector<unsigned char> ownScratch_;
    std::vector<float> readScratch_;  // channelGetData's float block
    std::vector<std::int16_t> tapScratch_;
};

}  // namespace snd::detail
