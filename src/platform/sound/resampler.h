#pragma once
// Rate conversion of interleaved float frames (libswresample) for one mixer
// source. Everything is allocated by open(); convert() allocates nothing.

#include <cstdint>

struct SwrContext;

namespace snd::detail {

class Resampler {
public:
    Resampler() = default;
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;
    ~Resampler();

    // Prepares the conversion from `inRate` to `outRate` for `channels`
    // channels and blocks of at most `maxInFrames` input frames.
    bool open(int inRate, int outRate, int channels, std::uint32_t maxInFrames);
    // Converts `inFrames` frames; writes at most `outCapacity` frames and
    // returns the frames written (0 on failure).
    std::uint32_t convert(const float* in, std::uint32_t inFrames, float* out, std::uint32_t outCapacity);
    // The most output frames `inFrames` input frames can give.
    std::uint32_t maxOutput(std::uint32_t inFrames) const;
    // The input frames that give about `outFrames` output frames.
    std::uint32_t inputFor(std::uint32_t outFrames) const;

private:
    SwrContext* swr_ = nullptr;
    int inRate_ = 0;
    int outRate_ = 0;
};

}  // namespace snd::detail
