// The EBU R128 and ATSC A/85 loudness meters: creation, the EBU Tech 3341
// and 3342 cases at 44.1 and 48 kHz, gating, pausing, resetting and the
// length cap.
#include "dsp/base/dsp_instance.h"
#include "dsp/base/dsp_result.h"
#include "dsp/metering/loudness_atsca85.h"
#include "dsp/metering/loudness_ebur128.h"
#include "dsp/metering/loudness_if.h"
#include "dsp/metering/loudness_signals.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using dspMetering::CLoudnessATSCA85;
using dspMetering::CLoudnessEBUR128;
using orvane::test::metering::Planar;
using orvane::test::metering::Segment;

constexpr double kSilence = -std::numeric_limits<double>::infinity();

using MeterPtr = DspInstance<CLoudnessIf>;

// An EBU meter announced with exactly the buffer's length, as the analysis does.
MeterPtr makeMeter(const Planar& p, int blockSize = 4096)
{
    MeterPtr meter;
    EXPECT_EQ(dspCreateInstance(meter, p.rate, p.numChannels(), p.frames(), blockSize), kDspOk);
    return meter;
}

MeterPtr measure(const Planar& p)
{
    MeterPtr meter = makeMeter(p);
    if (meter) {
        orvane::test::metering::feed(*meter, p);
    }
    return meter;
}

const CLoudnessEBUR128& ebu(const MeterPtr& m)
{
    return static_cast<const CLoudnessEBUR128&>(*m);
}

// ---- creation

TEST(LoudnessMeterCreation, RefusesUnusableArguments)
{
    struct Case {
        int rate;
        int channels;
        unsigned long long length;
        int blockSize;
        int code;
    };
    const Case cases[] = {
        {0, 2, 44100, 4096, kDspErrInvalidArgument},
        {-44100, 2, 44100, 4096, kDspErrInvalidArgument},
        {44100, 0, 44100, 4096, kDspErrInvalidArgument},
        {44100, -1, 44100, 4096, kDspErrInvalidArgument},
        {44100, 2, 0, 4096, kDspErrInvalidArgument},
        {44100, 2, 44100, 0, kDspErrInvalidArgument},
        {44100, 2, 44100, -4096, kDspErrInvalidArgument},
        {44100, 65, 44100, 4096, kDspErrChannels},
        // 2 Hz: the momentary window is one frame, its hop 0.
        {2, 2, 44100, 4096, kDspErrInvalidArgument},
        // More gating blocks than a 32-bit count and the allocator can hold.
        {44100, 2, ~0ull, 4096, kDspErrInvalidArgument},
    };
    for (const Case& c : cases) {
        CLoudnessIf* meter = reinterpret_cast<CLoudnessIf*>(&meter);
        EXPECT_EQ(CLoudnessIf::CreateInstance(meter, c.rate, c.channels, c.length, c.blockSize), c.code)
            << c.rate << " Hz, " << c.channels << " channels";
        EXPECT_EQ(meter, nullptr);
    }
    CLoudnessIf* meter = nullptr;
    EXPECT_EQ(CLoudnessIf::CreateInstance(meter, 44100, 64, 44100, 4096), kDspOk);
    EXPECT_EQ(CLoudnessIf::DestroyInstance(meter), kDspOk);
    EXPECT_EQ(meter, nullptr);
}

TEST(LoudnessMeterCreation, DestroysOnlyItsOwnMeters)
{
    CLoudnessIf* none = nullptr;
    EXPECT_EQ(CLoudnessIf::DestroyInstance(none), kDspErrInvalidArgument);

    CLoudnessATSCA85* atsc = nullptr;
    ASSERT_EQ(CLoudnessATSCA85::CreateInstance(atsc, 48000, 2, 4096), kDspOk);
    CLoudnessIf* asInterface = atsc;
    EXPECT_EQ(CLoudnessIf::DestroyInstance(asInterface), kDspErrInvalidArgument);
    EXPECT_EQ(asInterface, atsc);
    EXPECT_EQ(CLoudnessATSCA85::DestroyInstance(atsc), kDspOk);
    EXPECT_EQ(atsc, nullptr);
}

TEST(LoudnessMeterCreation, GatingWindowsAndHops)
{
    struct Case {
        int rate;
        int momentaryWindow, momentaryHop, shortTermWindow, shortTermHop;
    };
    for (const Case& c : {Case{44100, 17640, 4410, 132300, 6615}, Case{48000, 19200, 4800, 144000, 7200}}) {
        CLoudnessEBUR128* meter = nullptr;
        ASSERT_EQ(CLoudnessEBUR128::CreateInstance(meter, c.rate, 2, 10ull * c.rate, 4096), kDspOk);
        EXPECT_EQ(meter->MomentaryStage().GetGatingWindowSize(), c.momentaryWindow);
        EXPECT_EQ(meter->MomentaryStage().GetGatingHopSize(), c.momentaryHop);
        EXPECT_EQ(meter->ShortTermStage().GetGatingWindowSize(), c.shortTermWindow);
        EXPECT_EQ(meter->ShortTermStage().GetGatingHopSize(), c.shortTermHop);
        // Blocks of 10 s: (length - window) / hop + 1.
        EXPECT_EQ(meter->MomentaryStage().GetCapacity(), (10 * c.rate - c.momentaryWindow) / c.momentaryHop + 1);
        EXPECT_EQ(meter->ShortTermStage().GetCapacity(), (10 * c.rate - c.shortTermWindow) / c.shortTermHop + 1);
        CLoudnessEBUR128::DestroyInstance(meter);
    }
}

// ---- EBU Tech 3341 and 3342 at both rates

class LoudnessAtRate : public ::testing::TestWithParam<int> {
protected:
    int rate() const { return GetParam(); }
};

struct IntegratedCase {
    std::string name;
    std::vector<Segment> segments;
    float expected;
};

TEST_P(LoudnessAtRate, Tech3341IntegratedLoudness)
{
    // A steady level reads the same after a few seconds as after the 20 s of
    // the reference files; cases 3 to 5, whose gating depends on the
    // segments, keep the reference lengths.
    constexpr double kSteady = 5.0;
    const std::vector<IntegratedCase> cases = {
        {"case 1: -23 dBFS", {{kSteady, {-23, -23}}}, -23.f},
        {"case 2: -33 dBFS", {{kSteady, {-33, -33}}}, -33.f},
        {"-20 dBFS", {{kSteady, {-20, -20}}}, -20.f},
        {"-26 dBFS", {{kSteady, {-26, -26}}}, -26.f},
        {"case 3", {{10, {-36, -36}}, {60, {-23, -23}}, {10, {-36, -36}}}, -23.f},
        {"case 4",
         {{10, {-72, -72}}, {10, {-36, -36}}, {60, {-23, -23}}, {10, {-36, -36}}, {10, {-72, -72}}},
         -23.f},
        {"case 5", {{20, {-26, -26}}, {20.1, {-20, -20}}, {20, {-26, -26}}}, -23.f},
        // Five channels L, R, C, Ls, Rs weighted by position.
        {"case 6: 5.0", {{kSteady, {-28, -28, -24, -30, -30}}}, -23.f},
        // The same sine in one channel only is 3 dB less energy.
        {"one channel of two", {{kSteady, {-23, kSilence}}}, -26.01f},
        // Mono is one channel of weight 1 (no dual-mono weighting).
        {"mono", {{kSteady, {-23}}}, -26.01f},
    };
    for (const IntegratedCase& c : cases) {
        const Planar p = orvane::test::metering::steppedSine(rate(), 1000.0, c.segments);
        const MeterPtr meter = measure(p);
        ASSERT_TRUE(meter) << c.name;
        EXPECT_NEAR(meter->GetProgrammeLoudness(), c.expected, 0.1f) << c.name;
    }
}

TEST_P(LoudnessAtRate, SteadySineReadsTheSameEverywhere)
{
    const Planar p = orvane::test::metering::sine(rate(), 2, 1000.0, -23.0, 20.0);
    const MeterPtr meter = measure(p);
    for (float value : {meter->GetMomentaryLoudness(), meter->GetShortTermLoudness(),
                        meter->GetMaximumMomentaryLoudness(), meter->GetMaximumShortTermLoudness(),
                        meter->GetProgrammeLoudness()}) {
        EXPECT_NEAR(value, -23.f, 0.1f);
    }
    // A constant level has no range: every selected block is the same.
    float low = 0.f, high = 0.f;
    EXPECT_NEAR(meter->GetLoudnessRange(low, high), 0.f, 0.05f);
    EXPECT_NEAR(low, -23.f, 0.1f);
    EXPECT_FLOAT_EQ(meter->GetLoudnessRange(), high - low);
}

TEST_P(LoudnessAtRate, Tech3342LoudnessRange)
{
    struct Case {
        std::vector<std::pair<double, double>> steps;
        float range;
    };
    const Case cases[] = {
        {{{20, -20}, {20, -30}}, 10.f},
        {{{20, -20}, {20, -15}}, 5.f},
        {{{20, -40}, {20, -20}}, 20.f},
        {{{20, -50}, {20, -35}, {20, -20}, {20, -35}, {20, -50}}, 15.f},
    };
    for (const Case& c : cases) {
        const Planar p = orvane::test::metering::stereoSteps(rate(), c.steps);
        const MeterPtr meter = measure(p);
        EXPECT_NEAR(meter->GetLoudnessRange(), c.range, 1.f) << c.steps.size() << " steps to " << c.range;
    }
}

TEST_P(LoudnessAtRate, FullScaleSineAndSilence)
{
    // A full-scale 997 Hz sine in both channels is about 0 LUFS, in one about -3.
    const Planar both = orvane::test::metering::steppedSine(rate(), 997.0, {{5, {0, 0}}});
    EXPECT_NEAR(measure(both)->GetProgrammeLoudness(), 0.f, 0.1f);
    const Planar one = orvane::test::metering::steppedSine(rate(), 997.0, {{5, {0, kSilence}}});
    EXPECT_NEAR(measure(one)->GetProgrammeLoudness(), -3.01f, 0.1f);

    // Silence: undefined before the first 400 ms, then -120 (no block passes
    // the absolute gate).
    const Planar silence = orvane::test::metering::steppedSine(rate(), 1000.0, {{5, {kSilence, kSilence}}});
    const MeterPtr meter = makeMeter(silence);
    orvane::test::metering::feed(*meter, silence, 4096, 0, static_cast<size_t>(rate()) * 39 / 100);
    EXPECT_EQ(meter->GetProgrammeLoudness(), CLoudnessIf::kfUndefinedLUFS);
    EXPECT_EQ(meter->GetMaximumMomentaryLoudness(), CLoudnessIf::kfUndefinedLUFS);
    orvane::test::metering::feed(*meter, silence, 4096, static_cast<size_t>(rate()) * 39 / 100);
    EXPECT_EQ(meter->GetProgrammeLoudness(), CLoudnessIf::kfMinLUFS);
    float low = 0.f, high = 0.f;
    meter->GetLoudnessRange(low, high);
    // Silence lies far below the range's fallback gate of -90 LUFS.
    EXPECT_EQ(low, CLoudnessIf::kfUndefinedLUFS);
    EXPECT_EQ(high, CLoudnessIf::kfUndefinedLUFS);
}

INSTANTIATE_TEST_SUITE_P(Rates, LoudnessAtRate, ::testing::Values(44100, 48000));

// ---- lengths, gating details, pausing and resetting

TEST(LoudnessMeter, ShortLengthsLeaveResultsUndefined)
{
    // 1000 frames: no block can ever be stored.
    const Planar tiny = orvane::test::metering::sine(44100, 2, 1000.0, -20.0, 1000.0 / 44100.0);
    MeterPtr meter = measure(tiny);
    float low = 0.f, high = 0.f;
    EXPECT_EQ(meter->GetLoudnessRange(low, high), CLoudnessIf::kfUndefinedLUFS);
    for (float v : {meter->GetProgrammeLoudness(), meter->GetMaximumMomentaryLoudness(),
                    meter->GetMaximumShortTermLoudness(), low, high}) {
        EXPECT_EQ(v, CLoudnessIf::kfUndefinedLUFS);
    }
    // The windows still follow the signal.
    EXPECT_NEAR(meter->GetMomentaryLoudness(), -20.f, 1.f);

    // 2 s: a programme loudness but no short-term block, so no range.
    const Planar two = orvane::test::metering::sine(44100, 2, 1000.0, -20.0, 2.0);
    meter = measure(two);
    EXPECT_NEAR(meter->GetProgrammeLoudness(), -20.f, 0.1f);
    EXPECT_EQ(meter->GetLoudnessRange(), CLoudnessIf::kfUndefinedLUFS);

    // Exactly 3 s: one short-term block, so low = high.
    const Planar three = orvane::test::metering::sine(48000, 2, 1000.0, -20.0, 3.0);
    meter = measure(three);
    EXPECT_EQ(ebu(meter).ShortTermStage().GetCurrentGatingBlock(), 1);
    EXPECT_EQ(meter->GetLoudnessRange(low, high), 0.f);
    EXPECT_EQ(low, high);
}

TEST(LoudnessMeter, TheAnnouncedLengthCapsTheMeasurement)
{
    // Announced 10 s of a -30 dBFS sine, then given 10 s more at -20: the
    // programme loudness covers the first 10 s; the windows stay live.
    const Planar p = orvane::test::metering::stereoSteps(48000, {{10, -30}, {10, -20}});
    MeterPtr meter;
    ASSERT_EQ(dspCreateInstance(meter, 48000, 2, 480000, 4096), kDspOk);
    orvane::test::metering::feed(*meter, p);
    EXPECT_NEAR(meter->GetProgrammeLoudness(), -30.f, 0.1f);
    EXPECT_NEAR(meter->GetMaximumMomentaryLoudness(), -30.f, 0.1f);
    EXPECT_NEAR(meter->GetMomentaryLoudness(), -20.f, 0.1f);
    EXPECT_NEAR(meter->GetShortTermLoudness(), -20.f, 0.1f);
    const auto& m = ebu(meter).MomentaryStage();
    EXPECT_EQ(m.GetCurrentGatingBlock(), m.GetCapacity());
    EXPECT_EQ(m.GetCapacity(), (480000 - 19200) / 4800 + 1);
}

TEST(LoudnessMeter, CallsLongerThanTheBlockSizeAreSplit)
{
    // A meter created for blocks of 512 frames given the whole track in one
    // call measures what it measures in blocks of 512.
    const Planar p = orvane::test::metering::musicLike(44100, 8.0);
    MeterPtr whole = makeMeter(p, 512);
    const auto ptrs = p.pointers();
    ASSERT_EQ(whole->Process(ptrs.data(), static_cast<int>(p.frames())), kDspOk);
    MeterPtr blocks = makeMeter(p, 512);
    orvane::test::metering::feed(*blocks, p, 512);
    EXPECT_NEAR(whole->GetProgrammeLoudness(), blocks->GetProgrammeLoudness(), 1e-4f);
    EXPECT_NEAR(whole->GetLoudnessRange(), blocks->GetLoudnessRange(), 1e-4f);
    EXPECT_NEAR(whole->GetShortTermLoudness(), blocks->GetShortTermLoudness(), 1e-4f);
    EXPECT_EQ(ebu(whole).MomentaryStage().GetCurrentGatingBlock(),
              ebu(blocks).MomentaryStage().GetCurrentGatingBlock());
}

TEST(LoudnessMeter, RangeGateFollowsTheAbsoluteGatedMeanOnQuietMaterial)
{
    // Absolute-gated mean below -50 LUFS puts the range's gate below -70:
    // blocks between that gate and -70 LUFS are part of the range.
    const Planar p = orvane::test::metering::stereoSteps(48000, {{20, -55}, {20, -74}});
    const MeterPtr meter = measure(p);
    float low = 0.f, high = 0.f;
    meter->GetLoudnessRange(low, high);
    EXPECT_NEAR(low, -74.f, 0.2f);
    EXPECT_NEAR(high, -55.f, 0.2f);
}

TEST(LoudnessMeter, PauseKeepsQuietBlocksOutOfTheResults)
{
    // -20 dBFS, a quiet -40 dBFS passage, -20 dBFS again; paused from the
    // quiet passage until the windows hold only loud audio again.
    const Planar p = orvane::test::metering::stereoSteps(44100, {{10, -20}, {13, -40}, {10, -20}});
    const MeterPtr meter = makeMeter(p);
    const size_t tenSeconds = 441000;
    orvane::test::metering::feed(*meter, p, 4096, 0, tenSeconds);
    meter->Pause();
    // The quiet 13 s and the 3 s after it, while the windows refill.
    const size_t loudAgain = 26 * 44100;
    orvane::test::metering::feed(*meter, p, 4096, tenSeconds, loudAgain);
    meter->Start();
    orvane::test::metering::feed(*meter, p, 4096, loudAgain);
    EXPECT_NEAR(meter->GetProgrammeLoudness(), -20.f, 0.05f);
    EXPECT_NEAR(meter->GetLoudnessRange(), 0.f, 0.1f);
}

// A 48 kHz stereo meter announced for 15 s that has measured 5 s of a sine at
// -15 dB; `quiet` is 10 s of the same sine at -30 dB.
class LoudnessMeterReset : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(dspCreateInstance(meter, 48000, 2, 48000 * 15, 4096), kDspOk);
        orvane::test::metering::feed(*meter, orvane::test::metering::sine(48000, 2, 1000.0, -15.0, 5.0));
    }

    const Planar quiet = orvane::test::metering::sine(48000, 2, 1000.0, -30.0, 10.0);
    MeterPtr meter;
};

TEST_F(LoudnessMeterReset, ResetDropsTheBlocksAtTheNextProcess)
{
    meter->Reset();
    // Until the next Process the old result stands.
    EXPECT_NEAR(meter->GetProgrammeLoudness(), -15.f, 0.1f);
    orvane::test::metering::feed(*meter, quiet);
    // The first block after the reset is a whole window later.
    EXPECT_NEAR(meter->GetProgrammeLoudness(), -30.f, 0.1f);
    EXPECT_NEAR(meter->GetMaximumMomentaryLoudness(), -30.f, 0.1f);
    EXPECT_TRUE(meter->IsRunning());
}

TEST_F(LoudnessMeterReset, ResetInstanceEmptiesTheWindowsAndStartsMeasuring)
{
    meter->Pause();
    meter->ResetInstance();
    EXPECT_TRUE(meter->IsRunning());
    EXPECT_EQ(meter->GetMomentaryLoudness(), CLoudnessIf::kfUndefinedLUFS);
    EXPECT_EQ(meter->GetShortTermLoudness(), CLoudnessIf::kfUndefinedLUFS);
    orvane::test::metering::feed(*meter, quiet);
    EXPECT_NEAR(meter->GetProgrammeLoudness(), -30.f, 0.1f);
    EXPECT_NEAR(meter->GetMaximumShortTermLoudness(), -30.f, 0.1f);
    EXPECT_NEAR(meter->GetLoudnessRange(), 0.f, 0.1f);
}

TEST(LoudnessMeter, ChannelTypesWeighTheChannels)
{
    const Planar p = orvane::test::metering::sine(48000, 2, 1000.0, -23.0, 10.0);
    const CLoudnessIf::ChannelType_t leftOut[] = {CLoudnessIf::kChannelUnused, CLoudnessIf::kChannelNormal};
    const CLoudnessIf::ChannelType_t surround[] = {CLoudnessIf::kChannelSurround, CLoudnessIf::kChannelSurround};
    MeterPtr meter = makeMeter(p);
    meter->SetChannelConfig(leftOut);
    orvane::test::metering::feed(*meter, p);
    EXPECT_NEAR(meter->GetProgrammeLoudness(), -26.01f, 0.1f);
    EXPECT_NEAR(meter->GetShortTermLoudness(), -26.01f, 0.1f);
    meter = makeMeter(p);
    meter->SetChannelConfig(surround);
    orvane::test::metering::feed(*meter, p);
    EXPECT_NEAR(meter->GetProgrammeLoudness(), -21.5f, 0.1f);
}

TEST(LoudnessMeter, ProcessRefusesMissingChannels)
{
    const Planar p = orvane::test::metering::sine(48000, 2, 1000.0, -23.0, 1.0);
    MeterPtr meter = makeMeter(p);
    EXPECT_EQ(meter->Process(nullptr, 100), kDspErrInvalidArgument);
    const auto ptrs = p.pointers();
    EXPECT_EQ(meter->Process(ptrs.data(), -5), kDspErrInvalidArgument);
    EXPECT_EQ(meter->Process(ptrs.data(), 0), kDspOk);
    const float* oneMissing[] = {ptrs[0], nullptr};
    EXPECT_EQ(meter->Process(oneMissing, 100), kDspErrInvalidArgument);
}

// ---- ATSC A/85

using AtscPtr = DspInstance<CLoudnessATSCA85>;

AtscPtr makeAtsc(int rate, int channels)
{
    AtscPtr meter;
    EXPECT_EQ(dspCreateInstance(meter, rate, channels, 4096), kDspOk);
    return meter;
}

TEST(LoudnessAtscMeter, RefusesUnusableArguments)
{
    for (auto [rate, channels, block, code] : {std::tuple{0, 2, 4096, int(kDspErrInvalidArgument)},
                                               std::tuple{-1, 2, 4096, int(kDspErrInvalidArgument)},
                                               std::tuple{48000, -2, 4096, int(kDspErrInvalidArgument)},
                                               std::tuple{48000, 2, 0, int(kDspErrInvalidArgument)},
                                               std::tuple{48000, 65, 4096, int(kDspErrChannels)}}) {
        CLoudnessATSCA85* p = nullptr;
        EXPECT_EQ(CLoudnessATSCA85::CreateInstance(p, rate, channels, block), code);
        EXPECT_EQ(p, nullptr);
    }
}

TEST(LoudnessAtscMeter, MeasuresUngatedOnlyAfterStart)
{
    const Planar p = orvane::test::metering::stereoSteps(48000, {{10, -20}, {10, kSilence}});
    AtscPtr meter = makeAtsc(48000, 2);
    EXPECT_FALSE(meter->IsRunning());
    orvane::test::metering::feed(*meter, p);
    // Paused: nothing measured, but the window runs.
    EXPECT_EQ(meter->GetProgrammeLoudness(), CLoudnessIf::kfUndefinedLUFS);
    EXPECT_EQ(meter->GetMaximumShortTermLoudness(), CLoudnessIf::kfUndefinedLUFS);
    EXPECT_LT(meter->GetShortTermLoudness(), -150.f);

    meter->Start();
    orvane::test::metering::feed(*meter, p);
    // Ungated: the silent half counts, so half the energy of -20.
    EXPECT_NEAR(meter->GetProgrammeLoudness(), -23.01f, 0.05f);
    EXPECT_NEAR(meter->GetMaximumShortTermLoudness(), -20.f, 0.1f);
    float low = 0.f, high = 0.f;
    EXPECT_EQ(meter->GetLoudnessRange(low, high), CLoudnessIf::kfUndefinedLUFS);
    EXPECT_EQ(low, CLoudnessIf::kfUndefinedLUFS);
    EXPECT_EQ(meter->GetMomentaryLoudness(), CLoudnessIf::kfUndefinedLUFS);
    EXPECT_EQ(meter->GetMaximumMomentaryLoudness(), CLoudnessIf::kfUndefinedLUFS);

    // ResetInstance clears the measurement and the window but keeps the maximum.
    meter->ResetInstance();
    EXPECT_TRUE(meter->IsRunning());
    EXPECT_EQ(meter->GetProgrammeLoudness(), CLoudnessIf::kfUndefinedLUFS);
    EXPECT_EQ(meter->GetShortTermLoudness(), CLoudnessIf::kfUndefinedLUFS);
    EXPECT_NEAR(meter->GetMaximumShortTermLoudness(), -20.f, 0.1f);
    // Reset also drops the maximum.
    meter->Reset();
    EXPECT_EQ(meter->GetMaximumShortTermLoudness(), CLoudnessIf::kfUndefinedLUFS);
}

TEST(LoudnessAtscMeter, ChannelTypesWeighTheChannels)
{
    const Planar p = orvane::test::metering::sine(44100, 2, 1000.0, -23.0, 5.0);
    AtscPtr meter = makeAtsc(44100, 2);
    const CLoudnessIf::ChannelType_t rightOut[] = {CLoudnessIf::kChannelNormal, CLoudnessIf::kChannelUnused};
    meter->SetChannelConfig(rightOut);
    meter->Start();
    orvane::test::metering::feed(*meter, p);
    EXPECT_NEAR(meter->GetProgrammeLoudness(), -26.01f, 0.1f);
    EXPECT_NEAR(meter->GetShortTermLoudness(), -26.01f, 0.1f);
}

} // namespace
