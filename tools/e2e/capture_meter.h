#pragma once
// What a stretch of captured output sounds like: its level and its dominant
// frequency, read from interleaved float frames.
#include <cstddef>
#include <vector>

namespace orvane::e2e {

struct Hearing {
    double rmsDbfs = -200.0;   // both channels together; -200 for digital silence
    double peakDbfs = -200.0;  // largest sample magnitude
    double frequencyHz = 0.0;  // from the first channel's rising zero crossings; 0 without two of them
};

// The last `frames` frames of `samples` (all of them when fewer).
Hearing hear(const std::vector<float>& samples, int channels, int rate, std::size_t frames);

}  // namespace orvane::e2e
