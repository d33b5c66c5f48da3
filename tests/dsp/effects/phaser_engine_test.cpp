// The phaser engine: its coefficient values, a one-channel engine
// with the sweep stopped against the closed form of the all-pass chain in
// its feedback loop, the shared stage states, identities, refusals and the
// bypass that keeps the chain running.
#include "dsp/base/dsp_instance.h"
#include "dsp/effects/phaser/phaser.h"
#include "feedback_loop_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>

namespace {

using loop_oracle::StereoSignal;

struct PhaserSetting {
    int stages;
    float feedback, feedforward, blend, lowPass, wetness;
};

// x = in + feedback x z^-1 LP(y), LP(y) = (1 - lowPass) y / (1 - lowPass z^-1),
// y = A x with A the stages (z^-1 - a) / (1 - a z^-1);
// out = blend x + wetness x feedforward x y + (1 - wetness) x in.
std::complex<double> phaserResponse(const PhaserSetting& s, double rate, double omega)
{
    // z1 is the unit delay e^(-j omega) evaluated on the unit circle, so every transfer function
    // below is read at the sine's frequency.
    const std::complex<double> z1 = std::polar(1.0, -omega);
    std::complex<double> chain = 1.0;
    for (int k = 0; k < s.stages; ++k) {
        // Each stage's coefficient is taken at a third argument of 0. The comparison holds only if
        // the engine keeps that value for every sample while its sweep is stopped.
        const double a = fxPhaser::StageCoefficient(float(rate), k, 0.f);
        // A first-order all-pass has magnitude 1, so the chain only shifts phase. With 0 stages
        // the loop never runs and the chain stays 1.
        chain *= (z1 - a) / (1.0 - a * z1);
    }
    // The one-pole low-pass is normalised to unity at DC. At omega = 0, z1 = 1, so (1 - lowPass) /
    // (1 - lowPass) = 1 and loop equals feedback.
    const std::complex<double> loop = double(s.feedback) * z1 * (1.0 - s.lowPass) / (1.0 - double(s.lowPass) * z1);
    // x solves x = 1 + loop·chain·x. At DC every stage is (1 - a) / (1 - a) = 1, so with feedback
    // 0.9999 the value is x = 1 / 0.0001 = 10000.
    const std::complex<double> x = 1.0 / (1.0 - loop * chain);
    return double(s.blend) * x + double(s.wetness) * double(s.feedforward) * chain * x + (1.0 - s.wetness);
}

DspInstance<CPhaserIf> makePhaser(const PhaserSetting& s, int channels = 1)
{
    DspInstance<CPhaserIf> phaser;
    EXPECT_EQ(dspCreateInstance(phaser, 44100.f, channels), 0);
    // With denormal noise off, the output is deterministic and can match the noiseless closed
    // form.
    phaser->SetAddDenormalNoise(false);
    EXPECT_EQ(phaser->SetNumOfStages(s.stages), 0);
    // There is one value per parameter index, in enum order. Indices 0, 1 and 6 get fixed values
    // that do not come from PhaserSetting.
    const float values[] = {0.f, 1.f, s.feedback, s.feedforward, s.blend, s.lowPass, 0.5f, s.wetness};
    for (int p = 0; p < CPhaserIf::kNumOfParameters; ++p) {
        EXPECT_EQ(phaser->SetParam(CPhaserIf::PhParameter_t(p), values[p]), 0) << p;
    }
    return phaser;
}

TEST(PhaserEngine, CoefficientsAt44100)
{
    // The stage index and the third argument both move the coefficient; a third argument of 1 can
    // even make it negative.
    EXPECT_NEAR(fxPhaser::StageCoefficient(44100.f, 0, 0.f), 0.9858532f, 1e-6);
    EXPECT_NEAR(fxPhaser::StageCoefficient(44100.f, 8, 0.f), 0.9445886f, 1e-6);
    EXPECT_NEAR(fxPhaser::StageCoefficient(44100.f, 0, 1.f), 0.1157464f, 1e-6);
    EXPECT_NEAR(fxPhaser::StageCoefficient(44100.f, 9, 1.f), -0.5203938f, 1e-6);
}

// One channel, so the shared stage states see one signal only.
TEST(PhaserEngine, SineGainsAndPhasesMatchTheClosedForm)
{
    // The first case has no feedback, blend 0 and full wetness, so the output is the bare chain.
    // The fourth nearly closes the loop. The last has no stages, so the chain is the identity.
    const PhaserSetting cases[] = {{5, 0.f, 1.f, 0.f, 0.f, 1.f},
                                   {5, 0.5f, 0.5f, 0.5f, 0.2f, 1.f},
                                   {10, 0.8f, 0.7f, 0.3f, 0.6f, 0.7f},
                                   {1, 0.9999f, 1.f, 1.f, 0.9f, 0.4f},
                                   {0, 0.3f, 0.5f, 0.5f, 0.f, 1.f}};
    constexpr int kSettle = 32768;
    // Each bin is an integer, so the window holds whole periods; bin 10 is 10 cycles in 8192
    // samples.
    constexpr int kWindow = 8192;
    for (const PhaserSetting& s : cases) {
        for (int bin : {10, 60, 400, 2000}) {
            const double omega = 2.0 * std::numbers::pi * bin / kWindow;
            auto phaser = makePhaser(s);
            std::vector<float> signal(kSettle + kWindow);
            for (std::size_t n = 0; n < signal.size(); ++n) {
                signal[n] = float(std::sin(omega * double(n)));
            }
            // The engine processes in place, in blocks of 441 samples. The 40960 samples make 92
            // full blocks and a last one of 388.
            for (std::size_t from = 0; from < signal.size(); from += 441) {
                float* channel[1] = {signal.data() + from};
                phaser->Process(channel, channel, int(std::min<std::size_t>(441, signal.size() - from)));
            }
            const std::complex<double> expected = phaserResponse(s, 44100.0, omega);
            const std::complex<double> measured = loop_oracle::measuredGain(signal, omega, kSettle, kWindow);
            // Absolute plus 0.1 % relative tolerance keeps the check proportionate when feedback
            // near 1 pushes the DC gain towards 10000.
            EXPECT_LT(std::abs(measured - expected), 2e-4 + 1e-3 * std::abs(expected))
                << s.stages << " stages, feedback " << s.feedback << ", bin " << bin;
        }
    }
}

TEST(PhaserEngine, IdenticalStereoInputsComeOutDifferent)
{
    auto phaser = makePhaser({5, 0.5f, 0.7f, 0.5f, 0.2f, 1.f}, 2);
    // With no phase offset between channels and no cross-channel mixing, any difference can only
    // come from the stage states the two channels share.
    phaser->SetLfoPhaseBetweenChannels(kFxPhase0);
    phaser->SetParam(CPhaserIf::kCrossChannel, 0.f);
    std::vector<float> in(2000);
    std::mt19937 rng(6);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    for (float& x : in) {
        x = dist(rng);
    }
    const StereoSignal out = loop_oracle::runStereo(*phaser, StereoSignal{in, in});
    double difference = 0.0;
    for (std::size_t n = 0; n < in.size(); ++n) {
        difference = std::max(difference, std::fabs(double(out.left[n]) - double(out.right[n])));
    }
    EXPECT_GT(difference, 1e-3);
}

TEST(PhaserEngine, WetnessAndBlendZeroIsAnIdentity)
{
    // Blend 0 and wetness 0 reduce the closed form to out = in, whatever the feedback. Denormal
    // noise is then turned on to show it never reaches the output.
    auto phaser = makePhaser({10, 0.9f, 1.f, 0.f, 0.5f, 0.f}, 2);
    phaser->SetAddDenormalNoise(true);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> dist(-1.f, 1.f);
    StereoSignal in{std::vector<float>(3000), std::vector<float>(3000)};
    for (std::size_t n = 0; n < 3000; ++n) {
        in.left[n] = dist(rng);
        in.right[n] = dist(rng);
    }
    EXPECT_EQ(loop_oracle::runStereo(*phaser, in).left, in.left);
    StereoSignal out{std::vector<float>(3000), std::vector<float>(3000)};
    float* from[2] = {in.left.data(), in.right.data()};
    float* to[2] = {out.left.data(), out.right.data()};
    // The separate-buffer path must give the same identity as the in-place run above.
    phaser->Process(from, to, 3000);
    EXPECT_EQ(out.left, in.left);
    EXPECT_EQ(out.right, in.right);
}

TEST(PhaserEngine, RefusesValuesOutsideItsLimits)
{
    DspInstance<CPhaserIf> none;
    // Zero channels are refused, and the instance is left null.
    EXPECT_EQ(dspCreateInstance(none, 44100.f, 0), CPhaserIf::kBadArgument);
    EXPECT_EQ(none, nullptr);
    DspInstance<CPhaserIf> phaser;
    ASSERT_EQ(dspCreateInstance(phaser, 44100.f, 2), 0);
    EXPECT_EQ(phaser->GetNumOfStages(), 5);
    EXPECT_EQ(phaser->GetLfoType(), kFxLfoSine);
    EXPECT_EQ(phaser->GetLfoPhaseBetweenChannels(), kFxPhase90);
    // The stage count is limited to 0 through 10. A refused value leaves the count at 5.
    EXPECT_EQ(phaser->SetNumOfStages(11), CPhaserIf::kBadArgument);
    EXPECT_EQ(phaser->SetNumOfStages(-1), CPhaserIf::kBadArgument);
    EXPECT_EQ(phaser->GetNumOfStages(), 5);
    EXPECT_EQ(phaser->SetNumOfStages(0), 0);
    // With feedback 1 the closed form's denominator 1 - loop·chain would reach zero at DC.
    EXPECT_EQ(phaser->SetParam(CPhaserIf::kFeedback, 1.f), CPhaserIf::kBadArgument);
    EXPECT_EQ(phaser->SetParam(CPhaserIf::PhParameter_t(8), 5.f), CPhaserIf::kBadArgument);
    EXPECT_EQ(phaser->SetLfoType(fxLfoType_t(9)), CPhaserIf::kBadArgument);
    // The refused set left the feedback at its default of 0.5.
    EXPECT_FLOAT_EQ(phaser->GetParam(CPhaserIf::kFeedback), 0.5f);
}

// A bypassed block runs the chain, the oscillators and the feedback on the
// input: afterwards the engine continues exactly like one that was never
// bypassed.
TEST(PhaserEngine, BypassKeepsTheChainAndOscillatorsRunning)
{
    DspInstance<CPhaserIf> bypassed, running;
    ASSERT_EQ(dspCreateInstance(bypassed, 44100.f, 2), 0);
    ASSERT_EQ(dspCreateInstance(running, 44100.f, 2), 0);
    std::mt19937 rng(8);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    StereoSignal first{std::vector<float>(2000), std::vector<float>(2000)};
    // This copies first's zero-filled vectors. The loop then draws interleaved values, so the two
    // signals differ.
    StereoSignal second = first;
    for (std::size_t n = 0; n < 2000; ++n) {
        first.left[n] = dist(rng);
        first.right[n] = dist(rng);
        second.left[n] = dist(rng);
        second.right[n] = dist(rng);
    }
    bypassed->SetBypass(true);
    EXPECT_EQ(loop_oracle::runStereo(*bypassed, first).left, first.left);
    loop_oracle::runStereo(*running, first);
    bypassed->SetBypass(false);
    // Bit-equal output after bypass ends shows the bypassed engine's internal state advanced
    // exactly as the running one's did.
    EXPECT_EQ(loop_oracle::runStereo(*bypassed, second).left, loop_oracle::runStereo(*running, second).left);
}

} // namespace
