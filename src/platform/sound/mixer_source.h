#pragma once
// One source of a mixer: the source channel, its matrix, its rate
// conversion and the buffers to pull it. Made (and allocated) when the
// source is added; afterwards only the mixer's producing thread pulls and
// mixes it. Matrix and pause changes from other threads are real-time safe.

#include "platform/sound/resampler.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace snd::detail {

class Channel;

class MixerSource {
public:
    static constexpr int kMaxChannels = 32;

    MixerSource(std::shared_ptr<Channel> source, int mixerRate, int mixerChannels, std::uint32_t flags);
    MixerSource(const MixerSource&) = delete;
    MixerSource& operator=(const MixerSource&) = delete;

    bool valid() const { return valid_; }  // false when the rate conversion could not be set up
    Channel& channel() const { return *source_; }
    const std::shared_ptr<Channel>& channelPtr() const { return source_; }
    std::uint32_t flags() const;

    void setPaused(bool paused) { paused_.store(paused, std::memory_order_release); }
    bool paused() const { return paused_.load(std::memory_order_acquire); }
    // Rows are mixer channels, columns source channels (row-major).
    void setMatrix(const float* matrix);
    void matrix(float* out) const;
    int rows() const { return rows_; }
    int columns() const { return columns_; }

    // Pulls up to `frames` frames of the source and adds them, through the
    // matrix and times the source's volume, to `out` (the mixer's
    // channels). Returns the frames added. Mixing thread only.
    std::uint32_t mixInto(float* out, std::uint32_t frames);
    // Drops what is buffered of the source (the mixer's position was set).
    void requestFlush() { flushRequested_.store(true, std::memory_order_release); }

private:
    struct Gain {
        int row;
        int column;
        float gain;
    };
    std::uint32_t pull(std::uint32_t frames);  // into pulled_; returns frames
    std::uint32_t pullResampled(std::uint32_t frames);
    void takeNewMatrix();
    void buildGains(const float* matrix);
    void addFrames(float* out, const float* in, std::uint32_t frames, float volume) const;

    const std::shared_ptr<Channel> source_;
    const int rows_;
    const int columns_;
    const std::uint32_t addFlags_;
    bool valid_ = true;
    std::atomic<bool> paused_;

    // The matrix in force (mixing thread) and the one set last (any thread).
    std::vector<Gain> gains_;
    std::size_t gainCount_ = 0;
    std::vector<float> active_;
    mutable std::mutex pendingMutex_;
    std::vector<float> pending_;
    std::atomic<bool> matrixChanged_{false};

    std::uint32_t seenGeneration_;
    std::atomic<bool> flushRequested_{false};
    std::vector<float> input_;   // one block of the source at its own rate
    std::unique_ptr<Resampler> resampler_;
    std::vector<float> pulled_;  // frames at the mixer's rate, ready to mix
    std::uint32_t pulledFrames_ = 0;
};

// The matrix a source gets without one: a mono source on the first two
// mixer channels, otherwise source channel c on mixer channel c while both
// exist.
void defaultMatrix(int rows, int columns, float* out);

}  // namespace snd::detail
