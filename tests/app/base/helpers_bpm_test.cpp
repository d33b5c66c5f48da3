/*
 * Tests dj::getOptimumBPM, which the cases show returns bpm scaled by a power of two so that it
 * lands nearest the reference. Four checks cover it: a hand-picked table, agreement with a
 * brute-force oracle over a grid of quarter-BPM values, a bpm that is not a positive number coming
 * back unchanged, and the extreme finite floats still giving a usable result.
 */
#include "app/base/common_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One table row: the reference tempo, the tempo to scale, and the expected result.
struct BpmCase {
    float reference;
    float bpm;
    float expected;
};

TEST(OptimumBpm, PicksTheNearestOctave)
{
    // Traced: {60,128,64} tries 128 (off by 68), 64 (off by 4) and 32 (off by 28), so 64 wins;
    // {96,128,128} and {48,128,64} are exact ties between two octaves, and the larger one wins.
    const BpmCase cases[] = {
        {128, 128, 128}, {60, 128, 64},  {200, 128, 256}, {100, 128, 128},
        {96, 128, 128},  {140, 70, 140}, {70, 140, 70},   {175, 87.5, 175},
        {90, 256, 64},   {0.5, 128, 0.5}, {1000, 1, 1024}, {48, 128, 64},
    };
    for (const BpmCase& c : cases)
        EXPECT_FLOAT_EQ(dj::getOptimumBPM(c.reference, c.bpm), c.expected)
            << c.reference << ", " << c.bpm;
}

// The nearest of bpm x 2^k, k in [-20, 20], the larger one on a tie.
float oracle(float reference, float bpm)
{
    // Starts from k = 0, so bpm itself is the answer unless some scaled value is strictly closer,
    // or equally close and larger.
    float best = bpm;
    double bestDistance = std::abs(double(bpm) - reference);
    for (int k = -20; k <= 20; ++k) {
        const float candidate = std::ldexp(bpm, k);
        const double distance = std::abs(double(candidate) - reference);
        if (distance < bestDistance || (distance == bestDistance && candidate > best)) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

TEST(OptimumBpm, AgreesWithABruteForceSearch)
{
    // Quarter-BPM steps keep every distance exact in single precision.
    for (int r = 4 * 20; r <= 4 * 300; r += 3) {
        // The steps of 3 and 7 sample the 20 to 300 range rather than trying every pair, which
        // keeps the loop short.
        for (int b = 4 * 20; b <= 4 * 300; b += 7) {
            const float reference = r / 4.0f;
            const float bpm = b / 4.0f;
            ASSERT_EQ(dj::getOptimumBPM(reference, bpm), oracle(reference, bpm))
                << reference << ", " << bpm;
        }
    }
}

TEST(OptimumBpm, ReturnsBpmUnchangedForValuesThatAreNotPositiveNumbers)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float bad[] = {0.0f, -0.0f, -120.0f, nan, inf, -inf};
    for (const float value : bad) {
        const float result = dj::getOptimumBPM(120.0f, value);
        // NaN never equals itself, so it is checked by type rather than by value.
        if (std::isnan(value)) {
            EXPECT_TRUE(std::isnan(result));
        } else {
            EXPECT_EQ(result, value);
        }
        // A reference that is not a positive number also leaves bpm untouched.
        EXPECT_EQ(dj::getOptimumBPM(value, 128.0f), 128.0f) << value;
    }
}

TEST(OptimumBpm, ExtremeButValidValuesFinish)
{
    // Only a positive, finite result is required at these edges: scaling must neither underflow to
    // zero nor overflow to infinity.
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float huge = std::numeric_limits<float>::max();
    EXPECT_GT(dj::getOptimumBPM(tiny, 128.0f), 0.0f);
    EXPECT_TRUE(std::isfinite(dj::getOptimumBPM(huge, 128.0f)));
    EXPECT_GT(dj::getOptimumBPM(128.0f, tiny), 0.0f);
    EXPECT_TRUE(std::isfinite(dj::getOptimumBPM(128.0f, huge)));
}

} // namespace
