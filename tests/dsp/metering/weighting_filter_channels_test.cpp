// The weighting filter runs channels in pairs: every channel of an
// interleaved buffer must come out exactly as that channel alone through a
// one-channel filter, for even and odd channel counts and across calls.
#include "dsp/metering/weighting_filter.h"

#include "dsp/base/dsp_veclib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using dspMetering::CWeightingFilter;

class WeightingFilterPairs : public ::testing::TestWithParam<int> {};

TEST_P(WeightingFilterPairs, EachChannelEqualsItsOwnOneChannelFilter)
{
    dspVecLibDispatcher(-1);  // the filter's memory comes from the vector library
    const int channels = GetParam();
    const int frames = 3000;
    dspMetering::BiquadCoeffs stage1{};
    dspMetering::BiquadCoeffs stage2{};
    CWeightingFilter::KWeighting(44100.0, stage1, stage2);
    CWeightingFilter together;
    ASSERT_TRUE(together.Init(channels));
    together.SetCoeffs(stage1, stage2);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> value(-1.f, 1.f);
    std::vector<float> interleaved(static_cast<size_t>(frames * channels));
    for (float& v : interleaved) {
        v = value(rng);
    }
    std::vector<float> mixed = interleaved;
    // Two calls of uneven length: the memories carry over.
    together.Process(mixed.data(), 1234);
    together.Process(mixed.data() + 1234 * channels, frames - 1234);
    for (int c = 0; c < channels; ++c) {
        CWeightingFilter alone;
        ASSERT_TRUE(alone.Init(1));
        alone.SetCoeffs(stage1, stage2);
        std::vector<float> x(static_cast<size_t>(frames));
        for (int f = 0; f < frames; ++f) {
            x[static_cast<size_t>(f)] = interleaved[static_cast<size_t>(f * channels + c)];
        }
        alone.Process(x.data(), 1000);
        alone.Process(x.data() + 1000, frames - 1000);
        for (int f = 0; f < frames; ++f) {
            ASSERT_EQ(mixed[static_cast<size_t>(f * channels + c)], x[static_cast<size_t>(f)])
                << "channel " << c << " of " << channels << ", frame " << f;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Channels, WeightingFilterPairs, ::testing::Values(1, 2, 3, 6));

} // namespace
