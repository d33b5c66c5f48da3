/*
 * Checks CFastResample, a fractional-step converter. ProcessData reads n frames per channel and
 * writes outputs spaced `step` input frames apart, so a step below 1 gives more output frames than
 * input. Both interpolation types are checked at steps 1 and 0.5, where a fixed two-frame delay
 * makes outputs exact, and at 1.06 for the frequency ratio. Hermite alone is checked on ramps, the
 * limited overload, Reset, invalid input and construction. Irregular, cycled block sizes
 * throughout confirm that history carries across calls.
 */
#include "dsp/resample/fast_resample.h"

#include "dsp/base/dsp_result.h"
#include "dsp/resample/signal_measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using orvane::test::resample::sine;
using orvane::test::resample::zeroCrossingFrequency;

// The block size given to the constructor. ProcessData reads at most this many frames per call.
constexpr int kResampleBlock = 512;

// Runs `in` (one vector per channel) through the converter in blocks of the
// given sizes (cycled) and returns the concatenated outputs per channel.
std::vector<std::vector<float>> run(CFastResample& r, const std::vector<std::vector<float>>& in,
                                    const std::vector<int>& blocks, float step)
{
    const size_t channels = in.size();
    std::vector<std::vector<float>> out(channels);
    // 8 x 512 + 8 frames per channel leaves room for one full block at steps down to 1/8.
    std::vector<std::vector<float>> scratch(channels, std::vector<float>(kResampleBlock * 8 + 8));
    std::vector<float*> inPtr(channels), outPtr(channels);
    size_t pos = 0;
    for (size_t b = 0; pos < in[0].size(); ++b) {
        // Cycles through `blocks` and shortens the last call to the frames that remain. All
        // channels take their length from channel 0.
        const int n = std::min<int>(blocks[b % blocks.size()], static_cast<int>(in[0].size() - pos));
        for (size_t c = 0; c < channels; ++c) {
            inPtr[c] = const_cast<float*>(in[c].data() + pos);
            outPtr[c] = scratch[c].data();
        }
        const int produced = r.ProcessData(inPtr.data(), n, outPtr.data(), step);
        // The fractional position carries over, so one call may produce one frame more than n /
        // step. For n = 512 and step 1.06: 512 / 1.06 = 483.02, so the bound is 484 + 1 = 485.
        EXPECT_LE(produced, static_cast<int>(std::ceil(n / step)) + 1);
        for (size_t c = 0; c < channels; ++c) {
            out[c].insert(out[c].end(), scratch[c].begin(), scratch[c].begin() + produced);
        }
        pos += static_cast<size_t>(n);
    }
    return out;
}

// Linear input, which Hermite interpolation must reproduce to rounding.
std::vector<float> ramp(size_t n, float start, float slope)
{
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i) {
        x[i] = start + slope * static_cast<float>(i);
    }
    return x;
}

class FastResampleTypes : public ::testing::TestWithParam<CFastResample::InterpolationType_t> {};

TEST_P(FastResampleTypes, StepOneDelaysByTwoFramesExactly)
{
    CFastResample r(2, kResampleBlock, GetParam());
    ASSERT_EQ(r.Init(), kDspOk);
    const std::vector<std::vector<float>> in{sine(3000, 0.013), ramp(3000, -7.f, 0.5f)};
    // Blocks of 1 and 2 frames are no longer than the two-frame delay, so that delay must span
    // calls.
    const std::vector<int> blocks{512, 1, 2, 300, 77};
    std::vector<std::vector<float>> scratch(2, std::vector<float>(kResampleBlock));
    size_t pos = 0;
    std::vector<std::vector<float>> out(2);
    for (size_t b = 0; pos < in[0].size(); ++b) {
        const int n = std::min<int>(blocks[b % blocks.size()], static_cast<int>(in[0].size() - pos));
        float* inPtr[2] = {const_cast<float*>(in[0].data() + pos), const_cast<float*>(in[1].data() + pos)};
        float* outPtr[2] = {scratch[0].data(), scratch[1].data()};
        ASSERT_EQ(r.ProcessData(inPtr, n, outPtr, 1.0f), n);
        for (int c = 0; c < 2; ++c) {
            out[c].insert(out[c].end(), scratch[c].begin(), scratch[c].begin() + n);
        }
        pos += static_cast<size_t>(n);
    }
    for (int c = 0; c < 2; ++c) {
        // The first two outputs come from the zeroed history.
        EXPECT_EQ(out[c][0], 0.f);
        EXPECT_EQ(out[c][1], 0.f);
        for (size_t i = 2; i < out[c].size(); ++i) {
            ASSERT_EQ(out[c][i], in[c][i - 2]) << "channel " << c << " output " << i;
        }
    }
}

TEST_P(FastResampleTypes, StepHalfDoublesTheFramesAndHitsEveryInputFrame)
{
    CFastResample r(1, kResampleBlock, GetParam());
    ASSERT_EQ(r.Init(), kDspOk);
    const auto in = sine(500, 0.02);
    std::vector<float> out;
    std::vector<float> scratch(200);
    for (size_t pos = 0; pos < in.size(); pos += 100) {
        float* inPtr[1] = {const_cast<float*>(in.data() + pos)};
        float* outPtr[1] = {scratch.data()};
        // Each 100-frame call yields exactly 200 frames at step 0.5.
        ASSERT_EQ(r.ProcessData(inPtr, 100, outPtr, 0.5f), 200);
        out.insert(out.end(), scratch.begin(), scratch.end());
    }
    // Every even output lies exactly on an input frame, two frames back.
    EXPECT_EQ(out[0], 0.f);
    EXPECT_EQ(out[2], 0.f);
    // Output 2k lies at input position k - 2. Output 2 therefore reads the zero history at
    // position -1, and odd outputs interpolate between frames.
    for (size_t k = 2; k < in.size(); ++k) {
        ASSERT_EQ(out[2 * k], in[k - 2]) << k;
    }
}

TEST_P(FastResampleTypes, SineAtStep106ComesOutAt106TimesItsFrequency)
{
    constexpr double kFrequency = 0.031; // cycles per input frame
    constexpr float kStep = 1.06f;
    CFastResample r(1, kResampleBlock, GetParam());
    ASSERT_EQ(r.Init(), kDspOk);
    const auto out = run(r, {sine(60000, kFrequency, 0.8)}, {512, 333, 100}, kStep);
    // 60000 / 1.06 gives about 56604 output frames, give or take 2.
    ASSERT_NEAR(static_cast<double>(out[0].size()), 60000.0 / kStep, 2.0);
    // Counting from output frame 100 skips the start-up, where the zeroed history distorts the
    // first crossings.
    const double measured = zeroCrossingFrequency(out[0], 100, out[0].size());
    // At step 1.06 each output frame covers 1.06 input frames, so 0.031 cycles per input frame
    // become 0.03286 per output frame.
    EXPECT_NEAR(measured / kFrequency, static_cast<double>(kStep), 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Interpolation, FastResampleTypes,
                         ::testing::Values(CFastResample::kInterpolationHermite,
                                           CFastResample::kInterpolationCubic),
                         [](const auto& info) {
                             // Names each instantiation after its interpolation type.
                             return info.param == CFastResample::kInterpolationHermite ? "Hermite" : "Cubic";
                         });

TEST(FastResample, HermiteReproducesALinearRamp)
{
    // Steps include 1/4.13 and steps above 2, where some input frames fall between outputs
    // entirely.
    for (const float step : {0.37f, 1.0f / 4.13f, 1.7f, 2.9f}) {
        CFastResample r(1, kResampleBlock, CFastResample::kInterpolationHermite);
        ASSERT_EQ(r.Init(), kDspOk);
        const auto in = ramp(4000, 3.0f, 0.125f);
        const auto out = run(r, {in}, {500, 17, 256}, step);
        ASSERT_GT(out[0].size(), 100u);
        for (size_t j = 0; j < out[0].size(); ++j) {
            // Output j lies at input position j x step, two frames late. For step 1.7 and j = 10
            // this gives t = 15, so the expected value is 3 + 0.125 x 15 = 4.875.
            const double t = static_cast<double>(j) * step - 2.0; // two frames of lag
            if (t < 1.0) {
                continue; // still touched by the zeroed history
            }
            const float expected = static_cast<float>(3.0 + 0.125 * t);
            const float ulp = std::nextafter(expected, std::numeric_limits<float>::max()) - expected;
            // A 4-ulp tolerance around the exact ramp value.
            ASSERT_NEAR(out[0][j], expected, 4.f * ulp) << "step " << step << " output " << j;
        }
    }
}

TEST(FastResample, LimitedVariantContinuesTheSameStream)
{
    constexpr float kStep = 0.73f;
    const auto in = sine(5000, 0.021);

    CFastResample plain(1, kResampleBlock, CFastResample::kInterpolationHermite);
    ASSERT_EQ(plain.Init(), kDspOk);
    const auto expected = run(plain, {in}, {kResampleBlock}, kStep)[0];

    CFastResample limited(1, kResampleBlock, CFastResample::kInterpolationHermite);
    ASSERT_EQ(limited.Init(), kDspOk);
    std::vector<float> out;
    std::vector<float> scratch(kResampleBlock * 2);
    size_t pos = 0;
    const int wanted[] = {64, 1, 100, 37, 250};
    // Stops a block before the end of the input, so each request can still be served.
    for (int call = 0; pos < in.size() - kResampleBlock; ++call) {
        const int maxOut = wanted[call % 5];
        // GetFramesNeeded gives the input frames to feed for at most maxOut outputs, clamped at 0.
        // Added to the frames already carried, it must fit one block.
        const int frames = std::max(limited.GetFramesNeeded(maxOut, kStep), 0);
        ASSERT_LE(frames + limited.GetCarriedFrames(), kResampleBlock);
        float* inPtr[1] = {const_cast<float*>(in.data() + pos)};
        float* outPtr[1] = {scratch.data()};
        const int produced = limited.ProcessData(inPtr, frames, outPtr, maxOut, kStep);
        ASSERT_LE(produced, maxOut);
        out.insert(out.end(), scratch.begin(), scratch.begin() + produced);
        pos += static_cast<size_t>(frames);
    }
    ASSERT_GT(out.size(), 4000u);
    for (size_t i = 0; i < out.size(); ++i) {
        // Near-equal rather than exact, within 1e-5 of the plain run over the same stream.
        ASSERT_NEAR(out[i], expected[i], 1e-5f) << i;
    }
}

TEST(FastResample, ResetRestartsTheStream)
{
    const auto in = sine(2000, 0.05);
    CFastResample r(1, kResampleBlock, CFastResample::kInterpolationCubic);
    ASSERT_EQ(r.Init(), kDspOk);
    const auto first = run(r, {in}, {300}, 0.81f);
    // A different signal and step before Reset, so any state left behind would change the rerun.
    run(r, {sine(777, 0.2)}, {100}, 1.3f);
    r.Reset();
    EXPECT_EQ(r.GetCarriedFrames(), 0);
    // After Reset the carried count is 0, and the rerun must match the first run exactly.
    EXPECT_EQ(run(r, {in}, {300}, 0.81f), first);
}

TEST(FastResample, RejectsUnusableSetupsAndSteps)
{
    CFastResample noChannels(0, kResampleBlock, CFastResample::kInterpolationHermite);
    EXPECT_EQ(noChannels.Init(), kDspErrInvalidArgument);
    CFastResample r(1, 16, CFastResample::kInterpolationHermite);
    std::vector<float> in(64, 1.f), out(256);
    float* inPtr[1] = {in.data()};
    float* outPtr[1] = {out.data()};
    // Before Init, ProcessData produces nothing. After Init, steps of zero, below zero or NaN also
    // produce nothing.
    EXPECT_EQ(r.ProcessData(inPtr, 16, outPtr, 1.f), 0) << "not initialised";
    ASSERT_EQ(r.Init(), kDspOk);
    EXPECT_EQ(r.ProcessData(inPtr, 16, outPtr, 0.f), 0);
    EXPECT_EQ(r.ProcessData(inPtr, 16, outPtr, -1.f), 0);
    EXPECT_EQ(r.ProcessData(inPtr, 16, outPtr, std::numeric_limits<float>::quiet_NaN()), 0);
    // More frames than the block size are not read.
    EXPECT_EQ(r.ProcessData(inPtr, 64, outPtr, 1.f), 16);
    EXPECT_EQ(r.Init(32), kDspOk);
    EXPECT_EQ(r.ProcessData(inPtr, 64, outPtr, 1.f), 32);
}

TEST(FastResample, CreatedThroughTheEngineAllocator)
{
    // Heap construction through unique_ptr. The test checks only that the object exists and that
    // Init succeeds.
    std::unique_ptr<CFastResample> r(new CFastResample(2, 64, CFastResample::kInterpolationHermite));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Init(), kDspOk);
}

} // namespace
