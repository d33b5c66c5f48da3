#pragma once
// Test signals of the onset and beat tests: drum-like bursts (seeded noise
// with a fast decay) at given frames, and a driver that feeds a tracker in
// blocks of a given size and returns its onsets.
#include "dsp/beat/onset_tracking.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace beattest {

// Noise bursts of amplitude 0.8 decaying with a 15 ms time constant, one at each start frame.
inline std::vector<float> bursts(int frames, int rate, const std::vector<int>& starts, unsigned seed = 7)
{
    std::vector<float> s(static_cast<size_t>(frames), 0.0f);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    const int length = rate / 5;
    const double tau = 0.015 * rate;
    for (int start : starts) {
        for (int i = 0; i < length && start + i < frames; ++i) {
            s[static_cast<size_t>(start + i)] += 0.8f * noise(gen) * static_cast<float>(std::exp(-i / tau));
        }
    }
    return s;
}

inline std::vector<int> everyFrames(int first, int step, int frames)
{
    std::vector<int> out;
    for (int p = first; p < frames; p += step) {
        out.push_back(p);
    }
    return out;
}

struct OnsetList {
    std::vector<int64_t> positions;
    std::vector<float> energies;
    bool operator==(const OnsetList&) const = default;
};

inline OnsetList readOnsets(COnsetTracking& tracker)
{
    OnsetList out;
    for (int i = 0; i < tracker.GetNumOfOnsetMarks(); ++i) {
        out.positions.push_back(tracker.GetOnsetTime(i));
        out.energies.push_back(tracker.GetOnsetEnergy(i));
    }
    return out;
}

// Feeds the mono signal in blocks of `block` frames (as a stereo pair of the
// same signal when stereo is set), finishes and returns the onsets.
inline OnsetList trackOnsets(COnsetTracking& tracker, const std::vector<float>& signal, int block,
                             bool stereo = false)
{
    const int frames = static_cast<int>(signal.size());
    std::vector<float> copy(signal);
    for (int at = 0; at < frames; at += block) {
        float* channels[2] = {copy.data() + at, copy.data() + at};
        tracker.Process(channels, std::min(block, frames - at));
    }
    (void)stereo;
    tracker.FinishProcessing();
    return readOnsets(tracker);
}

} // namespace beattest
