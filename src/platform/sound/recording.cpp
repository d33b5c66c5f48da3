
/*
 * Runs a capture. open() asks the backend for an input stream with this Recording as client, and
 * the stream's callback pushes captured frames into a ring and bumps signal_. The recording's own
 * thread pops up to 1024 frames at a time, maps channels while applying the device gain, and
 * resamples when the hardware rate differs. It then cuts the result into periods for the
 * procedure, as 16-bit or float samples. Play and pause bump generation_ so the thread drops a
 * partly filled period, and a false return from the procedure sets ended_, after which captures
 * and periods are dropped. Recordings holds each live recording by handle.
 */
#include "platform/sound/recording.h"

#include "platform/sound/hw_devices.h"
#include "platform/sound/hw_entry.h"
#include "platform/sound/record_device.h"
#include "platform/sound/registry.h"
#include "platform/sound/thread_state.h"
#include "rt/flush_denormals.h"

#include <algorithm>
#include <cmath>

namespace snd::detail {

namespace {
constexpr std::uint32_t kChunkFrames = 1024;  // hardware frames taken from the ring at a time
// Set for the life of each recording thread, so insideOne() tells whether the caller is such a
// thread.
thread_local const Recording* tlsRecording = nullptr;
}  // namespace

// The period is rate times kRecordPeriodMs over 1000, rounded down and at least one frame: a 100
// ms period at 44100 Hz is 4410 frames. A start with kRecordPause begins paused.
Recording::Recording(Handle handle, RecordDevice& device, int rate, int channels, std::uint32_t flags,
                     RecordProc proc, void* user)
    : handle_(handle), device_(device), rate_(rate), channels_(channels), flags_(flags), proc_(proc),
      user_(user), period_(std::uint32_t(std::max(1, rate * kRecordPeriodMs / 1000))),
      state_((flags & kRecordPause) ? ActiveState::Paused : ActiveState::Playing)
{
}

Recording::~Recording() { end(); }

int Recording::deviceIndex() const { return device_.index(); }

bool Recording::open()
{
    const HwEntry& entry = device_.entry();
    const hw::DeviceDesc desc = device_.hardware().describe(entry);
    // Hardware channels are clamped to 1 through 32, so a zero count still opens a mono stream.
    hwChannels_ = std::clamp(entry.inputChannels.load(), 1, 32);
    hw::StreamRequest request;
    request.device = &desc;
    request.input = true;
    request.rate = rate_;
    request.channels = hwChannels_;
    request.periodFrames = period_;
    request.bufferMs = 100;
    // Two seconds of captured frames may wait for the thread.
    ring_ = std::make_unique<rt::SpscRing<float>>(std::size_t(hwChannels_) * std::size_t(std::max(rate_, 48000)) * 2);
    {
        // The backend open runs under the hardware's stream mutex, as every reset of stream_ does.
        std::lock_guard lock(device_.hardware().streamMutex());
        stream_ = device_.hardware().backend().open(request, *this);
    }
    if (!stream_)
        return fail(Error::BadDevice);
    // The rate is taken from the opened stream, and resampling is decided by comparing it with the
    // rate asked for.
    hwRate_ = stream_->rate();
    // Everything the thread needs is allocated here.
    hwBlock_.resize(std::size_t(kChunkFrames) * std::size_t(hwChannels_));
    mapped_.resize(std::size_t(kChunkFrames) * std::size_t(channels_));
    // Resampling runs after channel mapping, so the resampler works on the caller's channel count.
    resampling_ = hwRate_ != rate_;
    if (resampling_) {
        // On failure the stream is reset under the stream mutex before returning, so no callback
        // reaches this recording; the thread has not started yet.
        if (!resampler_.open(hwRate_, rate_, channels_, kChunkFrames)) {
            std::lock_guard lock(device_.hardware().streamMutex());
            stream_.reset();
            return fail(Error::BadFormat);
        }
        // Sized for the most the resampler can produce from one 1024-frame chunk.
        resampled_.resize(std::size_t(resampler_.maxOutput(kChunkFrames)) * std::size_t(channels_));
    }
    period_buffer_.resize(std::size_t(period_) * std::size_t(channels_));
    period16_.resize(period_buffer_.size());
    // The thread starts last, after every buffer it uses exists.
    thread_ = std::thread([this] { run(); });
    return true;
}

void Recording::end()
{
    {
        std::lock_guard lock(device_.hardware().streamMutex());
        stream_.reset();  // no capture callback after this
    }
    // stopping_ and the signal bump come after the reset, so the thread wakes knowing no more
    // captures will arrive, and then leaves its loop.
    stopping_.store(true);
    // Changing signal_ before notifying makes the thread's wait on the old value return, even if
    // it had not started waiting yet.
    signal_.fetch_add(1);
    signal_.notify_all();
    // Called from the recording's own thread, end() skips the join; the thread leaves at its next
    // check of stopping_.
    if (thread_.joinable() && !isOwnThread())
        thread_.join();
}

bool Recording::play() { return switchTo(ActiveState::Playing); }

bool Recording::pause() { return switchTo(ActiveState::Paused); }

bool Recording::switchTo(ActiveState state)
{
    if (ended_.load())
        return fail(Error::Ended);
    // Only a real change bumps the generation: pausing an already paused recording keeps its
    // partial period.
    if (state_.exchange(state) != state)
        generation_.fetch_add(1);  // a partial period is dropped
    succeed();
    return true;
}

// ended_ is set when the procedure refuses a period, and it then overrides the play or pause
// state.
ActiveState Recording::state() const { return ended_.load() ? ActiveState::Stopped : state_.load(); }

ChannelInfo Recording::info() const
{
    ChannelInfo i;
    i.rate = rate_;
    i.channels = channels_;
    i.flags = flags_;
    i.device = device_.index();
    return i;
}

void Recording::take(const float* in, std::uint32_t frames)
{
    // Captured while paused or ended: dropped here, so a resume starts afresh.
    if (state_.load(std::memory_order_acquire) != ActiveState::Playing || ended_.load(std::memory_order_relaxed))
        return;
    // Runs on the backend's callback thread and does not wait; the thread is woken only when the
    // push reports success.
    if (ring_->push(in, std::size_t(frames) * std::size_t(hwChannels_))) {
        signal_.fetch_add(1, std::memory_order_release);
        signal_.notify_one();
    }
}

void Recording::run()
{
    rt::flushDenormals();
    tlsRecording = this;
    // The generation last seen; a different value found with a later chunk resets filled_,
    // discarding the partly built period.
    std::uint32_t generation = generation_.load();
    for (;;) {
        // signal_ is read before stopping_ is checked and the ring is drained, so a capture or
        // end() after this read changes the value and the wait below returns at once.
        const std::uint32_t seen = signal_.load(std::memory_order_acquire);
        if (stopping_.load())
            break;
        for (;;) {
            // got is a sample count and becomes whole frames.
            const std::size_t got = ring_->pop(hwBlock_.data(), hwBlock_.size());
            const std::uint32_t frames = std::uint32_t(got / std::size_t(hwChannels_));
            if (frames == 0)
                break;
            const std::uint32_t g = generation_.load();
            if (g != generation) {
                generation = g;
                filled_ = 0;
            }
            // Chunks popped while paused or ended are drained and discarded.
            if (ended_.load() || state_.load() != ActiveState::Playing)
                continue;
            // gain() is read per chunk, so volume changes apply from the next chunk.
            convert(hwBlock_.data(), frames, device_.gain());
        }
        signal_.wait(seen, std::memory_order_acquire);
    }
    tlsRecording = nullptr;
}

void Recording::convert(const float* in, std::uint32_t frames, float gain)
{
    const int hc = hwChannels_;
    for (std::uint32_t f = 0; f < frames; ++f) {
        const float* src = in + std::size_t(f) * std::size_t(hc);
        float* dst = mapped_.data() + std::size_t(f) * std::size_t(channels_);
        // Two or more hardware channels into mono averages the first two only: 0.4 and 0.2 with
        // gain 1 give 0.3.
        if (channels_ == 1 && hc >= 2) {
            dst[0] = 0.5f * (src[0] + src[1]) * gain;
            continue;
        }
        // Otherwise each output channel copies the matching hardware channel, and any extra repeat
        // the last one: mono hardware into stereo fills both channels from channel 0.
        for (int c = 0; c < channels_; ++c)
            dst[c] = src[std::min(c, hc - 1)] * gain;
    }
    if (!resampling_) {
        append(mapped_.data(), frames);
        return;
    }
    // The room given is the resampled buffer's size in frames.
    const std::uint32_t out = resampler_.convert(mapped_.data(), frames, resampled_.data(),
                                                 std::uint32_t(resampled_.size() / std::size_t(channels_)));
    append(resampled_.data(), out);
}

void Recording::append(const float* frames, std::uint32_t count)
{
    const std::size_t ch = std::size_t(channels_);
    // Feeding stops as soon as the procedure refuses a period, and the rest of the chunk is
    // dropped.
    while (count > 0 && !ended_.load()) {
        // Copies as much as fits in the current period: with a period of 4410 frames and 4000
        // filled, 410 go now and the rest start the next period.
        const std::uint32_t n = std::min(count, period_ - filled_);
        std::copy_n(frames, std::size_t(n) * ch, period_buffer_.begin() + std::ptrdiff_t(filled_ * ch));
        filled_ += n;
        frames += std::size_t(n) * ch;
        count -= n;
        if (filled_ == period_) {
            filled_ = 0;
            // filled_ is reset before delivering, so each call hands the procedure a full period.
            if (!deliver())
                ended_.store(true);
        }
    }
}

bool Recording::deliver()
{
    // Float output hands over the period buffer directly, its byte size being samples times
    // sizeof(float).
    if (flags_ & kFloat)
        return proc_(handle_, period_buffer_.data(), std::uint32_t(period_buffer_.size() * sizeof(float)), user_);
    for (std::size_t i = 0; i < period_buffer_.size(); ++i) {
        // Scales to 16 bits with clamping: 1.0 gives 32768, clamped to 32767, and -1.0 gives
        // -32768.
        const float s = std::clamp(period_buffer_[i] * 32768.0f, -32768.0f, 32767.0f);
        period16_[i] = std::int16_t(std::lrint(s));
    }
    return proc_(handle_, period16_.data(), std::uint32_t(period16_.size() * sizeof(std::int16_t)), user_);
}

// ----------------------------------------------------------------- table

Recordings& Recordings::instance()
{
    static Recordings recordings;
    return recordings;
}

Handle Recordings::start(RecordDevice& device, int rate, int channels, std::uint32_t flags, RecordProc proc,
                         void* user)
{
    if (!proc)
        return failWith(Error::BadArgument, Handle(0));
    // Rates from 1000 to 384000 and 1 to 32 channels are accepted, and flags may hold only kFloat
    // and kRecordPause.
    if (rate < 1000 || rate > 384000 || channels < 1 || channels > 32 ||
        (flags & ~(std::uint32_t(kFloat) | kRecordPause)))
        return failWith(Error::BadFormat, Handle(0));
    const Handle h = Registry::instance().newHandle();
    auto recording = std::make_shared<Recording>(h, device, rate, channels, flags, proc, user);
    // open() has already set the error. The handle is never registered, and dropping the shared
    // pointer runs the destructor, which ends the recording.
    if (!recording->open())
        return 0;
    // Registered only after open succeeded.
    std::lock_guard lock(mutex_);
    live_.emplace(h, std::move(recording));
    succeed();
    return h;
}

std::shared_ptr<Recording> Recordings::find(Handle handle) const
{
    std::lock_guard lock(mutex_);
    const auto it = live_.find(handle);
    if (it == live_.end()) {
        threadState().error = Error::BadHandle;
        return nullptr;
    }
    return it->second;
}

bool Recordings::stop(Handle handle)
{
    std::shared_ptr<Recording> r = find(handle);
    if (!r)
        return false;
    // Refused from the recording's own thread, that is, from inside its procedure.
    if (r->isOwnThread())
        return fail(Error::Busy);
    {
        // Removed from the table first, so find() no longer returns it. The local shared pointer
        // keeps it alive until end() returns.
        std::lock_guard lock(mutex_);
        live_.erase(handle);
    }
    r->end();
    succeed();
    return true;
}

void Recordings::endAllOn(int deviceIndex)
{
    // Recordings are collected under the lock and ended after it is released, because end() waits
    // for threads whose procedures may call find() or stop().
    std::vector<std::shared_ptr<Recording>> ended;
    {
        std::lock_guard lock(mutex_);
        for (auto it = live_.begin(); it != live_.end();) {
            // A negative index matches every recording, which is how endAll() works.
            if (it->second->deviceIndex() == deviceIndex || deviceIndex < 0) {
                ended.push_back(std::move(it->second));
                it = live_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& r : ended)
        r->end();
}

void Recordings::endAll() { endAllOn(-1); }

bool Recordings::any() const
{
    std::lock_guard lock(mutex_);
    return !live_.empty();
}

// Reads the thread-local set by run(), so it answers only for the calling thread.
bool Recordings::insideOne() const { return tlsRecording != nullptr; }

}  // namespace snd::detail
