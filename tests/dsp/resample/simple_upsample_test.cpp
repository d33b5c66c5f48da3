#include "dsp/resample/simple_upsample.h"

#include "dsp/base/dsp_result.h"
#include "dsp/resample/signal_measure.h"
#include "dsp/resample/upsample_filters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <ostream>
#include <vector>

namespace {

using dspUpsampleFilters::kUpsampleFilterTaps;

struct FilterLimits {
    int factor;
    const double* table;
    double passEdge;     // in units of the input rate
    double halfLevelDb;  // level at 0.5 fs
    double stopEdge;
    double stopDb;       // minimum attenuation from stopEdge up to the output Nyquist
    double nominalSum;
};

void PrintTo(const FilterLimits& c, std::ostream* os)
{
    *os << "factor " << c.factor;
}

const FilterLimits kLimits[] = {
    {4, dspUpsampleFilters::kFilterX4, 0.45, -6.0, 0.55, 43.0, 3.9973},
    {6, dspUpsampleFilters::kFilterX6, 0.40, -6.7, 0.60, 39.0, 6.0252},
};

// Level in dB relative to the factor at frequency f (units of the input rate).
double levelDb(const FilterLimits& s, double f)
{
    std::complex<double> sum = 0.0;
    const double w = 2.0 * std::numbers::pi * f / s.factor;
    for (int n = 0; n < kUpsampleFilterTaps; ++n) {
        sum += s.table[n] * std::polar(1.0, -w * n);
    }
    return 20.0 * std::log10(std::abs(sum) / s.factor);
}

class UpsampleFilter : public ::testing::TestWithParam<FilterLimits> {};

TEST_P(UpsampleFilter, TableIsASymmetricLowPassMeetingItsResponse)
{
    const FilterLimits& s = GetParam();
    double sum = 0.0;
    for (int n = 0; n < kUpsampleFilterTaps; ++n) {
        ASSERT_EQ(s.table[n], s.table[kUpsampleFilterTaps - 1 - n]) << n;
        sum += s.table[n];
    }
    // The gain at DC is within the pass-band tolerance of the factor (the
    // nominal sums lie there too).
    EXPECT_NEAR(sum / s.factor, 1.0, 0.007);
    EXPECT_NEAR(s.nominalSum / s.factor, 1.0, 0.007);

    double passMin = 0.0, passMax = -100.0;
    for (int i = 0; i <= 2000; ++i) {
        const double db = levelDb(s, s.passEdge * i / 2000.0);
        passMin = std::min(passMin, db);
        passMax = std::max(passMax, db);
    }
    EXPECT_GE(passMin, -0.06);
    EXPECT_LE(passMax, 0.06);
    EXPECT_NEAR(levelDb(s, 0.5), s.halfLevelDb, 0.3);
    double stopMax = -400.0;
    const double nyquist = s.factor / 2.0;
    for (int i = 0; i <= 20000; ++i) {
        stopMax = std::max(stopMax, levelDb(s, s.stopEdge + (nyquist - s.stopEdge) * i / 20000.0));
    }
    EXPECT_LE(stopMax, -s.stopDb);
}

// The same limits measured on the upsampler's output: a tone in the pass band
// keeps its level, and its first image (at fs - f) is suppressed.
TEST_P(UpsampleFilter, UpsampledToneKeepsItsLevelAndLosesItsImage)
{
    const FilterLimits& s = GetParam();
    constexpr int kFrames = 4096;
    const double tone = std::floor(s.passEdge * 1024) / 1024.0; // the pass-band edge, on a DFT bin
    ASSERT_GE(1.0 - tone, s.stopEdge);
    const auto in = orvane::test::resample::sine(kFrames + 64, tone, 0.5);

    CSimpleUpsample up;
    ASSERT_EQ(up.Init(1, 256, static_cast<CSimpleUpsample::UpsamplingFactor_t>(s.factor)), kDspOk);
    std::vector<float> out;
    std::vector<float> scratch(256 * 6);
    for (size_t pos = 0; pos < in.size(); pos += 256) {
        const int n = std::min<int>(256, static_cast<int>(in.size() - pos));
        float* inPtr[1] = {const_cast<float*>(in.data() + pos)};
        float* outPtr[1] = {scratch.data()};
        const int produced = up.ProcessData(inPtr, n, outPtr);
        out.insert(out.end(), scratch.begin(), scratch.begin() + produced);
    }
    // Skip the start, then analyse 1024 input frames' worth of output.
    const size_t from = 32 * s.factor;
    const size_t length = 1024 * s.factor;
    ASSERT_GE(out.size(), from + length);
    const std::vector<float> window(out.begin() + from, out.begin() + from + length);
    const double passLevel = orvane::test::resample::sineAmplitude(window, 0, length, tone / s.factor) / 0.5;
    const double imageLevel = orvane::test::resample::sineAmplitude(window, 0, length, (1.0 - tone) / s.factor) / 0.5;
    EXPECT_NEAR(20.0 * std::log10(passLevel), 0.0, 0.06);
    EXPECT_LE(20.0 * std::log10(imageLevel), -s.stopDb);
}

INSTANTIATE_TEST_SUITE_P(Factors, UpsampleFilter, ::testing::ValuesIn(kLimits),
                         [](const auto& info) { return "x" + std::to_string(info.param.factor); });

struct StartupCase {
    CSimpleUpsample::UpsamplingFactor_t factor;
    int startupFrames;
};

void PrintTo(const StartupCase& c, std::ostream* os)
{
    *os << "factor " << static_cast<int>(c.factor) << ", start-up " << c.startupFrames << " frames";
}

class UpsampleStartup : public ::testing::TestWithParam<StartupCase> {};

// The first start-up frames only fill the filter; afterwards every call of n
// frames gives factor x n; an impulse comes out as the second half of the
// filter, aligned with its input frame, and the flush delivers the rest.
TEST_P(UpsampleStartup, CountsAndImpulseAlignment)
{
    const auto [factor, startup] = GetParam();
    const int f = static_cast<int>(factor);
    const double* table = f == 4 ? dspUpsampleFilters::kFilterX4 : dspUpsampleFilters::kFilterX6;
    CSimpleUpsample up;
    ASSERT_EQ(up.Init(2, 64, factor), kDspOk);
    EXPECT_EQ(up.GetFilterDelay(), 48);
    EXPECT_EQ(up.GetFramesNeeded(8 * f), 8 + startup);

    constexpr int kImpulseAt = 20;
    constexpr int kTotal = 80;
    std::vector<float> in(kTotal, 0.f);
    in[kImpulseAt] = 1.f;
    std::vector<float> second(kTotal, 0.25f);
    std::vector<float> out, out2;
    std::vector<float> scratch(64 * 6), scratch2(64 * 6);
    const int first = startup - 2;
    const std::vector<int> calls{first, 10, 1, 31, kTotal - first - 42};
    int pos = 0;
    for (size_t k = 0; k < calls.size(); ++k) {
        float* inPtr[2] = {in.data() + pos, second.data() + pos};
        float* outPtr[2] = {scratch.data(), scratch2.data()};
        const int produced = up.ProcessData(inPtr, calls[k], outPtr);
        const int expected = k == 0 ? 0 : (k == 1 ? (calls[1] - 2) * f : calls[k] * f);
        ASSERT_EQ(produced, expected) << "call " << k;
        out.insert(out.end(), scratch.begin(), scratch.begin() + produced);
        out2.insert(out2.end(), scratch2.begin(), scratch2.begin() + produced);
        pos += calls[k];
    }
    EXPECT_EQ(up.GetFramesNeeded(8 * f), 8);
    float* outPtr[2] = {scratch.data(), scratch2.data()};
    ASSERT_EQ(up.FlushBuffer(outPtr), 48);
    out.insert(out.end(), scratch.begin(), scratch.begin() + 48);
    out2.insert(out2.end(), scratch2.begin(), scratch2.begin() + 48);
    ASSERT_EQ(static_cast<int>(out.size()), kTotal * f);

    for (int m = 0; m < kTotal * f; ++m) {
        const int j = f * kImpulseAt + 47 - m;
        const float expected = j >= 0 && j < kUpsampleFilterTaps ? static_cast<float>(table[j]) : 0.f;
        ASSERT_EQ(out[m], expected) << "output " << m;
    }
    // A constant settles at the branch gains between start and end: about 1,
    // give or take the filter's images at multiples of fs (-43 dB or less).
    for (int m = 48; m < kTotal * f - 48; ++m) {
        ASSERT_NEAR(out2[m], 0.25f, 0.25f * 0.015f) << m;
    }
}

INSTANTIATE_TEST_SUITE_P(Factors, UpsampleStartup,
                         ::testing::Values(StartupCase{CSimpleUpsample::kUpsampleBy4, 12},
                                           StartupCase{CSimpleUpsample::kUpsampleBy6, 8}),
                         [](const auto& info) { return "x" + std::to_string(static_cast<int>(info.param.factor)); });

TEST(SimpleUpsample, FactorFourStartsWithZeroThenThirtyTwo)
{
    CSimpleUpsample up;
    ASSERT_EQ(up.Init(1, 128, CSimpleUpsample::kUpsampleBy4), kDspOk);
    std::vector<float> in(128, 0.5f), out(128 * 4);
    float* inPtr[1] = {in.data()};
    float* outPtr[1] = {out.data()};
    EXPECT_EQ(up.ProcessData(inPtr, 10, outPtr), 0);
    EXPECT_EQ(up.ProcessData(inPtr, 10, outPtr), 32);
    for (const int n : {1, 7, 128, 64}) {
        EXPECT_EQ(up.ProcessData(inPtr, n, outPtr), 4 * n);
    }
    // More than the block size is not read.
    EXPECT_EQ(up.ProcessData(inPtr, 500, outPtr), 4 * 128);
}

TEST(SimpleUpsample, RejectsOtherFactors)
{
    CSimpleUpsample up;
    EXPECT_EQ(up.Init(1, 64, static_cast<CSimpleUpsample::UpsamplingFactor_t>(5)), -1);
    ASSERT_EQ(up.Init(1, 64, CSimpleUpsample::kUpsampleBy6), kDspOk);
    EXPECT_EQ(up.SetUpsamplingFactor(static_cast<CSimpleUpsample::UpsamplingFactor_t>(5)), -1);
    EXPECT_EQ(up.GetUpsamplingFactor(), 6);
    EXPECT_EQ(up.SetUpsamplingFactor(CSimpleUpsample::kUpsampleBy4), kDspOk);
    EXPECT_EQ(up.GetUpsamplingFactor(), 4);
    EXPECT_EQ(up.Init(0, 64, CSimpleUpsample::kUpsampleBy4), kDspErrInvalidArgument);
}

TEST(SimpleUpsample, ResetRestartsTheStream)
{
    const auto in = orvane::test::resample::sine(300, 0.1);
    auto render = [&](CSimpleUpsample& up) {
        std::vector<float> out, scratch(100 * 4);
        for (size_t pos = 0; pos < in.size(); pos += 100) {
            float* inPtr[1] = {const_cast<float*>(in.data() + pos)};
            float* outPtr[1] = {scratch.data()};
            const int produced = up.ProcessData(inPtr, 100, outPtr);
            out.insert(out.end(), scratch.begin(), scratch.begin() + produced);
        }
        return out;
    };
    CSimpleUpsample up;
    ASSERT_EQ(up.Init(1, 100, CSimpleUpsample::kUpsampleBy4), kDspOk);
    const auto first = render(up);
    up.Reset();
    EXPECT_EQ(render(up), first);
}

} // namespace
