// The delay engine with its oscillator standing still: impulse responses and
// sine gains against the loop's transfer function, fractional delays, the
// exact identity at wetness 0, the bypass, the noise pattern, the refusals
// and taps kept inside the lines.
#include "dsp/base/dsp_instance.h"
#include "dsp/effects/common/denormal_noise.h"
#include "dsp/effects/delay/delay_if.h"
#include "feedback_loop_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>

namespace {

using loop_oracle::StereoSignal;

// 32768 Hz and power-of-two delays keep m x r + 1 exact.
constexpr float kDelayTestRate = 32768.f;

// One row of settings, passed by makeDelay to parameters 2 to 8 in field order.
struct DelaySetting {
    float meanDelay;
    float feedback;
    float dry;
    float wet;
    float lowPass;
    float cross;
    float wetness;
};

// Creates a stereo delay at 32768 Hz; maxDelay is the requested line length in seconds. The final
// 0 bounds the modulation range, and as the refusal test shows, any nonzero range is then refused.
// Denormal noise is off so outputs compare exactly with the noiseless loop.
DspInstance<CDelayIf> makeDelay(const DelaySetting& s, float maxDelay = 1.f)
{
    DspInstance<CDelayIf> delay;
    EXPECT_EQ(dspCreateInstance(delay, kDelayTestRate, 2, maxDelay, 0.f), 0);
    delay->SetLfoType(kFxLfoSine); // stands still: the modulation range is 0
    delay->SetAddDenormalNoise(false);
    // Indexed by parameter number: parameters 0 and 1 are fixed at 0 and 1, and the rest follow
    // DelaySetting.
    const float values[] = {0.f, 1.f, s.meanDelay, s.feedback, s.dry, s.wet, s.lowPass, s.cross, s.wetness};
    for (int p = 0; p < CDelayIf::kNumOfParameters; ++p) {
        EXPECT_EQ(delay->SetParam(CDelayIf::DelParameter_t(p), values[p]), 0) << p;
    }
    return delay;
}

loop_oracle::Loop delayLoop(const DelaySetting& s)
{
    // The loop delay is the mean delay in samples plus one: 0.00390625 s gives 128 + 1 = 129.
    return {int(s.meanDelay * kDelayTestRate) + 1, s.feedback, s.lowPass, s.dry, s.wet, s.wetness, s.cross};
}

const DelaySetting kDelayCases[] = {
    {0.00390625f, 0.f, 0.f, 1.f, 0.f, 0.3f, 1.f},         // plain echo, cross-fed 0.7 / 0.3
    {0.00390625f, 0.6f, 0.70710677f, 0.70710677f, 0.2f, 0.3f, 1.f},
    {0.001953125f, 0.9f, 0.5f, 1.f, 0.7f, 0.f, 0.6f},
    {0.0078125f, 0.5f, 1.f, 0.25f, 0.f, 1.f, 0.8f},       // full cross feedback
};

TEST(DelayEngine, ImpulseResponseMatchesTheLoop)
{
    for (const DelaySetting& s : kDelayCases) {
        auto delay = makeDelay(s);
        loop_oracle::expectImpulseMatches(*delay, delayLoop(s), 4000, 300);
    }
}

TEST(DelayEngine, SineGainsMatchTheLoop)
{
    for (const DelaySetting& s : kDelayCases) {
        loop_oracle::expectSineGainsMatch([&s] { return makeDelay(s); }, delayLoop(s), {37, 300, 1111}, 16384, 8192);
    }
}

TEST(DelayEngine, FractionalDelayInterpolatesLinearly)
{
    // 128.25 samples of mean delay: the echo lands 0.75 at 129 and 0.25 at 130.
    auto delay = makeDelay({128.25f / kDelayTestRate, 0.f, 0.f, 1.f, 0.f, 0.f, 1.f});
    StereoSignal in{std::vector<float>(400, 0.f), std::vector<float>(400, 0.f)};
    // The impulse at sample 10 moves the two landing points to 139 and 140. Every other sample
    // must stay within 1e-6 of 0.
    in.left[10] = 1.f;
    const StereoSignal out = loop_oracle::runStereo(*delay, in);
    for (int n = 0; n < 400; ++n) {
        const float expected = n == 139 ? 0.75f : n == 140 ? 0.25f : 0.f;
        EXPECT_NEAR(out.left[std::size_t(n)], expected, 1e-6) << n;
    }
}

// Deterministic uniform noise in [-1, 1), drawn left then right for each frame.
StereoSignal delayNoiseSignal(int length, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.f, 1.f);
    StereoSignal s{std::vector<float>(std::size_t(length)), std::vector<float>(std::size_t(length))};
    for (std::size_t n = 0; n < s.left.size(); ++n) {
        s.left[n] = dist(rng);
        s.right[n] = dist(rng);
    }
    return s;
}

TEST(DelayEngine, WetnessZeroIsAnExactIdentity)
{
    // Wetness 0 must still return the input exactly, despite strong feedback and with denormal
    // noise switched back on.
    auto delay = makeDelay({0.01f, 0.8f, 0.3f, 0.9f, 0.4f, 0.6f, 0.f});
    delay->SetAddDenormalNoise(true);
    const StereoSignal in = delayNoiseSignal(5000, 3);
    const StereoSignal out = loop_oracle::runStereo(*delay, in);
    EXPECT_EQ(out.left, in.left);
    EXPECT_EQ(out.right, in.right);
}

TEST(DelayEngine, BypassPassesTheInputAndTheEchoesOfThatTimeFollow)
{
    auto delay = makeDelay({0.015625f, 0.f, 0.f, 1.f, 0.f, 0.f, 1.f}); // 512 + 1 samples
    delay->SetBypass(true);
    const StereoSignal in = delayNoiseSignal(300, 4);
    // The output is prefilled with 9 so that any sample the bypass leaves unwritten shows up.
    StereoSignal out{std::vector<float>(300, 9.f), std::vector<float>(300, 9.f)};
    // Process takes non-const planes; the input planes are only read.
    float* inPlanes[2] = {const_cast<float*>(in.left.data()), const_cast<float*>(in.right.data())};
    float* outPlanes[2] = {out.left.data(), out.right.data()};
    delay->Process(inPlanes, outPlanes, 300);
    EXPECT_EQ(out.left, in.left);
    EXPECT_EQ(out.right, in.right);

    delay->SetBypass(false);
    StereoSignal silence{std::vector<float>(600, 0.f), std::vector<float>(600, 0.f)};
    // Bypassed input still enters the line: 0.015625 s is 512 samples, plus one gives 513.
    const StereoSignal echo = loop_oracle::runStereo(*delay, silence);
    // Input sample k comes back at k + 513, i.e. at 213 + k of the silent block.
    for (int k = 0; k < 300; ++k) {
        ASSERT_EQ(echo.left[std::size_t(213 + k)], in.left[std::size_t(k)]) << k;
    }
}

TEST(DelayEngine, NoiseOnSilenceGivesTheTableFromEachBlockStart)
{
    // Reseeding to 77 before creation and before FillNoiseTable lets the test rebuild the engine's
    // noise table from the same seed.
    std::srand(77);
    DspInstance<CDelayIf> delay;
    ASSERT_EQ(dspCreateInstance(delay, 44100.f, 2, 1.f, 0.f), 0);
    std::srand(77);
    float table[fxpack::kNoiseTableLength];
    fxpack::FillNoiseTable(table, fxpack::kNoiseTableLength, 1e-20f);
    // Dry 1, wet 0 and no feedback leave only the added noise on silence, on both channels.
    delay->SetParam(CDelayIf::kDry, 1.f);
    delay->SetParam(CDelayIf::kWet, 0.f);
    delay->SetParam(CDelayIf::kFeedback, 0.f);
    for (int block = 0; block < 2; ++block) {
        StereoSignal silence{std::vector<float>(700, 0.f), std::vector<float>(700, 0.f)};
        // In 700-sample blocks the pattern restarts at index 0 in each block and wraps every 512
        // samples within it.
        const StereoSignal out = loop_oracle::runStereo(*delay, silence, 700);
        for (int i = 0; i < 700; ++i) {
            ASSERT_EQ(out.left[std::size_t(i)], table[i % 512]) << i;
            ASSERT_EQ(out.right[std::size_t(i)], table[i % 512]) << i;
        }
    }
}

TEST(DelayEngine, RefusesValuesOutsideItsLimits)
{
    DspInstance<CDelayIf> none;
    EXPECT_EQ(dspCreateInstance(none, 44100.f, 0, 1.f, 0.f), CDelayIf::kBadArgument);
    EXPECT_EQ(none, nullptr);
    CDelayIf* null = nullptr;
    EXPECT_EQ(CDelayIf::DestroyInstance(null), CDelayIf::kBadArgument);

    DspInstance<CDelayIf> delay;
    ASSERT_EQ(dspCreateInstance(delay, 44100.f, 2, 0.f, 0.f), 0); // 12 s asked: 2^20 samples
    // This engine was created with a modulation bound of 0, so a range of 0.1 is refused.
    EXPECT_EQ(delay->SetParam(CDelayIf::kModulationRange, 0.1f), CDelayIf::kBadArgument);
    // Feedback must stay below 1: 1 is refused and 0.9999 is accepted.
    EXPECT_EQ(delay->SetParam(CDelayIf::kFeedback, 1.f), CDelayIf::kBadArgument);
    EXPECT_EQ(delay->SetParam(CDelayIf::kFeedback, 0.9999f), 0);
    // The 2^20-sample line lasts 1048576 / 44100 ≈ 23.7772 s, so 23.777 fits and 23.78 does not.
    // NaN is refused and the last accepted value remains.
    EXPECT_EQ(delay->SetParam(CDelayIf::kMeanDelay, 23.777f), 0);
    EXPECT_EQ(delay->SetParam(CDelayIf::kMeanDelay, 23.78f), CDelayIf::kBadArgument);
    EXPECT_EQ(delay->SetParam(CDelayIf::kMeanDelay, std::nanf("")), CDelayIf::kBadArgument);
    EXPECT_FLOAT_EQ(delay->GetParam(CDelayIf::kMeanDelay), 23.777f);
    // An unknown shape keeps the oscillators; processing goes on.
    EXPECT_EQ(delay->SetLfoType(fxLfoType_t(7)), CDelayIf::kBadArgument);
    // The shape stays kFxLfoNone, the shape this engine has had since creation.
    EXPECT_EQ(delay->GetLfoType(), kFxLfoNone);
    StereoSignal block{std::vector<float>(64, 0.5f), std::vector<float>(64, 0.5f)};
    loop_oracle::runStereo(*delay, block);

    DspInstance<CDelayIf> modulated;
    // With a creation bound of 0.5 on the range, 0.5 is accepted and 0.6 refused.
    ASSERT_EQ(dspCreateInstance(modulated, 44100.f, 2, 1.f, 0.5f), 0);
    EXPECT_EQ(modulated->SetParam(CDelayIf::kModulationRange, 0.5f), 0);
    EXPECT_EQ(modulated->SetParam(CDelayIf::kModulationRange, 0.6f), CDelayIf::kBadArgument);
    // At most (1 - range) x the line's length (1.4860771 s at 44100 Hz).
    EXPECT_EQ(modulated->SetParam(CDelayIf::kMeanDelay, 0.74f), 0);
    EXPECT_EQ(modulated->SetParam(CDelayIf::kMeanDelay, 0.75f), CDelayIf::kBadArgument);
}

// The longest mean delay puts the tap one sample beyond the line; it stays on
// the oldest sample instead of wrapping onto the newest.
TEST(DelayEngine, LongestDelayTapStaysInsideTheLine)
{
    auto delay = makeDelay({1.f, 0.f, 0.f, 1.f, 0.f, 0.f, 1.f}, 1.f); // 32768-sample lines
    const int length = 33000;
    StereoSignal in{std::vector<float>(std::size_t(length), 0.f), std::vector<float>(std::size_t(length), 0.f)};
    in.left[0] = 1.f;
    // A 32768-sample mean delay plus one is 32769, beyond the 32768-sample line. The impulse at 0
    // must appear once, at 32767, and nowhere else. The signal runs in 1024-sample blocks.
    const StereoSignal out = loop_oracle::runStereo(*delay, in, 1024);
    for (int n = 0; n < length; ++n) {
        ASSERT_EQ(out.left[std::size_t(n)], n == 32767 ? 1.f : 0.f) << n;
    }
}

TEST(DelayEngine, ResetSilencesAtOnce)
{
    auto delay = makeDelay({0.00390625f, 0.9f, 0.5f, 1.f, 0.3f, 0.3f, 1.f});
    loop_oracle::runStereo(*delay, delayNoiseSignal(2000, 5));
    // Reset must clear both the lines and the feedback, so that silence afterwards gives exact
    // zeros despite feedback 0.9.
    delay->Reset();
    const StereoSignal out =
        loop_oracle::runStereo(*delay, StereoSignal{std::vector<float>(2000, 0.f), std::vector<float>(2000, 0.f)});
    EXPECT_EQ(out.left, std::vector<float>(2000, 0.f));
    EXPECT_EQ(out.right, std::vector<float>(2000, 0.f));
}

} // namespace
