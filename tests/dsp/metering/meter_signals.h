#pragma once
// Test signals and measurements for the level and true-peak meters.
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace orvane::test::metering {

// Interleaved frames: every channel carries amplitude x sin(2 pi f n + phase)
// (f in cycles per sample) from frame `from` up to frame `to`, silence elsewhere.
inline std::vector<float> toneBurst(size_t frames, int channels, double f, double amplitude, size_t from, size_t to,
                                    double phase = 0.0)
{
    std::vector<float> x(frames * static_cast<size_t>(channels), 0.f);
    for (size_t n = from; n < to && n < frames; ++n) {
        const float v =
            static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * f * static_cast<double>(n) + phase));
        for (int c = 0; c < channels; ++c) {
            x[n * static_cast<size_t>(channels) + static_cast<size_t>(c)] = v;
        }
    }
    return x;
}

// The alternating tone at half the sample rate (+a, -a, ...), whose rectified
// value is a constant: the meters' step response.
inline std::vector<float> nyquistBurst(size_t frames, double amplitude, size_t from, size_t to)
{
    std::vector<float> x(frames, 0.f);
    for (size_t n = from; n < to && n < frames; ++n) {
        x[n] = static_cast<float>((n % 2 == 0) ? amplitude : -amplitude);
    }
    return x;
}

// First frame index at or after `from` where channel 0 of `y` (interleaved with
// `channels`) reaches at least `level` (rising) or at most `level` (falling);
// -1 when it never does.
inline long firstCrossing(const std::vector<float>& y, int channels, size_t from, float level, bool rising)
{
    const size_t frames = y.size() / static_cast<size_t>(channels);
    for (size_t n = from; n < frames; ++n) {
        const float v = y[n * static_cast<size_t>(channels)];
        if (rising ? v >= level : v <= level) {
            return static_cast<long>(n);
        }
    }
    return -1;
}

// Largest value of channel c of interleaved frames [from, to).
inline float channelMax(const std::vector<float>& y, int channels, int c, size_t from, size_t to)
{
    float best = -1e38f;
    for (size_t n = from; n < to; ++n) {
        best = std::max(best, y[n * static_cast<size_t>(channels) + static_cast<size_t>(c)]);
    }
    return best;
}

} // namespace orvane::test::metering
