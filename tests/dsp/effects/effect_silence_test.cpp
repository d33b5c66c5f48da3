// A burst of noise followed by ten seconds of digital silence through every
// effect engine on a thread that flushes subnormal values (as the audio
// threads do): no output sample of the silence is subnormal, and in its last
// second every sample is exactly zero or above 1e-30 in magnitude, with the
// denormal noise on and off. One exception: the resonant equaliser section
// without its denormal noise settles into a cycle of normal values near
// 1e-36 that the flush itself keeps going (each flushed product is an error
// of up to 1e-38 that the resonance amplifies); normal values cost nothing
// extra, so there the last second only has to stay below 1e-33.
#include "effect_cases.h"
#include "rt/flush_denormals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

using orvane::test::EffectCase;
using orvane::test::effectCases;

constexpr int kSilenceBlock = 512;
constexpr int kBurstBlocks = 40;    // about half a second of noise
constexpr int kSilenceBlocks = 862; // ten seconds at 44.1 kHz
constexpr int kLastSecondBlocks = 87;

struct SilenceResult {
    long subnormal = 0; // samples of the silence that were subnormal
    long tinyAtEnd = 0; // last second: nonzero samples at or below 1e-30
    float tinyValue = 0.f;
    float largestAtEnd = 0.f; // last second: the largest magnitude
};

// The cases whose flush-sustained cycle is allowed (see above).
bool cyclesBelowNoise(const std::string& name, bool noise)
{
    return !noise && name == "parametric_eq_peak";
}

SilenceResult runSilence(const EffectCase& c, bool noise)
{
    SilenceResult result;
    std::thread([&] {
        rt::flushDenormals();
        const orvane::test::StereoProcess process = c.make(noise);
        std::vector<float> left(kSilenceBlock), right(kSilenceBlock);
        float* channels[2] = {left.data(), right.data()};
        std::uint32_t state = 99u;
        int block = 0;
        for (; block < kBurstBlocks; ++block) {
            for (int i = 0; i < kSilenceBlock; ++i) {
                state = state * 1664525u + 1013904223u;
                left[std::size_t(i)] = float(state >> 8) / float(1u << 24) - 0.5f;
                right[std::size_t(i)] = 0.5f - left[std::size_t(i)] * 0.7f;
            }
            process(channels, kSilenceBlock, block);
        }
        for (int s = 0; s < kSilenceBlocks; ++s, ++block) {
            std::fill(left.begin(), left.end(), 0.f);
            std::fill(right.begin(), right.end(), 0.f);
            process(channels, kSilenceBlock, block);
            const bool lastSecond = s >= kSilenceBlocks - kLastSecondBlocks;
            for (float* ch : channels)
                for (int i = 0; i < kSilenceBlock; ++i) {
                    const float v = ch[i];
                    if (std::fpclassify(v) == FP_SUBNORMAL)
                        ++result.subnormal;
                    if (lastSecond && v != 0.f && std::fabs(v) <= 1e-30f) {
                        ++result.tinyAtEnd;
                        result.tinyValue = v;
                    }
                    if (lastSecond)
                        result.largestAtEnd = std::max(result.largestAtEnd, std::fabs(v));
                }
        }
    }).join();
    return result;
}

TEST(EffectSilence, NoSubnormalOutputAfterTenSecondsOfSilence)
{
    for (const EffectCase& c : effectCases()) {
        for (bool noise : {true, false}) {
            if (!noise && !c.hasNoiseSetting)
                continue;
            SCOPED_TRACE(c.name + (noise ? " (denormal noise on)" : " (denormal noise off)"));
            const SilenceResult r = runSilence(c, noise);
            EXPECT_EQ(r.subnormal, 0);
            if (cyclesBelowNoise(c.name, noise)) {
                EXPECT_LT(r.largestAtEnd, 1e-33f);
            } else {
                EXPECT_EQ(r.tinyAtEnd, 0) << "e.g. " << r.tinyValue;
            }
        }
    }
}

} // namespace
