// The loudness building blocks: conversions, channel weights, the sliding
// window integrator and the simple and windowed meters.
#include "dsp/base/dsp_result.h"
#include "dsp/metering/abstract_loudness_meter.h"
#include "dsp/metering/loudness_conversion.h"
#include "dsp/metering/loudness_if.h"
#include "dsp/metering/moving_window_integrator.h"
#include "dsp/metering/simple_loudness_meter.h"
#include "dsp/metering/windowed_loudness_meter.h"
#include "dsp/metering/loudness_signals.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using dspMetering::CAbstractLoudnessMeter;
using dspMetering::CMovingWindowIntegrator;
using dspMetering::CSimpleLoudnessMeter;
using dspMetering::CWindowedLoudnessMeter;
using dspMetering::Energy2LUFS;
using dspMetering::LUFS2Energy;
using orvane::test::metering::Planar;

constexpr float kSurround = 1.4125376f;

TEST(LoudnessConversion, KnownValues)
{
    EXPECT_EQ(LUFS2Energy(-0.691f), 1.f);
    EXPECT_EQ(Energy2LUFS(1.f), -0.691f);
    EXPECT_NEAR(Energy2LUFS(0.f), -379.99f, 0.01f);
    // Zero energy must map exactly onto the undefined-loudness constant, not just land near it, so
    // callers can compare against that constant directly.
    EXPECT_EQ(Energy2LUFS(0.f), CLoudnessIf::kfUndefinedLUFS);
    // Ten times the energy is 10 LU more; the two conversions invert each other.
    for (float lufs : {-70.f, -23.f, -10.f, 0.f, 3.f}) {
        // The round trip is checked well below the gate level, at the usual target and above full
        // scale, to cover the whole range the meters report.
        EXPECT_NEAR(Energy2LUFS(LUFS2Energy(lufs)), lufs, 1e-4f) << lufs;
        EXPECT_NEAR(LUFS2Energy(lufs + 10.f) / LUFS2Energy(lufs), 10.f, 1e-4f) << lufs;
    }
}

TEST(LoudnessChannelWeights, ByPositionAndByType)
{
    // Each case pairs a channel count with the weight vector the simple meter is expected to
    // derive from position alone.
    struct Case {
        int channels;
        std::vector<float> weights;
    };
    // The fourth channel is the one whose role changes with the count: a surround channel at 4 and
    // 5 channels, and weighted 0 (unused) at 6 and 8, where channels five onward are surround.
    const Case cases[] = {
        {1, {1.f}},
        {2, {1.f, 1.f}},
        {4, {1.f, 1.f, 1.f, kSurround}},
        {5, {1.f, 1.f, 1.f, kSurround, kSurround}},
        {6, {1.f, 1.f, 1.f, 0.f, kSurround, kSurround}},
        {8, {1.f, 1.f, 1.f, 0.f, kSurround, kSurround, kSurround, kSurround}},
    };
    for (const Case& c : cases) {
        CSimpleLoudnessMeter meter;
        ASSERT_EQ(meter.Configure(48000, c.channels, 1024), kDspOk);
        // GetChannelWeights hands back a raw pointer, so the copy takes exactly `channels` values
        // and nothing past them.
        const std::vector<float> got(meter.GetChannelWeights(), meter.GetChannelWeights() + c.channels);
        EXPECT_EQ(got, c.weights) << c.channels << " channels";
    }

    CWindowedLoudnessMeter meter;
    ASSERT_EQ(meter.Configure(48000, 4, 400.f, 1024), kDspOk);
    // The last entry is an out-of-range type; the expected weights require the meter to treat it
    // like a normal channel (weight 1) rather than reject it.
    const CLoudnessIf::ChannelType_t types[] = {CLoudnessIf::kChannelSurround, CLoudnessIf::kChannelUnused,
                                                CLoudnessIf::kChannelNormal, static_cast<CLoudnessIf::ChannelType_t>(7)};
    meter.SetChannelConfig(types);
    EXPECT_EQ(std::vector<float>(meter.GetChannelWeights(), meter.GetChannelWeights() + 4),
              (std::vector<float>{kSurround, 0.f, 1.f, 1.f}));
    // Explicit weights replace the derived ones outright, and a weight above 1 is kept as given
    // rather than clamped.
    const float explicitWeights[] = {0.5f, 2.f, 0.f, 1.f};
    meter.SetChannelWeights(explicitWeights);
    EXPECT_EQ(meter.GetChannelWeights()[1], 2.f);
}

TEST(LoudnessWindowedMeter, WindowSizesInFrames)
{
    // The frame count is sample rate times window length: 44100 × 0.4 = 17640 and 48000 × 3 =
    // 144000.
    EXPECT_EQ(CWindowedLoudnessMeter::WindowFrames(44100, CWindowedLoudnessMeter::kfMomentary400ms), 17640);
    EXPECT_EQ(CWindowedLoudnessMeter::WindowFrames(48000, CWindowedLoudnessMeter::kfMomentary400ms), 19200);
    EXPECT_EQ(CWindowedLoudnessMeter::WindowFrames(44100, CWindowedLoudnessMeter::kfShortTerm3s), 132300);
    EXPECT_EQ(CWindowedLoudnessMeter::WindowFrames(48000, CWindowedLoudnessMeter::kfShortTerm3s), 144000);
    CWindowedLoudnessMeter meter;
    ASSERT_EQ(meter.Configure(44100, 2, CWindowedLoudnessMeter::kfShortTerm3s, 4096), kDspOk);
    // Configure must size its window with the same rule WindowFrames uses.
    EXPECT_EQ(meter.GetWindowSize(), 132300);
}

// A 4-frame window over interleaved stereo (channel 1 is channel 0 times -10).
class IntegratorTest : public ::testing::TestWithParam<CMovingWindowIntegrator::IntegrationMethod_t> {
protected:
    // The value for channel 1 has the opposite sign and ten times the size, so its square is 100
    // times channel 0's square. That lets one test check that channels do not leak into each
    // other.
    static std::vector<float> frames(std::initializer_list<float> values)
    {
        std::vector<float> out;
        for (float v : values) {
            out.push_back(v);
            out.push_back(-10.f * v);
        }
        return out;
    }
    // What the integrator should report for channel 0 holding `values`.
    float expected(std::initializer_list<float> values) const
    {
        // The sum is kept in double so the reference is not limited by float rounding. For the
        // window {3, 4, 5, 6} this gives 4.5 for kMean, (9+16+25+36)/4 = 21.5 for kMeanSquare and
        // 18 for kSum.
        double sum = 0.0;
        for (float v : values) {
            sum += GetParam() == CMovingWindowIntegrator::kMeanSquare ? double(v) * v : v;
        }
        return static_cast<float>(GetParam() == CMovingWindowIntegrator::kSum ? sum : sum / values.size());
    }
};

TEST_P(IntegratorTest, SlidesOverTheLastWindow)
{
    // The arguments are the method under test, a window of 4 frames and 2 interleaved channels.
    std::unique_ptr<CMovingWindowIntegrator> integrator(new CMovingWindowIntegrator(GetParam(), 4, 2));
    ASSERT_EQ(integrator->GetInitError(), kDspOk);
    // Before any input the result is 0, not NaN from dividing by an empty count.
    EXPECT_EQ(integrator->GetIntegrationResult(0), 0.f);

    // While the window fills, the result covers what has arrived.
    const auto first = frames({1.f, 2.f, 3.f});
    // Process takes a frame count, not a sample count: 3 frames here are 6 interleaved floats.
    integrator->Process(first.data(), 3);
    EXPECT_EQ(integrator->GetSamplesInWindow(), 3);
    EXPECT_FLOAT_EQ(integrator->GetIntegrationResult(0), expected({1.f, 2.f, 3.f}));

    // 3 more frames: two values leave, the window holds the last four.
    const auto second = frames({4.f, 5.f, 6.f});
    integrator->Process(second.data(), 3);
    EXPECT_EQ(integrator->GetSamplesInWindow(), 4);
    EXPECT_FLOAT_EQ(integrator->GetIntegrationResult(0), expected({3.f, 4.f, 5.f, 6.f}));

    // A block longer than the window keeps only its last four values.
    const auto longer = frames({7.f, 8.f, 9.f, 10.f, 11.f, 12.f, 13.f});
    integrator->Process(longer.data(), 7);
    // Seven frames into a four-frame window must leave only the last four values, so the ring has
    // to discard the oldest values even within a single call.
    EXPECT_FLOAT_EQ(integrator->GetIntegrationResult(0), expected({10.f, 11.f, 12.f, 13.f}));
    if (GetParam() != CMovingWindowIntegrator::kMean) {
        // Channels are kept apart (a negative mean reads as 0).
        EXPECT_FLOAT_EQ(integrator->GetIntegrationResult(1),
                        GetParam() == CMovingWindowIntegrator::kSum ? 0.f : 100.f * expected({10.f, 11.f, 12.f, 13.f}));
    }
    // Channel index 2 is past the two configured channels and reads as 0.
    EXPECT_EQ(integrator->GetIntegrationResult(2), 0.f);

    // ResetInstance empties the window, so later results cover only frames that arrive after it.
    integrator->ResetInstance();
    EXPECT_EQ(integrator->GetSamplesInWindow(), 0);
    EXPECT_EQ(integrator->GetIntegrationResult(0), 0.f);
    integrator->Process(first.data(), 1);
    // After the reset a single frame is averaged over 1, not over the window length of 4.
    EXPECT_FLOAT_EQ(integrator->GetIntegrationResult(0), expected({1.f}));
}

INSTANTIATE_TEST_SUITE_P(Methods, IntegratorTest,
                         ::testing::Values(CMovingWindowIntegrator::kMean, CMovingWindowIntegrator::kMeanSquare,
                                           CMovingWindowIntegrator::kSum));

TEST(LoudnessIntegrator, LongRunMatchesAFreshSum)
{
    // A power-of-two window (ring exactly full) and a window that is not,
    // fed in uneven blocks: the running sum equals the mean square of the
    // last window computed afresh.
    for (int window : {1024, 1000}) {
        // A single channel is enough here, because the test targets the drift of the running sum
        // rather than interleaving.
        std::unique_ptr<CMovingWindowIntegrator> integrator(
            new CMovingWindowIntegrator(CMovingWindowIntegrator::kMeanSquare, window, 1));
        const Planar noise = orvane::test::metering::whiteNoise(48000, 1, -20.0, 1.0);
        const std::vector<float>& x = noise.channels[0];
        size_t pos = 0;
        // The block sizes run 1, 8, 57, 400, 807 and so on, wrapping below 998. Blocks therefore
        // straddle the ring boundary at many offsets. The loop stops at the first step that would
        // run past the end of the noise.
        for (int step = 1; pos + static_cast<size_t>(step) <= x.size(); step = step * 7 % 997 + 1) {
            integrator->Process(x.data() + pos, step);
            pos += static_cast<size_t>(step);
        }
        double fresh = 0.0;
        // The reference recomputes the last `window` samples from scratch. This needs pos to be at
        // least the window, which the uneven feeding reaches long before the end.
        for (size_t i = pos - static_cast<size_t>(window); i < pos; ++i) {
            fresh += double(x[i]) * x[i];
        }
        // The tolerance is relative (1e-7 of the value), so a running sum that slowly gathers
        // float error over many updates would fail.
        EXPECT_NEAR(integrator->GetIntegrationResult(0), fresh / window, 1e-7 * fresh / window) << window;
    }
}

TEST(LoudnessIntegrator, RefusesAnEmptyWindow)
{
    // A zero-frame window has no defined mean, so construction reports an invalid argument through
    // GetInitError instead of throwing.
    std::unique_ptr<CMovingWindowIntegrator> integrator(
        new CMovingWindowIntegrator(CMovingWindowIntegrator::kMeanSquare, 0, 2));
    EXPECT_EQ(integrator->GetInitError(), kDspErrInvalidArgument);
}

TEST(LoudnessSimpleMeter, MeasuresOnlyWhileTheFlagIsOn)
{
    const Planar tone = orvane::test::metering::sine(48000, 2, 1000.0, -23.0, 2.0);
    const auto ptrs = tone.pointers();
    CSimpleLoudnessMeter meter;
    ASSERT_EQ(meter.Configure(48000, 2, 4096), kDspOk);
    // A new meter starts with measuring off.
    EXPECT_FALSE(meter.IsMeasuring());
    // Processing while not measuring still returns kDspOk but adds nothing to the energy sum.
    ASSERT_EQ(meter.ProcessNextBlock(ptrs.data(), 48000), kDspOk);
    EXPECT_EQ(meter.GetCurrentEnergySum(), 0.f);

    meter.SetIsMeasuring(true);
    ASSERT_EQ(meter.ProcessNextBlock(ptrs.data(), 48000), kDspOk);
    // One full second of the tone at -23 must read -23 within 0.05 LU once measuring is on.
    EXPECT_NEAR(meter.GetLUFS(), -23.f, 0.05f);

    meter.ResetInstance();
    // ResetInstance clears the accumulated energy but leaves the measuring flag as it was.
    EXPECT_TRUE(meter.IsMeasuring());
    EXPECT_EQ(meter.GetCurrentEnergySum(), 0.f);
}

TEST(LoudnessMeters, SplitCallsLongerThanTheBlockSize)
{
    // A call of 3 s against a block size of 1000 frames is measured as the
    // same audio passed in blocks of 1000.
    const Planar tone = orvane::test::metering::musicLike(44100, 3.0);
    const auto ptrs = tone.pointers();
    // 3 s at 44100 gives 132300 frames, so the block loop ends with a 300-frame remainder.
    const int frames = static_cast<int>(tone.frames());

    CSimpleLoudnessMeter simpleWhole, simpleBlocks;
    CWindowedLoudnessMeter windowWhole, windowBlocks;
    ASSERT_EQ(simpleWhole.Configure(44100, 2, 1000), kDspOk);
    ASSERT_EQ(simpleBlocks.Configure(44100, 2, 1000), kDspOk);
    ASSERT_EQ(windowWhole.Configure(44100, 2, 400.f, 1000), kDspOk);
    ASSERT_EQ(windowBlocks.Configure(44100, 2, 400.f, 1000), kDspOk);
    simpleWhole.SetIsMeasuring(true);
    simpleBlocks.SetIsMeasuring(true);
    ASSERT_EQ(simpleWhole.ProcessNextBlock(ptrs.data(), frames), kDspOk);
    ASSERT_EQ(windowWhole.ProcessNextBlock(ptrs.data(), frames), kDspOk);
    for (int pos = 0; pos < frames; pos += 1000) {
        const auto p = tone.pointers(static_cast<size_t>(pos));
        // The std::min keeps the last call to the 300 frames that remain, instead of reading past
        // the end.
        simpleBlocks.ProcessNextBlock(p.data(), std::min(1000, frames - pos));
        windowBlocks.ProcessNextBlock(p.data(), std::min(1000, frames - pos));
    }
    // Every frame of the long call is counted, so splitting it does not drop a trailing partial
    // block.
    EXPECT_EQ(simpleWhole.GetNumFramesMeasured(), static_cast<uint64_t>(frames));
    EXPECT_FLOAT_EQ(simpleWhole.GetCurrentEnergySum(), simpleBlocks.GetCurrentEnergySum());
    // The windowed meter is compared without SetIsMeasuring, so its energy sum is expected to
    // update either way.
    EXPECT_FLOAT_EQ(windowWhole.GetCurrentEnergySum(), windowBlocks.GetCurrentEnergySum());
}

TEST(LoudnessWindowedMeter, ReportsWhatHasArrivedBeforeTheWindowFills)
{
    // 100 ms of a steady sine in a 400 ms window reads the sine's level, not
    // a quarter of its energy.
    const Planar tone = orvane::test::metering::sine(48000, 2, 1000.0, -23.0, 0.1);
    const auto ptrs = tone.pointers();
    CWindowedLoudnessMeter meter;
    ASSERT_EQ(meter.Configure(48000, 2, 400.f, 4096), kDspOk);
    // The energy sum is 0 before any input.
    EXPECT_EQ(meter.GetCurrentEnergySum(), 0.f);
    ASSERT_EQ(meter.ProcessNextBlock(ptrs.data(), static_cast<int>(tone.frames())), kDspOk);
    // 0.1 s is 4800 frames against a 19200-frame window. The reading must average over the frames
    // present, not over the full window length.
    EXPECT_NEAR(meter.GetLUFS(), -23.f, 0.2f);

    meter.ResetInstance();
    EXPECT_EQ(meter.GetCurrentEnergySum(), 0.f);
}

TEST(LoudnessWindowedMeter, ResetInstanceKeepsTheFilterRunning)
{
    // Two meters see the same sine; one is reset after 1 s. One window
    // later both windows hold the same filtered samples, as the K-weighting
    // filter ran on through the reset (a cleared filter would start again
    // with a transient).
    const int window = 19200;
    const Planar tone = orvane::test::metering::sine(48000, 2, 1000.0, -23.0, 2.0);
    CWindowedLoudnessMeter running, reset;
    ASSERT_EQ(running.Configure(48000, 2, 400.f, 4800), kDspOk);
    ASSERT_EQ(reset.Configure(48000, 2, 400.f, 4800), kDspOk);
    // Both meters always get identical 4800-frame blocks, so any difference between them comes
    // only from the reset.
    auto feed = [&](size_t from, size_t to) {
        for (size_t pos = from; pos < to; pos += 4800) {
            const auto p = tone.pointers(pos);
            running.ProcessNextBlock(p.data(), 4800);
            reset.ProcessNextBlock(p.data(), 4800);
        }
    };
    // One second of input lets the filter settle before the reset.
    feed(0, 48000);
    reset.ResetInstance();
    EXPECT_EQ(reset.GetCurrentEnergySum(), 0.f);
    // Four blocks of 4800 refill exactly one window after the reset.
    feed(48000, 48000 + window);
    EXPECT_FLOAT_EQ(reset.GetCurrentEnergySum(), running.GetCurrentEnergySum());
}

TEST(LoudnessMeters, ConfigureFailuresLeaveTheMeterUnconfigured)
{
    struct Case {
        int rate;
        int channels;
        int blockSize;
        int code;
    };
    // Each case breaks exactly one parameter, so each error code is tied to a single cause.
    const Case cases[] = {
        {48000, 65, 4096, kDspErrChannels},
        {48000, 0, 4096, kDspErrChannels},
        {48000, -2, 4096, kDspErrChannels},
        {0, 2, 4096, kDspErrSampleRate},
        {-44100, 2, 4096, kDspErrSampleRate},
        {48000, 2, 0, kDspErrInvalidArgument},
    };
    const Planar tone = orvane::test::metering::sine(48000, 2, 1000.0, -20.0, 0.1);
    const auto ptrs = tone.pointers();
    for (const Case& c : cases) {
        CSimpleLoudnessMeter simple;
        CWindowedLoudnessMeter windowed;
        // A working configuration first: the failing one must release it.
        ASSERT_EQ(simple.Configure(48000, 2, 512), kDspOk);
        ASSERT_EQ(windowed.Configure(48000, 2, 400.f, 512), kDspOk);
        EXPECT_EQ(simple.Configure(c.rate, c.channels, c.blockSize), c.code) << c.rate << " " << c.channels;
        EXPECT_EQ(windowed.Configure(c.rate, c.channels, 400.f, c.blockSize), c.code) << c.rate << " " << c.channels;
        EXPECT_FALSE(simple.IsConfigured());
        EXPECT_FALSE(windowed.IsConfigured());
        // Measuring is switched on so that the refusal below can only come from the missing
        // configuration, not from the flag.
        simple.SetIsMeasuring(true);
        // An unconfigured meter refuses to process with kDspErrNotApplicable instead of touching
        // freed state.
        EXPECT_EQ(simple.ProcessNextBlock(ptrs.data(), 100), kDspErrNotApplicable);
        EXPECT_EQ(windowed.ProcessNextBlock(ptrs.data(), 100), kDspErrNotApplicable);
        EXPECT_EQ(simple.GetCurrentEnergySum(), 0.f);
        EXPECT_EQ(windowed.GetCurrentEnergySum(), 0.f);
    }
}

TEST(LoudnessWindowedMeter, AnEmptyWindowIsRefusedButFilters)
{
    const Planar tone = orvane::test::metering::sine(48000, 2, 1000.0, -20.0, 0.1);
    const auto ptrs = tone.pointers();
    CWindowedLoudnessMeter meter;
    // A zero-length window is rejected, but unlike the failures above the meter still counts as
    // configured.
    EXPECT_EQ(meter.Configure(48000, 2, 0.f, 4096), kDspErrInvalidArgument);
    EXPECT_TRUE(meter.IsConfigured());
    EXPECT_EQ(meter.GetWindowSize(), 0);
    // Processing still succeeds with no window, while the energy sum stays 0 because there is
    // nothing to integrate into.
    EXPECT_EQ(meter.ProcessNextBlock(ptrs.data(), 100), kDspOk);
    EXPECT_EQ(meter.GetCurrentEnergySum(), 0.f);
}

TEST(LoudnessMeters, RefuseMissingChannelArrays)
{
    CWindowedLoudnessMeter meter;
    ASSERT_EQ(meter.Configure(48000, 2, 400.f, 4096), kDspOk);
    std::vector<float> left(100, 0.f);
    // A null pointer for any one channel rejects the whole call, not only that channel.
    const float* oneMissing[] = {left.data(), nullptr};
    EXPECT_EQ(meter.ProcessNextBlock(oneMissing, 100), kDspErrInvalidArgument);
    EXPECT_EQ(meter.ProcessNextBlock(nullptr, 100), kDspErrInvalidArgument);
    const float* both[] = {left.data(), left.data()};
    // A negative frame count is refused even when every channel pointer is valid.
    EXPECT_EQ(meter.ProcessNextBlock(both, -1), kDspErrInvalidArgument);
}

} // namespace
