/*
 * Renders the channels played on an output device into one interleaved block. Control threads
 * change playing_ under listMutex_. render() copies that list into snapshot_ under the lock, then
 * processes each playing channel into sourceBuffer_ and mixes it in with the channel's gain and
 * the global gain. It then drops channels that ended, applies the device volume and appends the
 * block to the capture buffer.
 */
#include "platform/sound/output_device.h"

#include "platform/sound/channel.h"
#include "platform/sound/config.h"
#include "platform/sound/thread_state.h"
#include "rt/rt_assert.h"

#include <algorithm>

namespace snd::detail {

namespace {
constexpr int kMaxSourceChannels = 32;
}

OutputDevice::OutputDevice(int index, std::string name, std::string driver)
    : Device(index, std::move(name), std::move(driver)),
      sourceBuffer_(std::size_t(kMaxBlockFrames) * kMaxSourceChannels)
{
    // With this capacity, play() does not reallocate the list while it stays within kMaxPlaying.
    playing_.reserve(kMaxPlaying);
}

bool OutputDevice::play(const std::shared_ptr<Channel>& channel)
{
    std::lock_guard lock(listMutex_);
    // An already listed channel only gets its state set and stays where it is.
    channel->state.store(ActiveState::Playing, std::memory_order_release);
    if (std::find(playing_.begin(), playing_.end(), channel) != playing_.end())
        return true;
    if (playing_.size() >= kMaxPlaying)
        return false;
    playing_.push_back(channel);
    return true;
}

void OutputDevice::pause(Channel& channel)
{
    channel.state.store(ActiveState::Paused, std::memory_order_release);
    detach(channel);
}

void OutputDevice::stop(Channel& channel)
{
    channel.state.store(ActiveState::Stopped, std::memory_order_release);
    detach(channel);
}

void OutputDevice::detach(const Channel& channel)
{
    // Declared before the lock, so it is destroyed after the lock is released; the channel's last
    // reference may go with it.
    std::shared_ptr<Channel> keep;  // released after the lock
    std::lock_guard lock(listMutex_);
    auto it = std::find_if(playing_.begin(), playing_.end(), [&](const auto& p) { return p.get() == &channel; });
    if (it != playing_.end()) {
        keep = std::move(*it);
        playing_.erase(it);
    }
}

bool OutputDevice::free()
{
    if (!initialised())
        return fail(Error::NotInitialised);
    if (isRenderThread())
        return fail(Error::Busy);
    // The driver stops first, so no render reads playing_ or a channel while the list is cleared.
    stopRendering();
    std::vector<std::shared_ptr<Channel>> keep;  // released after the lock
    {
        std::lock_guard lock(listMutex_);
        keep.swap(playing_);
        playing_.reserve(kMaxPlaying);
    }
    initialised_.store(false, std::memory_order_release);
    succeed();
    return true;
}

bool OutputDevice::isRenderThread() const { return threadState().rendering == this; }

void OutputDevice::setChannels(int channels) { channels_ = channels; }

void OutputDevice::render(float* out, std::uint32_t frames)
{
    RT_ASSERT(frames <= kMaxBlockFrames);  // the scratch buffers hold one block
    std::size_t count = 0;
    {
        std::lock_guard lock(listMutex_);
        count = std::min(playing_.size(), kMaxPlaying);
        std::copy_n(playing_.begin(), count, snapshot_.begin());
    }
    std::fill_n(out, std::size_t(frames) * std::size_t(channels_), 0.0f);
    const float globalGain = globalStreamGain();
    bool anyFinished = false;
    for (std::size_t i = 0; i < count; ++i) {
        finished_[i] = false;
        Channel& ch = *snapshot_[i];
        if (ch.freed() || ch.state.load(std::memory_order_acquire) != ActiveState::Playing)
            continue;
        const Channel::Block block = ch.process(sourceBuffer_.data(), frames);
        if (block.frames > 0)
            mixInto(out, sourceBuffer_.data(), block.frames, ch.format().channels,
                    ch.volume.load(std::memory_order_relaxed) * globalGain);
        if (block.ended) {
            // A play() racing with the end keeps the channel listed.
            ActiveState playing = ActiveState::Playing;
            // The compare-and-swap fails if the state is no longer Playing, and then the channel
            // is not marked finished.
            if (ch.state.compare_exchange_strong(playing, ActiveState::Stopped))
                finished_[i] = anyFinished = true;
        } else {
            ch.reportStall(block.frames < frames);
        }
    }
    if (anyFinished) {
        std::lock_guard lock(listMutex_);
        for (std::size_t i = 0; i < count; ++i) {
            // The state is checked again under the lock: a play() after the swap sets Playing,
            // finds the channel still listed and leaves it there.
            if (!finished_[i] || snapshot_[i]->state.load(std::memory_order_acquire) != ActiveState::Stopped)
                continue;
            auto it = std::find(playing_.begin(), playing_.end(), snapshot_[i]);
            if (it != playing_.end())
                playing_.erase(it);  // the snapshot still holds it: not destroyed here
        }
    }
    for (std::size_t i = 0; i < count; ++i)
        snapshot_[i].reset();  // never the last owner: the registry keeps freed channels

    // The device volume scales the sum after mixing and before capture, so captured frames match
    // what the driver gets.
    const float gain = volume();
    if (gain != 1.0f)
        for (std::size_t i = 0, n = std::size_t(frames) * std::size_t(channels_); i < n; ++i)
            out[i] *= gain;
    capture(out, frames);
}

void OutputDevice::mixInto(float* out, const float* in, std::uint32_t frames, int inChannels,
                           float gain) const
{
    const int outChannels = channels_;
    // A mono source goes to the first two output channels, or to one on a mono device. Otherwise
    // channel c goes to channel c and extra channels on either side are dropped, so 6 source
    // channels on a stereo device keep only the first two.
    if (inChannels == 1) {
        const int targets = std::min(outChannels, 2);
        for (std::uint32_t f = 0; f < frames; ++f)
            for (int c = 0; c < targets; ++c)
                out[std::size_t(f) * outChannels + c] += in[f] * gain;
        return;
    }
    const int used = std::min(inChannels, outChannels);
    for (std::uint32_t f = 0; f < frames; ++f)
        for (int c = 0; c < used; ++c)
            out[std::size_t(f) * outChannels + c] += in[std::size_t(f) * inChannels + c] * gain;
}

void OutputDevice::captureStart(std::size_t maxFrames)
{
    // Allocated before the lock; the old buffer, swapped into `buffer`, is freed after the lock is
    // released.
    std::vector<float> buffer(maxFrames * std::size_t(channels_));
    std::lock_guard lock(captureMutex_);
    capture_.swap(buffer);
    captureUsed_ = 0;
    capturing_ = true;
}

std::vector<float> OutputDevice::captureTake()
{
    // The fresh buffer is allocated outside the lock the render thread takes.
    std::size_t capacity = 0;
    {
        std::lock_guard lock(captureMutex_);
        capacity = capture_.size();
    }
    std::vector<float> taken(capacity);
    std::size_t used = 0;
    {
        std::lock_guard lock(captureMutex_);
        // If captureStart() replaced the buffer between the two locks, nothing is taken and an
        // empty vector is returned. Otherwise a fresh zeroed buffer of the same size goes on
        // collecting.
        if (capture_.size() == capacity) {
            taken.swap(capture_);
            used = captureUsed_;
            captureUsed_ = 0;
        }
    }
    taken.resize(used);
    return taken;
}

void OutputDevice::capture(const float* out, std::uint32_t frames)
{
    std::lock_guard lock(captureMutex_);
    if (!capturing_)
        return;
    // Copies what still fits and drops the rest. With room for 1000 samples, 900 used and a stereo
    // block of 256 frames, 100 samples are kept.
    const std::size_t n = std::min(std::size_t(frames) * std::size_t(channels_), capture_.size() - captureUsed_);
    std::copy_n(out, n, capture_.begin() + std::ptrdiff_t(captureUsed_));
    captureUsed_ += n;
}

}  // namespace snd::detail
