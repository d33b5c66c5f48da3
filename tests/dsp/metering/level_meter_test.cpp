/*
 * Tests of the metering factory and its meters, each test building instances through
 * CreateInstance for one or more of the types 0 to 8. Audio from the shared signal helpers goes
 * through Process, and the readings are checked against attack and release times, known peak and
 * RMS values, maxima, reset behaviour, calibration scales and weighting-filter coefficients.
 * makeMeter and makeLinearMeter build instances, run pushes one whole interleaved buffer through
 * Process, and impl downcasts to CMetering to read coefficients, scale and meter type directly.
 * Each test builds fresh meters, so no state passes between tests except the calibration length of
 * the PPM types, which the first calibration fixes.
 */
#include "dsp/metering/metering_if.h"

#include "dsp/base/dsp_allocator.h"
#include "dsp/base/dsp_instance.h"
#include "dsp/base/dsp_result.h"
#include "dsp/metering/leq_1770.h"
#include "dsp/metering/meter_signals.h"
#include "dsp/metering/metering.h"
#include "dsp/metering/ppm.h"
#include "support/allocation_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <ostream>
#include <vector>

namespace {

using orvane::test::metering::firstCrossing;

// The rate that ms() converts at; tests that build meters at other rates work in frames, not
// through ms().
constexpr int kRate = 44100;

using MeterPtr = DspInstance<CMeteringIf>;

// A failed creation is only recorded by EXPECT_EQ, and the pointer is returned as it is, so
// callers must check it for null before using it.
MeterPtr makeMeter(int type, int channels = 1, int rate = kRate)
{
    MeterPtr m;
    const int result = dspCreateInstance(m, rate, channels, static_cast<CMeteringIf::MeterTypes_t>(type));
    EXPECT_EQ(result, kDspOk) << "type " << type;
    return m;
}

// A linear meter without noise, so that silence is exact.
MeterPtr makeLinearMeter(int type, int channels = 1, int rate = kRate)
{
    // The settings are applied only when creation worked, so a failed type surfaces as a null
    // pointer in the caller rather than a crash here.
    MeterPtr m = makeMeter(type, channels, rate);
    if (m) {
        m->SetAddDenormalNoise(false);
        m->SetOutputInDB(false);
    }
    return m;
}

// The frame count is the sample count divided by channels, so x must be interleaved; the output
// has the same length as the input.
std::vector<float> run(CMeteringIf& meter, std::vector<float> x, int channels = 1)
{
    std::vector<float> y(x.size());
    meter.Process(x.data(), y.data(), static_cast<int>(x.size()) / channels);
    return y;
}

// Every instance the factory returns is taken to be a CMetering, including both adapters; the
// factory test reads GetMeterType through this cast for all nine types.
dspMetering::CMetering& impl(CMeteringIf& m)
{
    return static_cast<dspMetering::CMetering&>(m);
}

// Rounds to the nearest frame at kRate: 10 ms gives 441 frames, 300 ms gives 13230 and 1500 ms
// gives 66150.
size_t ms(double milliseconds)
{
    return static_cast<size_t>(milliseconds * kRate / 1000.0 + 0.5);
}

// ---------------------------------------------------------------- factory

TEST(MeteringFactory, BuildsEveryTypeAndRefusesBadArguments)
{
    // Types 0 to 8 are all built in stereo, and each starts with denormal noise and decibel output
    // switched on.
    for (int type = 0; type <= 8; ++type) {
        MeterPtr m = makeMeter(type, 2);
        ASSERT_NE(m, nullptr) << type;
        // Both adapters build their meter part as type 7.
        const int expected = type == 8 ? 7 : type;
        EXPECT_EQ(impl(*m).GetMeterType(), expected);
        EXPECT_TRUE(m->GetAddDenormalNoise());
        EXPECT_TRUE(m->GetOutputInDB());
    }
    // Types outside 0 to 8 give an invalid argument, rates of 0 or below a sample-rate error, and
    // channel counts of 0 or below a channel error.
    const struct {
        int rate;
        int channels;
        int type;
        int expected;
    } refused[] = {
        {kRate, 2, 9, kDspErrInvalidArgument},  {kRate, 2, -1, kDspErrInvalidArgument},
        {0, 2, 0, kDspErrSampleRate},           {-44100, 2, 0, kDspErrSampleRate},
        {kRate, 0, 0, kDspErrChannels},         {kRate, -2, 6, kDspErrChannels},
    };
    for (const auto& c : refused) {
        // Any earlier value is replaced by null.
        static char sentinel;
        // The address of a local static makes a non-null pointer, so the check below shows that a
        // refused creation writes null into it.
        CMeteringIf* p = reinterpret_cast<CMeteringIf*>(&sentinel);
        EXPECT_EQ(CMeteringIf::CreateInstance(p, c.rate, c.channels, static_cast<CMeteringIf::MeterTypes_t>(c.type)),
                  c.expected);
        EXPECT_EQ(p, nullptr);
    }
    CMeteringIf* none = nullptr;
    // Destroying a null pointer is refused; destroying a live instance succeeds and sets the
    // caller's pointer to null.
    EXPECT_EQ(CMeteringIf::DestroyInstance(none), kDspErrInvalidArgument);
    CMeteringIf* one = nullptr;
    ASSERT_EQ(CMeteringIf::CreateInstance(one, kRate, 1, CMeteringIf::kMeterPPM), kDspOk);
    EXPECT_EQ(CMeteringIf::DestroyInstance(one), kDspOk);
    EXPECT_EQ(one, nullptr);
}

TEST(MeteringFactory, ReportsItsVersion)
{
    // A selector other than the four named parts (17 here) returns the same value as the major
    // part.
    EXPECT_EQ(CMeteringIf::GetVersion(kDspVersionMajor), 2);
    EXPECT_EQ(CMeteringIf::GetVersion(kDspVersionMinor), 1);
    EXPECT_EQ(CMeteringIf::GetVersion(kDspVersionPatch), 4);
    EXPECT_EQ(CMeteringIf::GetVersion(kDspVersionBuild), 580);
    EXPECT_EQ(CMeteringIf::GetVersion(17), 2);
    EXPECT_STREQ(CMeteringIf::GetBuildDate(), "Mar 15 2014");
}

// ---------------------------------------------------------------- parameters

TEST(MeteringParams, SetParamValidatesAndKeepsTheOldValue)
{
    // The PPM starts with a 10 ms attack and a 1500 ms release.
    MeterPtr m = makeMeter(CMeteringIf::kMeterPPM);
    EXPECT_FLOAT_EQ(m->GetParam(CMeteringIf::kParamAttack), 10.f);
    EXPECT_FLOAT_EQ(m->GetParam(CMeteringIf::kParamRelease), 1500.f);
    const float release = impl(*m).GetReleaseCoeff();
    // A negative release and parameter id 2 are both refused, and neither the stored value nor the
    // derived coefficient changes.
    EXPECT_EQ(m->SetParam(CMeteringIf::kParamRelease, -1.f), kDspErrInvalidArgument);
    EXPECT_EQ(m->SetParam(static_cast<CMeteringIf::Parameters_t>(2), 5.f), kDspErrInvalidArgument);
    EXPECT_FLOAT_EQ(m->GetParam(CMeteringIf::kParamRelease), 1500.f);
    EXPECT_EQ(impl(*m).GetReleaseCoeff(), release);

    // A 0.005 ms attack is far shorter than one frame, so the coefficient clamps to 1 and the
    // reading jumps straight to the input; a release of 0 clamps in the same way.
    EXPECT_EQ(m->SetParam(CMeteringIf::kParamAttack, 0.005f), kDspOk);
    EXPECT_EQ(impl(*m).GetAttackCoeff(), 1.0f);
    EXPECT_FLOAT_EQ(m->GetParam(CMeteringIf::kParamAttack), 0.005f);
    EXPECT_EQ(m->SetParam(CMeteringIf::kParamRelease, 0.f), kDspOk);
    EXPECT_EQ(impl(*m).GetReleaseCoeff(), 1.0f);
}

TEST(MeteringParams, PowerAndVuMetersNeverRelease)
{
    // For types 3 to 6 the release coefficient stays 0 whatever is set, although GetParam still
    // reports back the value that was stored.
    for (int type = 3; type <= 6; ++type) {
        MeterPtr m = makeMeter(type);
        EXPECT_EQ(impl(*m).GetReleaseCoeff(), 0.f) << type;
        ASSERT_EQ(m->SetParam(CMeteringIf::kParamRelease, 500.f), kDspOk);
        EXPECT_EQ(impl(*m).GetReleaseCoeff(), 0.f) << type;
        EXPECT_FLOAT_EQ(m->GetParam(CMeteringIf::kParamRelease), 500.f);
    }
}

TEST(MeteringParams, AnInstantAttackMakesTheRmsMeterFollowTheInput)
{
    // With an attack coefficient of 1 the RMS meter gives sqrt(x^2) = |x| for each sample, so
    // every reading equals the rectified input.
    MeterPtr m = makeLinearMeter(CMeteringIf::kMeterRMS);
    ASSERT_EQ(m->SetParam(CMeteringIf::kParamAttack, 0.005f), kDspOk);
    const std::vector<float> x = {0.5f, -0.25f, 0.f, 1.f, -0.75f};
    const std::vector<float> y = run(*m, x);
    for (size_t i = 0; i < x.size(); ++i) {
        EXPECT_FLOAT_EQ(y[i], std::fabs(x[i]));
    }
}

// ---------------------------------------------------------------- ballistics

// A tone burst through each meter type: the time from the burst's start until
// the reading reaches `attackLevel` of its steady value, and from the burst's
// end until it falls to `releaseLevel` of its last value under the burst.
struct BallisticsCase {
    const char* name;
    int type;
    // The alternating tone rectifies to a constant, so the peak types see a clean step rather than
    // a ripple.
    bool nyquistTone;     // the alternating tone (constant when rectified); else 1 kHz
    bool power;           // the reading is an RMS value: levels apply to its square
    // The time from the burst's start until the reading first reaches attackLevel times the steady
    // reading.
    double attackMs;
    double attackLevel;
    // The time from the burst's end until the reading first falls to releaseLevel times the steady
    // reading.
    double releaseMs;
    double releaseLevel;
    double burstMs;
    // Relative to the expected frame count; the check adds one frame of slack on top.
    double tolerance;     // relative
};

// Lets gtest print a case by its name and type in failure messages.
void PrintTo(const BallisticsCase& c, std::ostream* os)
{
    *os << c.name << " (type " << c.type << ")";
}

// A one-pole rises 1 - e^-2.2 (about 0.889) of the way in 2.2 time constants, so an attack time
// here is 2.2 time constants; kFall, e^-2.2 (about 0.111), is the matching fall.
const double kRise = 1.0 - std::exp(-2.2);   // the one-pole and PPM rise in the attack time
const double kFall = std::exp(-2.2);
// About 0.981 of the way; k24dB is 10^(-24/20), a 24 dB fall.
const double kPeakFallRise = 1.0 - std::exp(-3.951);
const double k24dB = 0.063095726;

// Types 1 and 2 must reach 0.981 in 5 and 10 ms and fall 24 dB in 2.4 and 2.8 s. The RMS and Leq
// types are judged on squared readings. Types 4, 7 and 8 are not in this table and are covered by
// the VU and true-peak tests below.
const BallisticsCase kBallistics[] = {
    {"PPM", 0, true, false, 10.0, kRise, 1500.0, kFall, 500.0, 0.02},
    {"PPMFall2400", 1, true, false, 5.0, kPeakFallRise, 2400.0, k24dB, 500.0, 0.02},
    {"PPMFall2800", 2, true, false, 10.0, kPeakFallRise, 2800.0, k24dB, 500.0, 0.02},
    {"RMS", 3, true, true, 300.0, kRise, 300.0, kFall, 4000.0, 0.01},
    {"LeqA", 5, false, true, 300.0, kRise, 300.0, kFall, 4000.0, 0.01},
    {"Leq1770", 6, false, true, 300.0, kRise, 300.0, kFall, 4000.0, 0.01},
};

class MeterBallistics : public ::testing::TestWithParam<BallisticsCase> {};

TEST_P(MeterBallistics, AttackAndReleaseTimesMatchTheParameters)
{
    const BallisticsCase& c = GetParam();
    MeterPtr m = makeLinearMeter(c.type);
    const size_t start = ms(50);
    const size_t end = start + ms(c.burstMs);
    // Leaves 1.5 release times of silence after the burst, so the release crossing falls inside
    // the buffer.
    const size_t total = end + ms(c.releaseMs * 1.5);
    const std::vector<float> x = c.nyquistTone ? orvane::test::metering::nyquistBurst(total, 1.0, start, end)
                                               : orvane::test::metering::toneBurst(total, 1, 1000.0 / kRate, 1.0, start, end);
    std::vector<float> y = run(*m, x);
    // Squaring turns RMS readings into power, the quantity whose one-pole rise and fall the levels
    // describe.
    if (c.power) {
        for (float& v : y) {
            v *= v;
        }
    }
    // The last reading under the burst serves as the settled value.
    const float steady = y[end - 1];
    ASSERT_GT(steady, 0.f);
    const long attack = firstCrossing(y, 1, start, static_cast<float>(c.attackLevel) * steady, true);
    ASSERT_GE(attack, 0);
    // For the PPM: ms(10) = 441 frames, allowed to be off by 441 x 0.02 + 1, about 9.8 frames.
    EXPECT_NEAR(static_cast<double>(attack - static_cast<long>(start)), static_cast<double>(ms(c.attackMs)),
                ms(c.attackMs) * c.tolerance + 1.0);
    // The release search starts at the burst's end and looks for the first reading below the
    // level.
    const long release = firstCrossing(y, 1, end, static_cast<float>(c.releaseLevel) * steady, false);
    ASSERT_GE(release, 0);
    EXPECT_NEAR(static_cast<double>(release - static_cast<long>(end)), static_cast<double>(ms(c.releaseMs)),
                ms(c.releaseMs) * c.tolerance + 1.0);
}

// The case names become the test suffixes, so a failure names its meter.
INSTANTIATE_TEST_SUITE_P(Types, MeterBallistics, ::testing::ValuesIn(kBallistics),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeterBallisticsVu, ReachesNinetyNinePercentInAboutThreeHundredMsWithASmallOvershoot)
{
    MeterPtr m = makeLinearMeter(CMeteringIf::kMeterVU);
    const size_t start = ms(50);
    const size_t end = start + ms(3000);
    // A 3 s burst settles the needle, and the 1 s of silence after it shows the return to zero.
    const std::vector<float> y = run(*m, orvane::test::metering::nyquistBurst(end + ms(1000), 1.0, start, end));
    const float steady = y[end - 1];
    EXPECT_NEAR(steady, 1.0f, 1e-3f);
    // 99 % must be reached in 300 ms, within 10 %: 13230 frames, plus or minus 1323.
    const long reach = firstCrossing(y, 1, start, 0.99f * steady, true);
    EXPECT_NEAR(static_cast<double>(reach - static_cast<long>(start)), static_cast<double>(ms(300)), ms(300) * 0.1);
    // The overshoot must lie strictly between 0.3 % and 2 % of the settled reading.
    const float overshoot = orvane::test::metering::channelMax(y, 1, 0, start, end) / steady - 1.f;
    EXPECT_GT(overshoot, 0.003f);
    EXPECT_LT(overshoot, 0.02f);
    // After the burst the reading falls to 0 and stays there (no negative readings).
    EXPECT_EQ(*std::min_element(y.begin(), y.end()), 0.f);
    EXPECT_LT(y.back(), 0.01f);
}

TEST(MeterBallisticsVu, AnyOtherIntegrationTimeUsesTheOnePoleForm)
{
    MeterPtr m = makeLinearMeter(CMeteringIf::kMeterVU);
    const size_t start = ms(50);
    const size_t end = start + ms(3000);
    const std::vector<float> x = orvane::test::metering::nyquistBurst(end, 1.0, start, end);
    // An attack of 299 ms instead of 300 takes the VU off its overshooting form.
    ASSERT_EQ(m->SetParam(CMeteringIf::kParamAttack, 299.f), kDspOk);
    std::vector<float> y = run(*m, x);
    // One-pole: no overshoot, 1 - e^-2.2 of the way in 299 ms.
    EXPECT_LE(orvane::test::metering::channelMax(y, 1, 0, start, end), 1.0f);
    const long rise = firstCrossing(y, 1, start, static_cast<float>(kRise), true);
    // The rise to 1 - e^-2.2 must land within 3 frames of ms(299).
    EXPECT_NEAR(static_cast<double>(rise - static_cast<long>(start)), static_cast<double>(ms(299)), 3.0);

    // Setting exactly 300 again brings back the overshoot; Reset(false) clears the state left by
    // the first run.
    ASSERT_EQ(m->SetParam(CMeteringIf::kParamAttack, 300.f), kDspOk);
    m->Reset(false);
    y = run(*m, x);
    EXPECT_GT(orvane::test::metering::channelMax(y, 1, 0, start, end), 1.003f);
}

TEST(MeterBallisticsTruePeak, AdaptersAttackInstantlyAndReleaseIn300Ms)
{
    for (int type : {CMeteringIf::kMeterTruePeakFast, CMeteringIf::kMeterTruePeak}) {
        MeterPtr m = makeLinearMeter(type);
        // Both adapters attack with a coefficient of 1 and default to a 300 ms release.
        EXPECT_EQ(impl(*m).GetAttackCoeff(), 1.f);
        EXPECT_FLOAT_EQ(m->GetParam(CMeteringIf::kParamRelease), 300.f);
        const size_t start = ms(50);
        const size_t end = start + ms(200);
        // A quarter-rate sine (0.25 cycles per sample) at phase pi/4 puts every sample at plus or
        // minus 0.707 and every crest between samples.
        const std::vector<float> x =
            orvane::test::metering::toneBurst(end + ms(500), 1, 0.25, 1.0, start, end, std::numbers::pi / 4.0);
        const std::vector<float> y = run(*m, x);
        const float steady = y[end - 1];
        // A steady reading above 0.86 shows that the meter reads well above the 0.707 the samples
        // alone reach.
        EXPECT_GT(steady, 0.86f) << type;
        // Instant attack: full reading within the meters' lag (12 frames at most).
        const long attack = firstCrossing(y, 1, start, 0.9f * steady, true);
        // The allowance is 14 frames: the meters' lag of at most 12 frames plus a little margin.
        EXPECT_LE(attack - static_cast<long>(start), 14) << type;
        // The abrupt end of the burst rings through the reconstruction for
        // a few frames (a real inter-sample overshoot); the release runs
        // from the highest reading there.
        const auto top = std::max_element(y.begin() + static_cast<long>(end), y.begin() + static_cast<long>(end) + 40);
        const size_t topAt = static_cast<size_t>(top - y.begin());
        // The release must reach e^-2.2 of that top value in 300 ms, within 1 %.
        const long release = firstCrossing(y, 1, topAt, static_cast<float>(kFall) * *top, false);
        EXPECT_NEAR(static_cast<double>(release - static_cast<long>(topAt)), static_cast<double>(ms(300)),
                    ms(300) * 0.01)
            << type;
    }
}

TEST(MeterKnownValues, TruePeakMeterReadsTheCrestsTheSamplePeakMeterMisses)
{
    // The 45-degree quarter-rate sine: samples at 0.707, crests at 1.0.
    const size_t frames = 8192;
    // Stereo, with both channels carrying the same sine across the whole buffer.
    const std::vector<float> x = orvane::test::metering::toneBurst(frames, 2, 0.25, 1.0, 0, frames, std::numbers::pi / 4.0);
    MeterPtr ppm = makeLinearMeter(CMeteringIf::kMeterPPM, 2);
    MeterPtr truePeak = makeLinearMeter(CMeteringIf::kMeterTruePeak, 2);
    run(*ppm, x, 2);
    run(*truePeak, x, 2);
    float ppmMax[2], tpMax[2];
    ASSERT_EQ(ppm->GetMax(CMeteringIf::kMaxOverall, ppmMax), kDspOk);
    ASSERT_EQ(truePeak->GetMax(CMeteringIf::kMaxOverall, tpMax), kDspOk);
    for (int c = 0; c < 2; ++c) {
        // The sample PPM sees only the 0.707 samples, while the true-peak meter must come within
        // about 4 % of the 1.0 crests.
        EXPECT_NEAR(ppmMax[c], 0.707f, 0.01f);
        EXPECT_GT(tpMax[c], 0.96f);
        EXPECT_LT(tpMax[c], 1.01f);
    }
}

// ---------------------------------------------------------------- type 0 as the splitters use it

TEST(MeterType0, InPlaceProcessingEqualsSeparateBuffers)
{
    // Two identical stereo PPMs: one writes to a separate buffer, the other overwrites its own
    // input.
    MeterPtr a = makeMeter(CMeteringIf::kMeterPPM, 2);
    MeterPtr b = makeMeter(CMeteringIf::kMeterPPM, 2);
    for (CMeteringIf* m : {a.get(), b.get()}) {
        m->Reset(true);
        m->SetAddDenormalNoise(true);
        m->SetOutputInDB(false);
    }
    // 0.013 cycles per sample at 0.8, from frame 100 to 3000; the loop below halves the right
    // channel so the two channels differ.
    std::vector<float> x = orvane::test::metering::toneBurst(4096, 2, 0.013, 0.8, 100, 3000);
    for (size_t i = 1; i < x.size(); i += 2) {
        x[i] *= 0.5f;
    }
    std::vector<float> separate(x.size());
    std::vector<float> inPlace = x;
    // Eight blocks of 512 frames, fed to both meters alike.
    for (int at = 0; at < 4096; at += 512) {
        a->Process(x.data() + 2 * at, separate.data() + 2 * at, 512);
        b->Process(inPlace.data() + 2 * at, inPlace.data() + 2 * at, 512);
    }
    // Equal bit for bit, so writing each output sample does not change an input sample that the
    // meter still has to read.
    EXPECT_EQ(separate, inPlace);
    // Per-sample linear readings, each channel its own.
    float overall[2];
    a->GetMax(CMeteringIf::kMaxOverall, overall);
    // The left channel peaks at 0.8 and the halved right channel at 0.4, each within its own
    // tolerance.
    EXPECT_NEAR(overall[0], 0.8f, 0.05f);
    EXPECT_NEAR(overall[1], 0.4f, 0.025f);
}

TEST(MeterType0, DenormalNoiseKeepsSilenceReadingsTinyAndLeavesRandAlone)
{
    // Seeding twice and comparing shows that creating a meter draws nothing from std::rand.
    std::srand(1234);
    const int expected = std::rand();
    std::srand(1234);
    MeterPtr m = makeMeter(CMeteringIf::kMeterPPM, 2);
    EXPECT_EQ(std::rand(), expected);
    m->SetOutputInDB(false);
    std::vector<float> silence(2 * 2048, 0.f);
    const std::vector<float> y = run(*m, silence, 2);
    // With the noise on, silence reads above 0, yet every reading stays below 1e-15 and is either
    // normal or exactly 0, never denormal.
    EXPECT_GT(*std::max_element(y.begin(), y.end()), 0.f);
    for (float v : y) {
        EXPECT_LT(std::fabs(v), 1e-15f);
        EXPECT_TRUE(std::isnormal(v) || v == 0.f);
    }
}

TEST(MeterRealTime, ProcessingAllocatesNothing)
{
    std::vector<float> x = orvane::test::metering::toneBurst(40000, 2, 0.02, 0.9, 0, 40000);
    std::vector<float> y(x.size());
    for (int type = 0; type <= 8; ++type) {
        MeterPtr m = makeMeter(type, 2);
        // Both the library allocator's byte count and the global allocation watch must stay
        // unchanged across every call below.
        const int64_t before = dspAllocator::getNumOfBytesAllocated();
        const orvane::test::AllocationWatch watch;
        m->Process(x.data(), y.data(), 512);
        // In place, and 40000 frames in one call, more than the adapters' internal block.
        m->Process(x.data(), x.data(), 40000);   // longer than the adapters' block
        m->ApplyFilterFunction(x.data(), y.data(), 512);
        float maxima[2];
        m->GetMax(CMeteringIf::kMaxOverall, maxima);
        m->Reset(true);
        // The counts are read before any EXPECT can fail, because a failure message would itself
        // allocate.
        const orvane::test::AllocationCounts counts = watch.counts();  // before a failure report allocates
        EXPECT_EQ(counts, orvane::test::AllocationCounts{}) << type;
        EXPECT_EQ(dspAllocator::getNumOfBytesAllocated(), before) << type;
    }
}

// ---------------------------------------------------------------- output, maxima, reset

TEST(MeterOutput, SilenceReadsExactlyZeroWithoutNoiseExceptTheAWeightedMeter)
{
    // Linear output with the noise off: silence must read exactly 0 on each type except the
    // A-weighted one.
    for (int type = 0; type <= 8; ++type) {
        MeterPtr m = makeLinearMeter(type, 2);
        const std::vector<float> y = run(*m, std::vector<float>(2 * 1000, 0.f), 2);
        if (type == CMeteringIf::kMeterLeqA) {
            // (|x| + 1e-17)^2 integrates towards 1e-34: readings up to 1e-17.
            EXPECT_GT(y.back(), 0.f);
            EXPECT_LE(*std::max_element(y.begin(), y.end()), 1.0001e-17f);
        } else {
            for (float v : y) {
                ASSERT_EQ(v, 0.f) << "type " << type;
            }
        }
    }
}

TEST(MeterOutput, DecibelReadingOfSilenceIsMinus340)
{
    // In decibels, silence reads -340 on each type. The A-weighted meter only needs to come within
    // 1 dB, because its reading is tiny but not zero.
    for (int type = 0; type <= 8; ++type) {
        MeterPtr m = makeMeter(type);
        m->SetAddDenormalNoise(false);
        const std::vector<float> y = run(*m, std::vector<float>(256, 0.f));
        if (type == CMeteringIf::kMeterLeqA) {
            EXPECT_NEAR(y.back(), -340.f, 1.0f);
        } else {
            EXPECT_NEAR(y.back(), -340.f, 0.01f) << type;
        }
    }
}

TEST(MeterOutput, MaximaInDecibelsAreConvertedOnce)
{
    // Before any input the overall maximum already reads -340 in decibel output.
    MeterPtr m = makeMeter(CMeteringIf::kMeterPPM);
    float before = 0.f;
    ASSERT_EQ(m->GetMax(CMeteringIf::kMaxOverall, &before), kDspOk);
    EXPECT_NEAR(before, -340.f, 0.01f);
    // A 0.5 burst over the whole 200 ms; the maxima must equal the largest dB output, not a second
    // conversion of it, near 20 log10 0.5, about -6.02.
    const std::vector<float> y = run(*m, orvane::test::metering::nyquistBurst(ms(200), 0.5, 0, ms(200)));
    float overall = 0.f, last = 0.f;
    ASSERT_EQ(m->GetMax(CMeteringIf::kMaxOverall, &overall), kDspOk);
    ASSERT_EQ(m->GetMax(CMeteringIf::kMaxLastBlock, &last), kDspOk);
    EXPECT_FLOAT_EQ(overall, *std::max_element(y.begin(), y.end()));
    EXPECT_FLOAT_EQ(last, overall);
    EXPECT_NEAR(overall, 20.f * std::log10(0.5f), 0.1f);
    // A null destination is refused.
    EXPECT_EQ(m->GetMax(CMeteringIf::kMaxOverall, nullptr), kDspErrInvalidArgument);
}

TEST(MeterReset, KeepStateRestartsOnlyTheOverallMaxima)
{
    for (bool keep : {true, false}) {
        MeterPtr m = makeLinearMeter(CMeteringIf::kMeterPPM);
        // A scale of 2 shows which kind of reset keeps it.
        impl(*m).SetScale(2.f);
        run(*m, orvane::test::metering::nyquistBurst(ms(100), 0.5, 0, ms(100)));
        float lastBefore = 0.f;
        m->GetMax(CMeteringIf::kMaxLastBlock, &lastBefore);
        ASSERT_EQ(m->Reset(keep), kDspOk);
        float overall = 0.f, last = 0.f;
        m->GetMax(CMeteringIf::kMaxOverall, &overall);
        m->GetMax(CMeteringIf::kMaxLastBlock, &last);
        // Both kinds of reset clear the overall maximum, while the last-block maximum survives
        // both.
        EXPECT_EQ(overall, dspMetering::CMetering::kNoMaximum);
        EXPECT_EQ(last, lastBefore);
        // Only a reset that keeps state keeps the scale; a full reset sets it back to 1.
        EXPECT_EQ(impl(*m).GetScale(), keep ? 2.f : 1.f);
        // The smoothing goes on from where it was, or from 0.
        const std::vector<float> y = run(*m, std::vector<float>(4, 0.f));
        if (keep) {
            // With kept state the first silent reading continues from the last level; a full reset
            // starts from 0.
            EXPECT_NEAR(y[0], lastBefore, 0.01f);
        } else {
            EXPECT_EQ(y[0], 0.f);
        }
    }
}

TEST(MeterReset, FilterStateOfTheWeightedMetersFollowsKeepState)
{
    // Each weighted type runs three ways: one reset keeping state, one reset fully, and one fresh
    // meter as the reference.
    for (int type : {CMeteringIf::kMeterVU, CMeteringIf::kMeterLeqA, CMeteringIf::kMeterLeq1770}) {
        MeterPtr kept = makeLinearMeter(type);
        MeterPtr cleared = makeLinearMeter(type);
        MeterPtr fresh = makeLinearMeter(type);
        const std::vector<float> tone = orvane::test::metering::toneBurst(ms(100), 1, 1000.0 / kRate, 1.0, 0, ms(100));
        run(*kept, tone);
        run(*cleared, tone);
        kept->Reset(true);
        cleared->Reset(false);
        const std::vector<float> probe(64, 0.f);
        // Filter memory kept through the reset still rings into silence.
        EXPECT_GT(run(*kept, probe)[0], 1e-3f) << type;
        // A full reset must match a never-used meter bit for bit.
        EXPECT_EQ(run(*cleared, probe), run(*fresh, probe)) << type;
    }
}

// ---------------------------------------------------------------- calibrated peak meters

TEST(MeterCalibration, SteadyFullScaleSineReadsOneOnTypes1And2)
{
    // Types 1 and 2, each at both rates.
    for (int type : {CMeteringIf::kMeterPPMFall2400, CMeteringIf::kMeterPPMFall2800}) {
        for (int rate : {44100, 48000}) {
            MeterPtr m = makeLinearMeter(type, 1, rate);
            const size_t frames = static_cast<size_t>(rate);
            const std::vector<float> x = orvane::test::metering::toneBurst(frames, 1, 1000.0 / rate, 1.0, 0, frames);
            const std::vector<float> y = run(*m, x);
            // Only the second half is checked, after the ballistics have settled on the 1 kHz
            // full-scale sine.
            EXPECT_NEAR(orvane::test::metering::channelMax(y, 1, 0, frames / 2, frames), 1.0f, 1e-4f) << type << " " << rate;
            // A full reset drops the calibration until the next SetParam.
            const float scale = impl(*m).GetScale();
            EXPECT_GT(scale, 1.f);
            m->Reset(false);
            EXPECT_EQ(impl(*m).GetScale(), 1.f);
            ASSERT_EQ(m->SetParam(CMeteringIf::kParamRelease, m->GetParam(CMeteringIf::kParamRelease)), kDspOk);
            EXPECT_EQ(impl(*m).GetScale(), scale);
        }
    }
}

TEST(MeterCalibration, TestLengthIsFixedByTheFirstCalibration)
{
    MeterPtr m = makeMeter(CMeteringIf::kMeterPPMFall2400, 1, 48000);
    // The length is fixed by the first calibration in the process, so a later rate does not change
    // it; either rate's x 250 is accepted because earlier tests may have built a 44.1 kHz or a 48
    // kHz instance first.
    const int length = dspMetering::CPPM::ScaleCorrectionLength(48000);
    EXPECT_EQ(dspMetering::CPPM::ScaleCorrectionLength(8000), length);
    EXPECT_TRUE(length == 44100 * 250 || length == 48000 * 250);
}

// ---------------------------------------------------------------- weighting filters

TEST(MeterWeighting, KWeightingUsesTheStandardTableAt48kAndComputesElsewhere)
{
    // Reaching the filter needs the concrete CLeq1770 behind the interface.
    auto filterOf = [](CMeteringIf& m) -> const dspMetering::CWeightingFilter& {
        return static_cast<dspMetering::CLeq1770&>(m).Filter();
    };
    MeterPtr m48 = makeMeter(CMeteringIf::kMeterLeq1770, 2, 48000);
    const auto& f48 = filterOf(*m48);
    // At exactly 48000 Hz the coefficients are the standard's table rounded to float, compared
    // exactly.
    EXPECT_EQ(f48.Numerator(0)[0], 1.5351249f);
    EXPECT_EQ(f48.Numerator(0)[1], -2.6916962f);
    EXPECT_EQ(f48.Numerator(0)[2], 1.1983929f);
    EXPECT_EQ(f48.NegFeedback(0)[0], 1.6906593f);
    EXPECT_EQ(f48.NegFeedback(0)[1], -0.73248076f);
    EXPECT_EQ(f48.Numerator(1)[0], 1.f);
    EXPECT_EQ(f48.Numerator(1)[1], -2.f);
    EXPECT_EQ(f48.NegFeedback(1)[0], 1.9900475f);
    EXPECT_EQ(f48.NegFeedback(1)[1], -0.99007225f);

    // One hertz off is enough to switch to computed coefficients, which differ from the table yet
    // stay within 1e-4 of it.
    MeterPtr m47 = makeMeter(CMeteringIf::kMeterLeq1770, 2, 47999);
    const auto& f47 = filterOf(*m47);
    EXPECT_NE(f47.Numerator(0)[0], f48.Numerator(0)[0]);
    for (int stage = 0; stage < 2; ++stage) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(f47.Numerator(stage)[i], f48.Numerator(stage)[i], 1e-4f);
        }
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(f47.NegFeedback(stage)[i], f48.NegFeedback(stage)[i], 1e-4f);
        }
    }

    MeterPtr m44 = makeMeter(CMeteringIf::kMeterLeq1770, 2, 44100);
    const auto& f44 = filterOf(*m44);
    // At 44100 Hz the computed coefficients must match these values to 1e-6.
    EXPECT_NEAR(f44.Numerator(0)[0], 1.5308412f, 1e-6f);
    EXPECT_NEAR(f44.Numerator(0)[1], -2.6509800f, 1e-6f);
    EXPECT_NEAR(f44.Numerator(0)[2], 1.1690791f, 1e-6f);
    EXPECT_NEAR(f44.NegFeedback(0)[0], 1.6636551f, 1e-6f);
    EXPECT_NEAR(f44.NegFeedback(0)[1], -0.7125954f, 1e-6f);
    EXPECT_NEAR(f44.NegFeedback(1)[0], 1.9891697f, 1e-6f);
    EXPECT_NEAR(f44.NegFeedback(1)[1], -0.9891990f, 1e-6f);
}

// Gain in dB of the standard's 48 kHz K-weighting biquads at f Hz.
double standardKWeightingDb(double f)
{
    // Evaluates each biquad on the unit circle at z^-1 = e^(-j 2 pi f / 48000).
    const std::complex<double> z = std::polar(1.0, -2.0 * std::numbers::pi * f / 48000.0);
    const std::complex<double> z2 = z * z;
    const std::complex<double> shelf =
        (1.53512485958697 - 2.69169618940638 * z + 1.19839281085285 * z2) /
        (1.0 - 1.69065929318241 * z + 0.73248077421585 * z2);
    const std::complex<double> highPass = (1.0 - 2.0 * z + z2) / (1.0 - 1.99004745483398 * z + 0.99007225036621 * z2);
    // The gain of both stages in series, converted to decibels.
    return 20.0 * std::log10(std::abs(shelf * highPass));
}

// Gain in dB that ApplyFilterFunction gives a sine of f Hz at `rate`.
double measuredGainDb(int rate, double f)
{
    MeterPtr m = makeMeter(CMeteringIf::kMeterLeq1770, 1, rate);
    const size_t frames = static_cast<size_t>(rate);   // 1 s; the filter settles in far less
    // Amplitude 0.5 keeps the treble boost of about 4 dB below full scale.
    std::vector<float> x = orvane::test::metering::toneBurst(frames, 1, f / rate, 0.5, 0, frames);
    std::vector<float> y(frames);
    m->ApplyFilterFunction(x.data(), y.data(), static_cast<int>(frames));
    double sum = 0.0;
    // RMS over the settled second half; times sqrt 2 gives the peak amplitude, and dividing by 0.5
    // gives the gain.
    const size_t from = frames / 2;
    for (size_t i = from; i < frames; ++i) {
        sum += static_cast<double>(y[i]) * y[i];
    }
    const double rms = std::sqrt(sum / static_cast<double>(frames - from));
    return 20.0 * std::log10(rms * std::sqrt(2.0) / 0.5);
}

TEST(MeterWeighting, KWeightingResponseFollowsTheStandardCurve)
{
    // Within 0.02 dB at 48 kHz, where the table is used, and within 0.1 dB at 44.1 kHz, where the
    // coefficients are computed.
    for (double f : {30.0, 60.0, 100.0, 500.0, 997.0, 2000.0, 4000.0, 8000.0}) {
        const double expected = standardKWeightingDb(f);
        EXPECT_NEAR(measuredGainDb(48000, f), expected, 0.02) << f;
        EXPECT_NEAR(measuredGainDb(44100, f), expected, 0.1) << f;
    }
    // The familiar points: +0.69 dB at 997 Hz, about +4 dB in the treble, a
    // steep cut below 100 Hz.
    EXPECT_NEAR(standardKWeightingDb(997.0), 0.69, 0.02);
    EXPECT_NEAR(standardKWeightingDb(10000.0), 4.0, 0.2);
    EXPECT_LT(standardKWeightingDb(30.0), -3.0);
}

TEST(MeterWeighting, AWeightingApproximationPeaksNearItsBandAndCutsLowFrequencies)
{
    // This uses the settled peak rather than the RMS; it measures the same gain for a pure sine.
    auto gainDb = [](double f) {
        MeterPtr m = makeLinearMeter(CMeteringIf::kMeterLeqA);
        const size_t frames = kRate;
        std::vector<float> x = orvane::test::metering::toneBurst(frames, 1, f / kRate, 0.5, 0, frames);
        std::vector<float> y(frames);
        m->ApplyFilterFunction(x.data(), y.data(), static_cast<int>(frames));
        float peak = 0.f;
        for (size_t i = frames / 2; i < frames; ++i) {
            peak = std::max(peak, std::fabs(y[i]));
        }
        return 20.0 * std::log10(peak / 0.5);
    };
    const double at1k = gainDb(1000.0);
    const double at2700 = gainDb(2700.0);
    EXPECT_GT(at2700, at1k);
    // Near 2700 Hz the gain must come within 0.5 dB of 20 log10 1.1614486, about +1.3 dB.
    EXPECT_NEAR(at2700, 20.0 * std::log10(1.1614486), 0.5);
    // 50 Hz must be at least 20 dB below 1 kHz, and 15 kHz at least 6 dB below 2700 Hz.
    EXPECT_LT(gainDb(50.0), at1k - 20.0);
    EXPECT_LT(gainDb(15000.0), at2700 - 6.0);
}

// ---------------------------------------------------------------- long calls of the true-peak types

class MeterLongCall : public ::testing::TestWithParam<int> {};

TEST_P(MeterLongCall, OneCallOf100000FramesEqualsBlocksOf32768)
{
    const int type = GetParam();
    const int frames = 100000;
    std::vector<float> x(2 * static_cast<size_t>(frames));
    for (size_t i = 0; i < x.size() / 2; ++i) {
        const double t = static_cast<double>(i);
        // The left channel is a 0.31 rad/sample sine under a slow swell that reaches 0.9; the
        // right channel is a steady 0.6 sine at 1.4 rad/sample.
        x[2 * i] = static_cast<float>(0.9 * std::sin(0.31 * t) * std::sin(0.0007 * t));
        x[2 * i + 1] = static_cast<float>(0.6 * std::sin(1.4 * t + 0.5));
    }
    MeterPtr whole = makeMeter(type, 2);
    MeterPtr blocks = makeMeter(type, 2);
    for (CMeteringIf* m : {whole.get(), blocks.get()}) {
        m->SetOutputInDB(false);
    }
    std::vector<float> yWhole(x.size()), yBlocks(x.size());
    whole->Process(x.data(), yWhole.data(), frames);
    // Three full blocks of 32768 frames, then a last one of 1696.
    for (int at = 0; at < frames; at += 32768) {
        const int n = std::min(32768, frames - at);
        blocks->Process(x.data() + 2 * at, yBlocks.data() + 2 * at, n);
    }
    // One long call and the split calls must agree bit for bit, in both the readings and the
    // overall maxima.
    EXPECT_EQ(yWhole, yBlocks);
    float maxWhole[2], maxBlocks[2];
    whole->GetMax(CMeteringIf::kMaxOverall, maxWhole);
    blocks->GetMax(CMeteringIf::kMaxOverall, maxBlocks);
    EXPECT_EQ(maxWhole[0], maxBlocks[0]);
    EXPECT_EQ(maxWhole[1], maxBlocks[1]);
    // The left maximum must pass 0.85, showing that the swell's crests were actually read.
    EXPECT_GT(maxWhole[0], 0.85f);
}

INSTANTIATE_TEST_SUITE_P(TruePeakTypes, MeterLongCall,
                         ::testing::Values(CMeteringIf::kMeterTruePeakFast, CMeteringIf::kMeterTruePeak));

} // namespace
