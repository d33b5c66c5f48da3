// Block preparation of the analysis input: splitting, with and without the
// sample floor.
#include "dsp/beat/block_preparation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Only tiny magnitudes become 0: a negative sample keeps its value, so the
// engines see the signal's polarity as decoded.
TEST(BlockPreparationTest, FloorOnTheMagnitudeAndNonFiniteValues)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float in;
        float out;
    };
    const Case cases[] = {
        {-0.5f, -0.5f},
        {0.5f, 0.5f},
        {1e-7f, 0.0f},
        {-1e-7f, 0.0f},
        {-9.9e-7f, 0.0f},
        {0.000001f, 0.000001f},
        {-0.000001f, -0.000001f},
        {-1.0f, -1.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {inf, 0.0f},
        {-inf, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dspbeat::prepareAnalysisSample(c.in), c.out) << c.in;
}

TEST(BlockPreparationTest, SplitsInterleavedFramesIntoChannels)
{
    const std::vector<float> interleaved = {0.1f, -0.2f, -0.3f, 0.4f, std::nanf(""), -1e-8f};
    std::vector<float> left(3, 9.0f);
    std::vector<float> right(3, 9.0f);
    float* channels[2] = {left.data(), right.data()};
    dspbeat::prepareAnalysisBlock(interleaved.data(), 3, 2, channels);
    EXPECT_EQ(left, (std::vector<float>{0.1f, -0.3f, 0.0f}));
    EXPECT_EQ(right, (std::vector<float>{-0.2f, 0.4f, 0.0f}));
    // Without the floor the tiny value stays; the NaN still becomes 0.
    dspbeat::splitAnalysisBlock(interleaved.data(), 3, 2, channels);
    EXPECT_EQ(left, (std::vector<float>{0.1f, -0.3f, 0.0f}));
    EXPECT_EQ(right, (std::vector<float>{-0.2f, 0.4f, -1e-8f}));
}

} // namespace
