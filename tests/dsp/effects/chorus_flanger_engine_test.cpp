// The chorus/flanger engine: its presets, the loop with the sweep stopped
// against the transfer function, the identity at amount 0, the vibrato
// without dry part, the bypass, the noise pattern and the refusals.
#include "dsp/base/dsp_instance.h"
#include "dsp/effects/chorus_flanger/chorus_flanger.h"
#include "dsp/effects/common/denormal_noise.h"
#include "feedback_loop_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>

namespace {

using loop_oracle::StereoSignal;

// At 32768 Hz the power-of-two delays of the cases are whole sample counts: 0.0009765625 s is 32
// samples, 0.001953125 s is 64 and 0.00390625 s is 128.
constexpr float kChorusTestRate = 32768.f;

// One row of settings. The field order is the order in which makeChorus passes them to parameters
// 2 to 8.
struct ChorusSetting {
    float delay;
    float feedback;
    float feedforward;
    float blend;
    float lowPass;
    float cross;
    float amount;
};

// Denormal noise is switched off so the output can be compared with the noiseless loop model.
DspInstance<CChorusFlangerIf> makeChorus(const ChorusSetting& s)
{
    DspInstance<CChorusFlangerIf> chorus;
    EXPECT_EQ(dspCreateInstance(chorus, kChorusTestRate, 2), 0);
    chorus->SetAddDenormalNoise(false);
    // The array is indexed by parameter number. Parameters 0 and 1 are fixed at 0 and 1, and the
    // rest follow ChorusSetting, so the enum order and the struct order must stay aligned.
    const float values[] = {0.f, 1.f, s.delay, s.feedback, s.feedforward, s.blend, s.lowPass, s.cross, s.amount};
    for (int p = 0; p < CChorusFlangerIf::kNumOfParameters; ++p) {
        EXPECT_EQ(chorus->SetParam(CChorusFlangerIf::ChFlParameter_t(p), values[p]), 0) << p;
    }
    return chorus;
}

// Turns a setting into the oracle's loop: first the delay in whole samples plus one (32 + 1 = 33
// for the first case), then the gains in the order loop_oracle::Loop takes them.
loop_oracle::Loop chorusLoop(const ChorusSetting& s)
{
    return {int(s.delay * kChorusTestRate) + 1, s.feedback, s.lowPass, s.blend, s.feedforward, s.amount, s.cross};
}

// Three settings: a plain tap with cross-feed, a negative-feedback loop, and positive feedback
// with a low-pass and an amount of 0.7.
const ChorusSetting kChorusCases[] = {
    {0.0009765625f, 0.f, 1.f, 0.f, 0.f, 0.3f, 1.f},
    {0.001953125f, -0.70710677f, 1.f, 0.70710677f, 0.5f, 0.f, 1.f}, // "white chorus" loop
    {0.00390625f, 0.70710677f, 0.70710677f, 0.70710677f, 0.3f, 0.25f, 0.7f},
};

// Deterministic uniform noise in [-1, 1). Each frame draws left then right, so the two channels
// differ for any seed.
StereoSignal chorusNoiseSignal(int length, unsigned seed)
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

TEST(ChorusFlangerEngine, StartsWithTheDefaultChorusAndPresetsReadBack)
{
    DspInstance<CChorusFlangerIf> chorus;
    ASSERT_EQ(dspCreateInstance(chorus, 44100.f, 2), 0);
    EXPECT_EQ(chorus->GetPreset(), CChorusFlangerIf::kDefaultChorus);
    EXPECT_EQ(chorus->GetLfoType(), kFxLfoSine);
    EXPECT_EQ(chorus->GetLfoPhaseBetweenChannels(), kFxPhase90);
    // Index 0 is checked without calling SetPreset, so a fresh engine must already hold that row.
    // Each later preset must read back its table row exactly.
    for (int preset = 0; preset < CChorusFlangerIf::kNumOfPresets; ++preset) {
        if (preset > 0) {
            EXPECT_EQ(chorus->SetPreset(CChorusFlangerIf::ChFlPreset_t(preset)), 0);
        }
        EXPECT_EQ(chorus->GetPreset(), preset);
        for (int p = 0; p < CChorusFlangerIf::kNumOfParameters; ++p) {
            EXPECT_EQ(chorus->GetParam(CChorusFlangerIf::ChFlParameter_t(p)),
                      fxChorusFlanger::kaafDefParameters[preset][p])
                << preset << " " << p;
        }
    }
    // After the loop the last preset is active, and the test expects it to be the vibrato with a
    // modulation frequency of 3.
    EXPECT_FLOAT_EQ(chorus->GetParam(CChorusFlangerIf::kModulationFreq), 3.f); // "vibrato"
    // An out-of-range preset is refused and leaves the active preset in place.
    EXPECT_EQ(chorus->SetPreset(CChorusFlangerIf::ChFlPreset_t(5)), CChorusFlangerIf::kBadArgument);
    EXPECT_EQ(chorus->GetPreset(), CChorusFlangerIf::kVibrato);
}

TEST(ChorusFlangerEngine, PresetBringsBackTheSineAtNinetyDegrees)
{
    DspInstance<CChorusFlangerIf> chorus;
    ASSERT_EQ(dspCreateInstance(chorus, 44100.f, 2), 0);
    EXPECT_EQ(chorus->SetLfoType(kFxLfoTriangle), 0);
    EXPECT_EQ(chorus->SetLfoPhaseBetweenChannels(kFxPhase270), 0);
    EXPECT_EQ(chorus->GetLfoType(), kFxLfoTriangle);
    // Applying a preset also resets the LFO shape and the channel phase, whatever was set before.
    chorus->SetPreset(CChorusFlangerIf::kFlanger);
    EXPECT_EQ(chorus->GetLfoType(), kFxLfoSine);
    EXPECT_EQ(chorus->GetLfoPhaseBetweenChannels(), kFxPhase90);
    // A negative shape is refused and the shape stays as it was.
    EXPECT_EQ(chorus->SetLfoType(fxLfoType_t(-1)), CChorusFlangerIf::kBadArgument);
    EXPECT_EQ(chorus->GetLfoType(), kFxLfoSine);
}

TEST(ChorusFlangerEngine, ImpulseResponseMatchesTheLoop)
{
    for (const ChorusSetting& s : kChorusCases) {
        // A fresh engine for each case keeps state from carrying over between cases.
        auto chorus = makeChorus(s);
        loop_oracle::expectImpulseMatches(*chorus, chorusLoop(s), 3000, 250);
    }
}

TEST(ChorusFlangerEngine, SineGainsMatchTheLoop)
{
    for (const ChorusSetting& s : kChorusCases) {
        // The factory lambda lets the oracle build a new engine whenever it needs one for the sine
        // measurements.
        loop_oracle::expectSineGainsMatch([&s] { return makeChorus(s); }, chorusLoop(s), {50, 700, 2500}, 8192, 8192);
    }
}

TEST(ChorusFlangerEngine, VibratoHasNoDryPart)
{
    DspInstance<CChorusFlangerIf> chorus;
    ASSERT_EQ(dspCreateInstance(chorus, kChorusTestRate, 2), 0);
    chorus->SetPreset(CChorusFlangerIf::kVibrato);
    chorus->SetAddDenormalNoise(false);
    chorus->SetParam(CChorusFlangerIf::kModulationRange, 0.f); // sweep stopped: delay of 1 sample
    const StereoSignal in = chorusNoiseSignal(1000, 8);
    const StereoSignal out = loop_oracle::runStereo(*chorus, in);
    // The line starts empty, so the first output is 0. From then on each output is the previous
    // input, with no dry part mixed in.
    EXPECT_EQ(out.left[0], 0.f);
    for (std::size_t n = 1; n < 1000; ++n) {
        ASSERT_NEAR(out.left[n], in.left[n - 1], 1e-6) << n;
        ASSERT_NEAR(out.right[n], in.right[n - 1], 1e-6) << n;
    }
}

TEST(ChorusFlangerEngine, AmountZeroIsAnExactIdentity)
{
    DspInstance<CChorusFlangerIf> chorus;
    ASSERT_EQ(dspCreateInstance(chorus, 44100.f, 2), 0);
    chorus->SetPreset(CChorusFlangerIf::kFlangerFeedback);
    // Amount 0 must give the input bit for bit even under a feedback preset. Denormal noise is
    // left at its default and still must not show in the output.
    chorus->SetParam(CChorusFlangerIf::kAmount, 0.f);
    const StereoSignal in = chorusNoiseSignal(5000, 9);
    const StereoSignal out = loop_oracle::runStereo(*chorus, in);
    EXPECT_EQ(out.left, in.left);
    EXPECT_EQ(out.right, in.right);
}

TEST(ChorusFlangerEngine, BypassPassesTheInputAndTheEchoesOfThatTimeFollow)
{
    auto chorus = makeChorus({0.0078125f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f}); // 256 + 1 samples
    chorus->SetBypass(true);
    const StereoSignal in = chorusNoiseSignal(200, 10);
    const StereoSignal passed = loop_oracle::runStereo(*chorus, in);
    EXPECT_EQ(passed.left, in.left);
    EXPECT_EQ(passed.right, in.right);

    chorus->SetBypass(false);
    // Bypassed input still enters the line. Sample k of the 200 passed samples returns 257 samples
    // later, which is index 257 - 200 + k = 57 + k of the silent block.
    const StereoSignal echo =
        loop_oracle::runStereo(*chorus, StereoSignal{std::vector<float>(300, 0.f), std::vector<float>(300, 0.f)});
    for (int k = 0; k < 200; ++k) {
        ASSERT_EQ(echo.left[std::size_t(57 + k)], in.left[std::size_t(k)]) << k;
    }
}

// With the sweep running, a bypassed block does not advance the oscillators:
// bypassing a block and replaying it unbypassed afterwards gives what an
// engine that never saw the bypassed block gives for it.
TEST(ChorusFlangerEngine, BypassHoldsTheOscillators)
{
    DspInstance<CChorusFlangerIf> held, fresh;
    ASSERT_EQ(dspCreateInstance(held, 44100.f, 2), 0);
    ASSERT_EQ(dspCreateInstance(fresh, 44100.f, 2), 0);
    // Both engines get identical settings and no denormal noise, so the bypassed block is the only
    // difference between them.
    for (auto* e : {held.get(), fresh.get()}) {
        e->SetAddDenormalNoise(false);
        e->SetParam(CChorusFlangerIf::kFeedforward, 1.f);
        e->SetParam(CChorusFlangerIf::kBlend, 0.f);
    }
    held->SetBypass(true);
    // While bypassed, the held engine's line receives zeros, matching the fresh engine's empty
    // line, so only the oscillator phase could make the outputs differ.
    loop_oracle::runStereo(*held, StereoSignal{std::vector<float>(3000, 0.f), std::vector<float>(3000, 0.f)});
    held->SetBypass(false);
    const StereoSignal in = chorusNoiseSignal(4000, 12);
    EXPECT_EQ(loop_oracle::runStereo(*held, in).left, loop_oracle::runStereo(*fresh, in).left);
}

TEST(ChorusFlangerEngine, NoiseOnSilenceGivesTheTableFromEachBlockStart)
{
    // Reseeding to 78 before creating the engine and again before FillNoiseTable makes both draw
    // from the same seed. The comparison below holds only if they end up with identical tables.
    std::srand(78);
    DspInstance<CChorusFlangerIf> chorus;
    ASSERT_EQ(dspCreateInstance(chorus, 44100.f, 2), 0);
    std::srand(78);
    float table[fxpack::kNoiseTableLength];
    fxpack::FillNoiseTable(table, fxpack::kNoiseTableLength, 1e-20f);
    // With feedforward 0 and blend 1, silence in leaves only the added noise at the output.
    chorus->SetParam(CChorusFlangerIf::kFeedforward, 0.f);
    chorus->SetParam(CChorusFlangerIf::kBlend, 1.f);
    for (int block = 0; block < 2; ++block) {
        const StereoSignal out = loop_oracle::runStereo(
            *chorus, StereoSignal{std::vector<float>(600, 0.f), std::vector<float>(600, 0.f)}, 600);
        for (int i = 0; i < 600; ++i) {
            ASSERT_EQ(out.left[std::size_t(i)], table[i % 512]) << i;
        }
    }
}

TEST(ChorusFlangerEngine, RefusesValuesOutsideItsRanges)
{
    DspInstance<CChorusFlangerIf> none;
    // A zero channel count is refused and leaves the instance null.
    EXPECT_EQ(dspCreateInstance(none, 44100.f, 0), CChorusFlangerIf::kBadArgument);
    EXPECT_EQ(none, nullptr);
    CChorusFlangerIf* null = nullptr;
    EXPECT_EQ(CChorusFlangerIf::DestroyInstance(null), CChorusFlangerIf::kBadArgument);

    DspInstance<CChorusFlangerIf> chorus;
    ASSERT_EQ(dspCreateInstance(chorus, 44100.f, 2), 0);
    // -0.9999 lies inside the feedback range. The refused delay and modulation range keep their
    // defaults of 0.002 s.
    EXPECT_EQ(chorus->SetParam(CChorusFlangerIf::kFeedback, -0.9999f), 0);
    EXPECT_EQ(chorus->SetParam(CChorusFlangerIf::kDelay, 0.2f), CChorusFlangerIf::kBadArgument);
    EXPECT_EQ(chorus->SetParam(CChorusFlangerIf::kModulationRange, 0.11f), CChorusFlangerIf::kBadArgument);
    EXPECT_FLOAT_EQ(chorus->GetParam(CChorusFlangerIf::kDelay), 0.002f);
    EXPECT_FLOAT_EQ(chorus->GetParam(CChorusFlangerIf::kModulationRange), 0.002f);
}

} // namespace
