// The resonator bank against the resonators it stands for: each of its
// resonators, fed a block at a time, must give the smoothed magnitude of a
// CResonantFilter feeding a CAverage to the last bit, for bank sizes that
// fill their vectors and sizes that leave padding, across retuning.
#include "dsp/key/average.h"
#include "dsp/key/resonant_filter.h"
#include "dsp/key/resonator_bank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr double kBankRate = 8192.0;

// Noise with two tones, so that some resonators ring and others do not.
std::vector<float> ringingSignal(int n)
{
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    std::vector<float> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = i / kBankRate;
        x[static_cast<size_t>(i)] =
            static_cast<float>(0.5 * std::sin(2.0 * M_PI * 261.6 * t) + 0.3 * std::sin(2.0 * M_PI * 415.3 * t)) +
            noise(rng);
    }
    return x;
}

double resonatorCentre(int r, double shift)
{
    return shift * 220.0 * std::exp2(r / 6.0);
}

class ResonatorBankLanes : public ::testing::TestWithParam<int> {};

TEST_P(ResonatorBankLanes, EveryResonatorEqualsTheSingleFilterAndSmootherChain)
{
    const int size = GetParam();
    dsp::CResonatorBank bank(size);
    std::vector<dsp::CResonantFilter> filters(static_cast<size_t>(size));
    std::vector<dsp::CAverage> smoothers(static_cast<size_t>(size));
    const auto tune = [&](double shift) {
        for (int r = 0; r < size; ++r) {
            bank.SetParameters(r, resonatorCentre(r, shift), 1.6 + r, kBankRate);
            filters[static_cast<size_t>(r)].SetParameters(resonatorCentre(r, shift), 1.6 + r, kBankRate);
        }
    };
    tune(1.0);
    const std::vector<float> x = ringingSignal(9000);
    std::vector<float> out(x.size());
    // Uneven blocks; the bank is retuned halfway, keeping every memory.
    const int blocks[] = {256, 1, 255, 3000, 7, 2000, 256, 3225};
    int at = 0;
    bool retuned = false;
    for (const int n : blocks) {
        if (!retuned && at > 4000) {
            tune(1.013);
            retuned = true;
        }
        bank.Process(x.data() + at, n);
        float largest = 0.f;
        for (int r = 0; r < size; ++r) {
            filters[static_cast<size_t>(r)].Process(x.data() + at, out.data(), n);
            const float expected = smoothers[static_cast<size_t>(r)].Process(out.data(), n);
            ASSERT_EQ(bank.GetEnergy(r), expected) << "resonator " << r << " of " << size << " after sample " << at + n;
            largest = std::max(largest, expected);
        }
        EXPECT_GT(largest, 0.f);
        at += n;
    }
    ASSERT_EQ(at, static_cast<int>(x.size()));
    ASSERT_TRUE(retuned);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResonatorBankLanes, ::testing::Values(1, 3, 4, 5, 8, 72));

} // namespace
