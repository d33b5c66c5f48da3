/*
 * Exercises three true-peak meter classes against fixed signals. Most tests use the quarter-rate
 * sine, whose crests fall between samples, so a reading above its 0.7071 sample peak shows that
 * the meter interpolates. Every test calls Configure first, then feeds blocks through
 * ProcessNextBlock and reads per-channel results: per-frame peaks through the output pointer, the
 * block peak, the running maximum, the peak position and overs. Several tests compare one long
 * call with the same signal split into blocks. That holds only if filter history carries across
 * calls.
 */
#include "dsp/metering/fast_true_peak_meter.h"
#include "dsp/metering/simple_true_peak_meter.h"
#include "dsp/metering/true_peak_meter.h"

#include "dsp/base/dsp_result.h"
#include "dsp/metering/meter_signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

using dspMetering::CFastTruePeakMeter;
using dspMetering::CSimpleTruePeakMeter;
using dspMetering::CTruePeakMeter;

// A full-scale sine at a quarter of the sample rate with a phase of 45
// degrees: every sample is +-0.7071, the crests (1.0) lie half-way between
// samples, at frames 0.5, 2.5, 4.5, ...
//
// The x4 FIR's grid does not meet the crests: the 96-tap linear-phase filter
// delays by 47.5 output samples, the upsampler compensates 48, so the output
// samples lie 1/8 frame off the input grid and the nearest one to a crest
// reads sin(78.75 deg) = 0.981 times the gain of its branch (0.988 for the
// two middle branches of the x4 table): about 0.970.
std::vector<float> quarterRateSine(size_t frames, double amplitude = 1.0)
{
    // Frequency 0.25 with phase pi/4 gives the repeating samples +0.7071, +0.7071, -0.7071,
    // -0.7071. The sample peak is therefore 0.7071 of `amplitude`, while the continuous signal
    // reaches the full amplitude.
    return orvane::test::metering::toneBurst(frames, 1, 0.25, amplitude, 0, frames, std::numbers::pi / 4.0);
}

// Starts from 0, so an empty vector yields 0. Only sample values count, which is the level a
// true-peak reading has to exceed.
float samplePeak(const std::vector<float>& x)
{
    float peak = 0.f;
    for (float v : x) {
        peak = std::max(peak, std::fabs(v));
    }
    return peak;
}

// One configuration and the result code that each meter class must return for it.
struct ConfigCase {
    float inputRate;
    float outputRate;
    int channels;
    int blockSize;
    int expected;
};

// The first row is valid. Each later row breaks exactly one parameter: a zero or negative rate,
// zero channels or a zero block size. The returned code therefore shows which check rejected it.
const ConfigCase kConfigCases[] = {
    {44100.f, 176400.f, 2, 512, kDspOk},
    {44100.f, 0.f, 2, 512, kDspErrSampleRate},
    {0.f, 176400.f, 2, 512, kDspErrSampleRate},
    {-48000.f, 176400.f, 2, 512, kDspErrSampleRate},
    {44100.f, 176400.f, 0, 512, kDspErrChannels},
    {44100.f, 176400.f, 2, 0, kDspErrInvalidArgument},
};

TEST(TruePeakMeterConfigure, EveryMeterValidatesRatesChannelsAndBlockSize)
{
    for (const ConfigCase& c : kConfigCases) {
        // Fresh meters for each row, so one row's accepted setup cannot carry into the next.
        CSimpleTruePeakMeter simple;
        CFastTruePeakMeter fast;
        CTruePeakMeter sinc;
        EXPECT_EQ(simple.Configure(c.inputRate, c.outputRate, c.channels, c.blockSize), c.expected);
        EXPECT_EQ(fast.Configure(c.inputRate, c.outputRate, c.channels, c.blockSize), c.expected);
        // The sinc meter takes a fifth argument: 16 is accepted here, while 121 below is rejected
        // even though every other argument is valid.
        EXPECT_EQ(sinc.Configure(c.inputRate, c.outputRate, c.channels, c.blockSize, 16), c.expected);
    }
    CTruePeakMeter sinc;
    EXPECT_EQ(sinc.Configure(44100.f, 176400.f, 2, 512, 121), kDspErrInvalidArgument);
}

// The factor depends only on the input rate, with the threshold exactly at 44100: 44099 still gets
// 6.
TEST(SimpleTruePeakMeter, UpsamplesBySixBelow44100AndByFourFromThere)
{
    const struct {
        float rate;
        int factor;
    } cases[] = {{22050.f, 6}, {32000.f, 6}, {44099.f, 6}, {44100.f, 4}, {48000.f, 4}, {96000.f, 4}};
    for (const auto& c : cases) {
        CSimpleTruePeakMeter meter;
        // The output rate is only validated: the factor decides the rate.
        ASSERT_EQ(meter.Configure(c.rate, c.rate * 4.13f, 1, 256), kDspOk);
        EXPECT_EQ(meter.GetUpsamplingFactor(), c.factor) << c.rate;
        // The ratio equals the integer factor, not the 4.13 ratio of the requested output rate.
        EXPECT_FLOAT_EQ(meter.GetResamplingRatio(), static_cast<float>(c.factor)) << c.rate;
    }
}

TEST(SimpleTruePeakMeter, ReportsNothingUntilTheFilterHasFilled)
{
    const struct {
        float rate;
        int startupFrames;
    } cases[] = {{44100.f, 12}, {32000.f, 8}};
    for (const auto& c : cases) {
        CSimpleTruePeakMeter meter;
        ASSERT_EQ(meter.Configure(c.rate, c.rate * 4.f, 1, 256), kDspOk);
        std::vector<float> x = quarterRateSine(64);
        meter.ProcessNextBlock(x.data(), c.startupFrames - 1, nullptr);
        // Before the first result the block peak holds the sentinel -1e37, while the running
        // maximum stays 0.
        EXPECT_FLOAT_EQ(meter.GetPeakInLastBlock(0), -1e37f);
        EXPECT_FLOAT_EQ(meter.GetMaxTruePeak(0), 0.f);
        // Continues from the frame right after the first call. Two more frames cross the start-up
        // length.
        meter.ProcessNextBlock(x.data() + c.startupFrames - 1, 2, nullptr);
        EXPECT_GT(meter.GetPeakInLastBlock(0), 0.f);
        EXPECT_GT(meter.GetMaxTruePeak(0), 0.f);
    }
}

TEST(SimpleTruePeakMeter, FindsTheInterSamplePeakOfTheQuarterRateSine)
{
    for (float rate : {44100.f, 32000.f}) {
        CSimpleTruePeakMeter meter;
        ASSERT_EQ(meter.Configure(rate, rate * 4.f, 1, 1024), kDspOk);
        std::vector<float> x = quarterRateSine(4096);
        EXPECT_NEAR(samplePeak(x), 0.7071f, 1e-4f);
        for (size_t at = 0; at < x.size(); at += 1024) {
            meter.ProcessNextBlock(x.data() + at, 1024, nullptr);
        }
        // A floor of 0.965 admits the 0.970 that the x4 grid reaches, and the ceiling limits
        // overshoot. Both rates must pass the same bounds.
        EXPECT_GE(meter.GetMaxTruePeak(0), 0.965f) << rate;
        EXPECT_LE(meter.GetMaxTruePeak(0), 1.01f) << rate;
        EXPECT_GE(meter.GetPeakInLastBlock(0), 0.965f) << rate;
    }
}

TEST(SimpleTruePeakMeter, PerFramePeaksCoverTheBlockAndLocateItsPeak)
{
    CSimpleTruePeakMeter meter;
    ASSERT_EQ(meter.Configure(44100.f, 176400.f, 2, 512), kDspOk);
    // Channel 0 the quarter-rate sine, channel 1 a softer low tone.
    std::vector<float> left = quarterRateSine(1024);
    std::vector<float> right(1024);
    for (size_t i = 0; i < right.size(); ++i) {
        // At 0.01 cycles per sample the period is 100 frames, so the 0.5 crests are densely
        // sampled and the true peak stays close to 0.5.
        right[i] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 0.01 * static_cast<double>(i)));
    }
    // Prefilled with -1, so a frame the meter left unwritten fails the even-frame bound.
    std::vector<float> outLeft(512, -1.f), outRight(512, -1.f);
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    // This uses the per-channel pointer form. The second call overwrites `out`, so every check
    // below concerns the second block only.
    meter.ProcessNextBlock(in, 512, out);
    in[0] += 512;
    in[1] += 512;
    meter.ProcessNextBlock(in, 512, out);

    EXPECT_FLOAT_EQ(*std::max_element(outLeft.begin(), outLeft.end()), meter.GetPeakInLastBlock(0));
    EXPECT_FLOAT_EQ(*std::max_element(outRight.begin(), outRight.end()), meter.GetPeakInLastBlock(1));
    EXPECT_NEAR(meter.GetPeakInLastBlock(1), 0.5f, 0.01f);
    // The left crests fall into every other frame, the zero crossings into
    // the frames between: the per-frame peaks alternate.
    for (size_t k = 0; k < outLeft.size(); ++k) {
        // Even frame k holds the crest at k + 0.5. Odd frames hold the zero crossing at k + 0.5
        // and samples of at most 0.7071, hence the 0.72 bound.
        if (k % 2 == 0) {
            EXPECT_GE(outLeft[k], 0.965f) << k;
        } else {
            EXPECT_LE(outLeft[k], 0.72f) << k;
        }
    }
    // The peak position is measured in input frames of the block.
    const float position = meter.GetPeakPositionInLastBlock(0);
    EXPECT_GE(position, 0.f);
    EXPECT_LE(position, 512.f);
    // The second block starts on an even frame, so its crests still sit at 0.5 modulo 2. The
    // tolerance accepts any position from 0 to 1.
    EXPECT_NEAR(std::fmod(position, 2.f), 0.5f, 0.5f);
}

TEST(SimpleTruePeakMeter, CountsEveryFrameThatHoldsAnOver)
{
    CSimpleTruePeakMeter meter;
    ASSERT_EQ(meter.Configure(44100.f, 176400.f, 1, 256), kDspOk);
    // Crests of 1.1 at frames 0.5 + 2m; the samples themselves stay at 0.78.
    std::vector<float> x = quarterRateSine(256, 1.1);
    meter.ProcessNextBlock(x.data(), 128, nullptr);
    meter.ProcessNextBlock(x.data() + 128, 128, nullptr);

    std::vector<float> values(100, 0.f), positions(100, -1.f);
    float* result[2] = {values.data(), positions.data()};
    // Row 0 receives the over values and row 1 their positions. The capacity is 100 and the
    // threshold 1.0. The query concerns only the last 128-frame block.
    const int overs = meter.GetOversInLastBlock(0, result, 100, 1.0f);
    // One crest per two frames; every crest is one over, reported with its
    // largest value at about the crest's place.
    EXPECT_EQ(overs, 64);
    for (int i = 0; i < overs; ++i) {
        EXPECT_GT(values[i], 1.05f) << i;
        EXPECT_NEAR(positions[i], 0.5f + 2.f * static_cast<float>(i), 0.26f) << i;
    }
    // No over below the threshold of the crests; an over everywhere above
    // the sample level is still counted once per frame.
    EXPECT_EQ(meter.GetOversInLastBlock(0, result, 100, 1.2f), 0);
    // A 0.5 threshold lies below every sample, yet the count is 128, one per frame rather than one
    // per upsampled sample.
    EXPECT_EQ(meter.GetOversInLastBlock(0, result, 100, 0.5f), 128);
    // A short result array is never overrun, the count stays complete.
    std::vector<float> few(4 + 1, -7.f), fewPositions(4 + 1, -7.f);
    float* small[2] = {few.data(), fewPositions.data()};
    // The return value is still the full 64 with room for 4. Index 4 keeps its -7 sentinel,
    // proving no write beyond the capacity.
    EXPECT_EQ(meter.GetOversInLastBlock(0, small, 4, 1.0f), 64);
    EXPECT_EQ(few[4], -7.f);
    EXPECT_EQ(fewPositions[4], -7.f);
}

TEST(SimpleTruePeakMeter, LongCallEqualsTheSameSignalInBlocks)
{
    std::vector<float> x(1000);
    for (size_t i = 0; i < x.size(); ++i) {
        // A 0.7 rad/sample carrier under a slow 0.003 rad/sample envelope, so peaks vary from
        // block to block.
        x[i] = static_cast<float>(0.9 * std::sin(0.7 * static_cast<double>(i)) * std::sin(0.003 * static_cast<double>(i)));
    }
    CSimpleTruePeakMeter whole, blocks;
    ASSERT_EQ(whole.Configure(44100.f, 176400.f, 1, 256), kDspOk);
    ASSERT_EQ(blocks.Configure(44100.f, 176400.f, 1, 256), kDspOk);
    std::vector<float> outWhole(1000), outBlocks(1000);
    whole.ProcessNextBlock(x.data(), 1000, outWhole.data());
    float blockPeak = 0.f;
    // The blocks are 256, 256, 256 and 232 frames. The largest block peak must equal the one-call
    // block peak.
    for (int at = 0; at < 1000; at += 256) {
        const int n = std::min(256, 1000 - at);
        blocks.ProcessNextBlock(x.data() + at, n, outBlocks.data() + at);
        blockPeak = std::max(blockPeak, blocks.GetPeakInLastBlock(0));
    }
    // Exact equality of every per-frame value shows that the state across block edges matches an
    // uninterrupted run.
    EXPECT_EQ(outWhole, outBlocks);
    EXPECT_FLOAT_EQ(whole.GetMaxTruePeak(0), blocks.GetMaxTruePeak(0));
    EXPECT_FLOAT_EQ(whole.GetPeakInLastBlock(0), blockPeak);
}

TEST(FastTruePeakMeter, InterpolationRecoversPartOfTheInterSamplePeak)
{
    CFastTruePeakMeter meter;
    ASSERT_EQ(meter.Configure(44100.f, 44100.f * 4.13f, 1, 1024), kDspOk);
    // Unlike the simple meter, the fast meter keeps the non-integer ratio 4.13.
    EXPECT_NEAR(meter.GetResamplingRatio(), 4.13f, 1e-5f);
    std::vector<float> x = quarterRateSine(4096);
    std::vector<float> out(1024);
    for (size_t at = 0; at < x.size(); at += 1024) {
        meter.ProcessNextBlock(x.data() + at, 1024, out.data());
    }
    // Cubic Hermite through +-0.707 samples peaks at 0.884 half-way between
    // them; the x4.13 grid comes close to that point.
    EXPECT_GT(meter.GetPeakInLastBlock(0), 0.87f);
    EXPECT_LT(meter.GetPeakInLastBlock(0), 0.885f);
    // The block peak is the largest per-frame output value.
    EXPECT_FLOAT_EQ(*std::max_element(out.begin(), out.end()), meter.GetPeakInLastBlock(0));
}

TEST(FastTruePeakMeter, LongCallEqualsTheSameSignalInBlocks)
{
    std::vector<float> x(1000);
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = static_cast<float>(std::sin(0.9 * static_cast<double>(i)));
    }
    CFastTruePeakMeter whole, blocks;
    ASSERT_EQ(whole.Configure(44100.f, 44100.f * 4.13f, 1, 300), kDspOk);
    ASSERT_EQ(blocks.Configure(44100.f, 44100.f * 4.13f, 1, 300), kDspOk);
    std::vector<float> outWhole(1000), outBlocks(1000);
    // A single 1000-frame call, above the configured block size of 300, must still match the
    // blocked run exactly. The blocks are 300, 300, 300 and 100.
    whole.ProcessNextBlock(x.data(), 1000, outWhole.data());
    for (int at = 0; at < 1000; at += 300) {
        blocks.ProcessNextBlock(x.data() + at, std::min(300, 1000 - at), outBlocks.data() + at);
    }
    EXPECT_EQ(outWhole, outBlocks);
}

TEST(SincTruePeakMeter, FindsTheInterSamplePeakOnEveryChannel)
{
    CTruePeakMeter meter;
    ASSERT_EQ(meter.Configure(44100.f, 176400.f, 2, 1024, 16), kDspOk);
    // Channel 0 at full scale, channel 1 at half.
    const std::vector<float> mono = quarterRateSine(4096);
    std::vector<float> x(2 * mono.size());
    for (size_t i = 0; i < mono.size(); ++i) {
        x[2 * i] = mono[i];
        x[2 * i + 1] = 0.5f * mono[i];
    }
    std::vector<float> out(2 * 1024);
    for (size_t at = 0; at < mono.size(); at += 1024) {
        meter.ProcessNextBlock(x.data() + 2 * at, 1024, out.data());
    }
    // The sinc meter is held to within 1% of the crest, tighter than the simple meter's 0.965
    // floor.
    EXPECT_NEAR(meter.GetPeakInLastBlock(0), 1.0f, 0.01f);
    EXPECT_NEAR(meter.GetPeakInLastBlock(1), 0.5f, 0.005f);
    // The running maximum also holds the start-up ringing.
    EXPECT_GE(meter.GetMaxPeak(0), meter.GetPeakInLastBlock(0));
    EXPECT_LE(meter.GetMaxPeak(0), 1.03f);
    // Channel -1 reads the same as channel 0, the louder channel. Channel 2 is out of range and
    // reads 0.
    EXPECT_FLOAT_EQ(meter.GetMaxPeak(-1), meter.GetMaxPeak(0));
    EXPECT_FLOAT_EQ(meter.GetPeakInLastBlock(-1), meter.GetPeakInLastBlock(0));
    EXPECT_FLOAT_EQ(meter.GetMaxPeak(2), 0.f);
    // Interleaved per-frame peaks of each channel.
    float left = 0.f, right = 0.f;
    for (size_t k = 0; k < 1024; ++k) {
        left = std::max(left, out[2 * k]);
        right = std::max(right, out[2 * k + 1]);
    }
    EXPECT_FLOAT_EQ(left, meter.GetPeakInLastBlock(0));
    EXPECT_FLOAT_EQ(right, meter.GetPeakInLastBlock(1));
}

// One 3000-frame call with a block size of 1000. Both data layouts must give bit-identical
// per-frame peaks.
TEST(SincTruePeakMeter, ChannelFormMatchesTheInterleavedForm)
{
    std::vector<float> a(3000), b(3000), interleaved(6000);
    for (size_t i = 0; i < a.size(); ++i) {
        a[i] = static_cast<float>(std::sin(1.1 * static_cast<double>(i)));
        b[i] = static_cast<float>(0.3 * std::cos(0.2 * static_cast<double>(i)));
        interleaved[2 * i] = a[i];
        interleaved[2 * i + 1] = b[i];
    }
    CTruePeakMeter byChannel, byFrame;
    ASSERT_EQ(byChannel.Configure(48000.f, 192000.f, 2, 1000, 8), kDspOk);
    ASSERT_EQ(byFrame.Configure(48000.f, 192000.f, 2, 1000, 8), kDspOk);
    std::vector<float> outA(3000), outB(3000), outInterleaved(6000);
    float* in[2] = {a.data(), b.data()};
    float* out[2] = {outA.data(), outB.data()};
    byChannel.ProcessNextBlock(in, 3000, out);
    byFrame.ProcessNextBlock(interleaved.data(), 3000, outInterleaved.data());
    for (size_t k = 0; k < 3000; ++k) {
        ASSERT_EQ(outA[k], outInterleaved[2 * k]) << k;
        ASSERT_EQ(outB[k], outInterleaved[2 * k + 1]) << k;
    }
    EXPECT_FLOAT_EQ(byChannel.GetMaxPeak(0), byFrame.GetMaxPeak(0));
    EXPECT_FLOAT_EQ(byChannel.GetMaxPeak(1), byFrame.GetMaxPeak(1));
}

TEST(TruePeakMeters, UnconfiguredOrResetMetersIgnoreCalls)
{
    std::vector<float> x = quarterRateSine(64);
    CSimpleTruePeakMeter simple;
    // Before Configure, processing leaves the maximum at 0 and passes `x` as the output, expecting
    // nothing to be written that affects the meter.
    simple.ProcessNextBlock(x.data(), 64, x.data());
    EXPECT_FLOAT_EQ(simple.GetMaxTruePeak(0), 0.f);
    ASSERT_EQ(simple.Configure(44100.f, 176400.f, 1, 64), kDspOk);
    simple.ProcessNextBlock(x.data(), 64, nullptr);
    // After Reset, a 64-frame call is past start-up, yet the maximum must stay 0.
    simple.Reset();
    simple.ProcessNextBlock(x.data(), 64, nullptr);
    EXPECT_FLOAT_EQ(simple.GetMaxTruePeak(0), 0.f);
    CTruePeakMeter sinc;
    sinc.ProcessNextBlock(x.data(), 64, x.data());
    EXPECT_FLOAT_EQ(sinc.GetMaxPeak(-1), 0.f);
}

} // namespace
