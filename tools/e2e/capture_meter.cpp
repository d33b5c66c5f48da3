/*
 * Measures interleaved float audio. hear takes the tail of the buffer and folds every channel's
 * samples into an RMS level and a peak level in dBFS. It estimates the first channel's frequency
 * from its rising zero crossings. Levels are clamped at -200 dB, which also stands for a zero
 * magnitude.
 */
#include "capture_meter.h"

#include <algorithm>
#include <cmath>

namespace orvane::e2e {

namespace {

constexpr double kSilenceDbfs = -200.0;

double toDbfs(double magnitude)
{
    // Uses 20·log10 of the magnitude, so 0.5 gives about -6.02. Zero, or anything quieter than
    // -200 dB, reads -200.
    return magnitude > 0.0 ? std::max(kSilenceDbfs, 20.0 * std::log10(magnitude)) : kSilenceDbfs;
}

// Rising zero crossings of one channel, placed between samples by linear
// interpolation: the count of whole periods over the time they span.
double crossingFrequency(const float* first, std::size_t frames, int channels, int rate)
{
    double firstCrossing = -1.0;
    double lastCrossing = -1.0;
    int crossings = 0;
    for (std::size_t f = 1; f < frames; ++f) {
        const float before = first[(f - 1) * std::size_t(channels)];
        const float now = first[f * std::size_t(channels)];
        // Only a negative sample followed by one at or above zero counts, so a signal resting at 0
        // gives no crossing.
        if (!(before < 0.0f && now >= 0.0f))
            continue;
        // With before -0.2 and now 0.6 at f = 10, the crossing lies at 9 + 0.2/0.8 = 9.25.
        const double at = double(f - 1) + double(-before) / double(now - before);
        if (crossings == 0)
            firstCrossing = at;
        lastCrossing = at;
        ++crossings;
    }
    if (crossings < 2 || lastCrossing <= firstCrossing)
        return 0.0;
    // N crossings span N-1 periods: 5 crossings from 10.0 to 410.0 at 48000 Hz give 4·48000/400 =
    // 480 Hz.
    return double(crossings - 1) * double(rate) / (lastCrossing - firstCrossing);
}

}  // namespace

Hearing hear(const std::vector<float>& samples, int channels, int rate, std::size_t frames)
{
    Hearing result;
    if (channels <= 0 || rate <= 0)
        return result;
    // Trailing samples that do not fill a whole frame are ignored. start points at the first of
    // the last frames frames.
    const std::size_t available = samples.size() / std::size_t(channels);
    frames = std::min(frames, available);
    if (frames == 0)
        return result;
    const float* start = samples.data() + (available - frames) * std::size_t(channels);
    const std::size_t count = frames * std::size_t(channels);
    double sumSquares = 0.0;
    double peak = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double s = start[i];
        sumSquares += s * s;
        peak = std::max(peak, std::abs(s));
    }
    result.rmsDbfs = toDbfs(std::sqrt(sumSquares / double(count)));
    result.peakDbfs = toDbfs(peak);
    result.frequencyHz = crossingFrequency(start, frames, channels, rate);
    return result;
}

}  // namespace orvane::e2e
