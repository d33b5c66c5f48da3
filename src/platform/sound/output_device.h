#pragma once
// An output device: renders the channels played on it, block by block, into
// its channels, applies its volume and can capture what it renders. A driver
// (its own thread, or a sound card callback) calls render().

#include "platform/sound/device.h"

#include <array>
#include <memory>
#include <mutex>
#include <vector>

namespace snd::detail {

class Channel;

class OutputDevice : public Device {
public:
    static constexpr std::size_t kMaxPlaying = 256;

    OutputDevice(int index, std::string name, std::string driver);
    OutputDevice* asOutput() override { return this; }
    // Stops the driver and forgets the played channels; Busy from the
    // device's own render thread (the driver cannot wait for itself).
    bool free() final;

    bool play(const std::shared_ptr<Channel>& channel);
    void pause(Channel& channel);
    void stop(Channel& channel);
    void detach(const Channel& channel);

    void setVolume(float v) { volume_.store(v, std::memory_order_relaxed); }
    float volume() const { return volume_.load(std::memory_order_relaxed); }

    void captureStart(std::size_t maxFrames);
    std::vector<float> captureTake();

    int channels() const { return channels_; }

protected:
    // Renders `frames` (<= kMaxBlockFrames) into out (channels() interleaved).
    void render(float* out, std::uint32_t frames);
    void setChannels(int channels);
    // The driver stops; no render runs after the return.
    virtual void stopRendering() = 0;
    bool isRenderThread() const;

private:
    void mixInto(float* out, const float* in, std::uint32_t frames, int inChannels, float gain) const;
    void capture(const float* out, std::uint32_t frames);

    int channels_ = 2;
    std::atomic<float> volume_{1.0f};

    std::mutex listMutex_;  // guards playing_ (pointer work only)
    std::vector<std::shared_ptr<Channel>> playing_;
    std::array<std::shared_ptr<Channel>, kMaxPlaying> snapshot_;  // render thread only
    std::array<bool, kMaxPlaying> finished_{};
    std::vector<float> sourceBuffer_;

    std::mutex captureMutex_;
    std::vector<float> capture_;
    std::size_t captureUsed_ = 0;
    bool capturing_ = false;
};

}  // namespace snd::detail
