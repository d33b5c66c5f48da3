// The loop-tempo estimator of the version-0 tracker: the loop it finds on
// the chosen band (start on the beat interval's strongest phase, end on the
// last whole interval inside the signal), on band onset functions made here
// and on drum-like bursts.
#include "dsp/beat/band_onset.h"
#include "dsp/beat/loop_tempo.h"
#include "onset_signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace {

constexpr int kHop = 256;

// An onset function of 100 frames with pulses of the given heights at
// phases of a 10-frame interval.
std::vector<float> pulses(const std::vector<std::pair<int, float>>& phases)
{
    std::vector<float> f(100, 0.0f);
    for (int k = 0; k < 100; k += 10) {
        for (const auto& [phase, height] : phases) {
            f[static_cast<size_t>(k + phase)] = height;
        }
    }
    return f;
}

TEST(LoopTempoTest, BandStartIsTheStrongestPhaseAfterTheFirstDescent)
{
    struct Case {
        const char* name;
        std::vector<float> function;
        int interval;
        int start;
        int end;  // signal frames, of a signal of 27648 (100 hops plus one frame of 2048)
    };
    const Case cases[] = {
        {"one phase", pulses({{4, 1.0f}}), 10, 4, 4 * kHop + 10 * 10 * kHop},
        // The strongest phase, 0, lies in the first descent of the phase sums.
        {"strong phase 0, weaker phase 6", pulses({{0, 1.0f}, {6, 0.5f}}), 10, 6, 6 * kHop + 10 * 10 * kHop},
        {"two phases, the later stronger", pulses({{2, 0.3f}, {7, 0.6f}}), 10, 7, 7 * kHop + 10 * 10 * kHop},
        {"silence", std::vector<float>(100, 0.0f), -1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COnset band(0, 44100.0f / 2048.0f, 4, 100, 1024);
        ASSERT_TRUE(band.IsValid());
        band.onsOnsetProc(c.function.data());
        ASSERT_EQ(band.onsGetBeatInterval(), c.interval);
        EXPECT_EQ(band.onsGetStart(c.function.data()), c.start);
        EXPECT_EQ(band.onsGetIntersec(100 * kHop + 2048, kHop), c.end);
    }
}

// Bursts every 86 hops (about 120 BPM): the loop spans whole burst periods
// inside the signal, and moving the bursts by 20 hops moves its start by as
// much (modulo the period).
TEST(LoopTempoTest, LoopOfBurstsFollowsTheirPhase)
{
    constexpr int kRate = 44100;
    constexpr int kLength = 12 * kRate;
    constexpr int kPeriod = 86 * kHop;
    constexpr int kShift = 20 * kHop;
    int starts[2] = {};
    for (int shifted = 0; shifted < 2; ++shifted) {
        SCOPED_TRACE(shifted);
        const std::vector<float> signal =
            beattest::bursts(kLength, kRate, beattest::everyFrames(3000 + shifted * kShift, kPeriod, kLength));
        CDaLoopa* loopa = nullptr;
        ASSERT_EQ(CDaLoopa::CreateInstance(loopa, 3, 2048, kHop, kLength, kRate), 0);
        loopa->Process(signal.data());
        EXPECT_NEAR(loopa->GetBPM(), 120.0f, 2.0f);
        starts[shifted] = loopa->GetStart();
        const int end = loopa->GetIntersec();
        EXPECT_EQ(starts[shifted] % kHop, 0);
        EXPECT_GT(starts[shifted], 0);
        EXPECT_EQ((end - starts[shifted]) % kPeriod, 0) << starts[shifted] << " .. " << end;
        EXPECT_LE(end, kLength);
        EXPECT_GT(end + 2 * kPeriod, kLength);
        CDaLoopa::DestroyInstance(loopa);
    }
    EXPECT_EQ(((starts[1] - starts[0]) % kPeriod + kPeriod) % kPeriod, kShift) << starts[0] << " -> " << starts[1];
}

// The periodic Hann window applied in place to a signal of 3s: zero at the
// first value, symmetric about the middle, 1 at the middle of an even length,
// and summing to half the length (times 3) from two values on.
TEST(LoopTempoTest, HannWindowScalesInPlace)
{
    for (const int length : {1, 2, 3, 4, 7, 8, 255, 256}) {
        SCOPED_TRACE(length);
        std::vector<float> x(static_cast<size_t>(length), 3.0f);
        CDaLoopa::alApplyHanning(x.data(), length);
        EXPECT_EQ(x[0], 0.0f);
        for (int i = 1; i < length; ++i) {
            EXPECT_NEAR(x[static_cast<size_t>(i)], x[static_cast<size_t>(length - i)], 1e-6f) << i;
            EXPECT_GT(x[static_cast<size_t>(i)], 0.0f) << i;
            EXPECT_LE(x[static_cast<size_t>(i)], 3.0f) << i;
        }
        if (length % 2 == 0) {
            EXPECT_FLOAT_EQ(x[static_cast<size_t>(length / 2)], 3.0f);
        }
        if (length >= 2) {
            EXPECT_NEAR(std::accumulate(x.begin(), x.end(), 0.0), 1.5 * length, 1e-4 * length);
        }
    }
    // Each value is scaled by its own weight: 0, 0.5, 1, 0.5 for four values.
    std::vector<float> mixed = {7.0f, 1.0f, -2.0f, 4.0f};
    CDaLoopa::alApplyHanning(mixed.data(), 4);
    EXPECT_EQ(mixed[0], 0.0f);
    EXPECT_NEAR(mixed[1], 0.5f, 1e-6f);
    EXPECT_NEAR(mixed[2], -2.0f, 1e-6f);
    EXPECT_NEAR(mixed[3], 2.0f, 1e-6f);
    float untouched = 5.0f;
    CDaLoopa::alApplyHanning(&untouched, 0);
    EXPECT_EQ(untouched, 5.0f);
}

} // namespace
