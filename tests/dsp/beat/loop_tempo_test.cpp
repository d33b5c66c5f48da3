// The loop-tempo estimator of the version-0 tracker: the loop it finds on
// the chosen band (start on the beat interval's strongest phase, end on the
// last whole interval inside the signal), on band onset functions made here
// and on drum-like bursts.
#include "dsp/beat/band_onset.h"
#include "dsp/beat/loop_tempo.h"
#include "onset_signals.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

} // namespace
