// The resonant low-pass engine with its oscillator stopped and noise off:
// sine gains against the closed form of the four poles and the resonance
// loop, the warping table's worked values, the span rules, the refusals,
// the bypass holding the state and processing in place.
#include "dsp/base/dsp_instance.h"
#include "dsp/effects/resonance_lp/resonance_lp.h"
#include "feedback_loop_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>

namespace {

using loop_oracle::StereoSignal;

// Poles (1 + 0.3 z^-1) / (1 - (1 - g) z^-1), four in a row, inside the loop
// x = gain x (in - feedback x y4 z^-1); out = 0.9999 y4.
std::complex<double> resonanceResponse(double f, double resonance, double omega)
{
    // g comes from the warping table at the normalised frequency f.
    const double g = fxResonanceLp::WarpedCoefficient(float(f));
    const double g4 = g * g * g * g;
    // Resonance 0 removes the loop, leaving 0.9999·gain·p4.
    const double feedback = resonance * 0.25 * (g4 * -0.4 + 3.26);
    // At DC each section is 1.3 / g, so p4 = 2.8561 / g^4. Since 0.350127 × 2.8561 ≈ 1, the DC
    // gain is 1 for every g.
    const double gain = g4 * 0.350127;
    const std::complex<double> z1 = std::polar(1.0, -omega);
    const std::complex<double> pole = (1.0 + 0.3 * z1) / (1.0 - (1.0 - g) * z1);
    const std::complex<double> p4 = pole * pole * pole * pole;
    // This comes from substituting y4 = p4·x into the loop. At DC it reduces to 0.9999 / (1 +
    // feedback); for example, resonance 2 with a small g gives feedback ≈ 1.63.
    return 0.9999 * gain * p4 / (1.0 + gain * feedback * z1 * p4);
}

// With the oscillator off the cut-off stays fixed, and with noise off the output stays
// deterministic.
DspInstance<CResonanceLpIf> makeResonance(float cutOff, float depth, float resonance, float rate = 44100.f)
{
    DspInstance<CResonanceLpIf> lp;
    EXPECT_EQ(dspCreateInstance(lp, rate, 2), 0);
    lp->SetLfoType(kFxLfoNone);
    lp->SetAddDenormalNoise(false);
    EXPECT_EQ(lp->SetParam(CResonanceLpIf::kCutOff, cutOff), 0);
    EXPECT_EQ(lp->SetParam(CResonanceLpIf::kDepth, depth), 0);
    EXPECT_EQ(lp->SetParam(CResonanceLpIf::kResonance, resonance), 0);
    return lp;
}

TEST(ResonanceLpEngine, WarpingTableWorkedValues)
{
    EXPECT_NEAR(fxResonanceLp::WarpedCoefficient(0.25f), 0.56485f, 1e-6);
    EXPECT_NEAR(fxResonanceLp::WarpedCoefficient(0.05f), 0.13575f, 1e-6);
    // Both table ends are exact. 1 maps to 1.16 and 0 maps to 0.0015.
    EXPECT_FLOAT_EQ(fxResonanceLp::WarpedCoefficient(1.f), 1.16f);
    EXPECT_FLOAT_EQ(fxResonanceLp::WarpedCoefficient(0.f), 0.0015f);
    // Outside 0 .. 1 the lookup stays on the table's ends.
    EXPECT_FLOAT_EQ(fxResonanceLp::WarpedCoefficient(1.7f), 1.16f);
    EXPECT_FLOAT_EQ(fxResonanceLp::WarpedCoefficient(-0.3f), 0.0015f);
}

TEST(ResonanceLpEngine, SineGainsMatchTheClosedForm)
{
    struct Case {
        float cutOff, depth, resonance;
    };
    // f = (cut-off + depth) / rate with no oscillator.
    const Case cases[] = {{1000.f, 1000.f, 0.f}, {1000.f, 3000.f, 2.f}, {2500.f, 2500.f, 3.f}, {5000.f, 7000.f, 1.f}};
    constexpr int kSettle = 16384;
    constexpr int kWindow = 8192;
    for (const Case& c : cases) {
        // For example, the first case gives f = 2000 / 44100.
        const double f = (double(c.cutOff) + double(c.depth)) / 44100.0;
        for (int bin : {20, 150, 400, 1500}) {
            const double omega = 2.0 * std::numbers::pi * bin / kWindow;
            auto lp = makeResonance(c.cutOff, c.depth, c.resonance);
            // The right channel is silent. The check below requires it to stay so, so nothing
            // leaks across channels.
            StereoSignal in{std::vector<float>(kSettle + kWindow), std::vector<float>(kSettle + kWindow, 0.f)};
            for (std::size_t n = 0; n < in.left.size(); ++n) {
                in.left[n] = float(std::sin(omega * double(n)));
            }
            // The third argument of 441 sets the block length the signal is passed in.
            const StereoSignal out = loop_oracle::runStereo(*lp, in, 441);
            const std::complex<double> expected = resonanceResponse(f, c.resonance, omega);
            const std::complex<double> measured = loop_oracle::measuredGain(out.left, omega, kSettle, kWindow);
            EXPECT_LT(std::abs(measured - expected), 1e-4 + 1e-3 * std::abs(expected))
                << c.cutOff << " " << c.resonance << " bin " << bin;
            EXPECT_LT(std::abs(loop_oracle::measuredGain(out.right, omega, kSettle, kWindow)), 1e-9);
        }
    }
}

float cutOffAfterOneSample(CResonanceLpIf& lp)
{
    StereoSignal one{std::vector<float>(1, 0.f), std::vector<float>(1, 0.f)};
    loop_oracle::runStereo(lp, one);
    // The downcast assumes the instance really is a CResonanceLp. It reads channel 0's cut-off
    // after one sample.
    return static_cast<fxResonanceLp::CResonanceLp&>(lp).GetCurrentCutOff(0);
}

TEST(ResonanceLpEngine, SpanFollowsTheCutOffOnlyWithAnOscillator)
{
    DspInstance<CResonanceLpIf> lp;
    ASSERT_EQ(dspCreateInstance(lp, 44100.f, 2), 0);
    lp->SetLfoType(kFxLfoNone);
    lp->SetParam(CResonanceLpIf::kCutOff, 1000.f);
    lp->SetParam(CResonanceLpIf::kDepth, 5000.f);
    EXPECT_FLOAT_EQ(cutOffAfterOneSample(*lp), 6000.f / 44100.f); // 3000 Hz
    lp->SetParam(CResonanceLpIf::kCutOff, 2000.f);
    // These numbers fit a span of (5000 - 1000) / 2 = 2000 Hz kept from before: 2000 + 2000 = 4000
    // Hz, stored as 2 × 4000 / 44100.
    EXPECT_FLOAT_EQ(cutOffAfterOneSample(*lp), 8000.f / 44100.f); // 4000 Hz: the old span stays
    EXPECT_FLOAT_EQ(lp->GetParam(CResonanceLpIf::kDepth), 5000.f);

    // With a sine the sweep runs between the cut-off and the depth.
    lp->SetLfoType(kFxLfoSine);
    lp->SetParam(CResonanceLpIf::kModulationFreq, 20.f);
    lp->SetParam(CResonanceLpIf::kCutOff, 3000.f);
    // Reset restarts the oscillator, so the sweep starts from its beginning.
    lp->Reset();
    float lowest = 1.f, highest = 0.f;
    // At 20 Hz a period is 44100 / 20 = 2205 samples.
    for (int n = 0; n < 2300; ++n) { // a little more than one period
        const float f = cutOffAfterOneSample(*lp);
        lowest = std::min(lowest, f);
        highest = std::max(highest, f);
    }
    // The sweep runs from cut-off 3000 to depth 5000, which read as 2 × 3000 and 2 × 5000 over the
    // rate.
    EXPECT_NEAR(lowest, 6000.f / 44100.f, 2e-4);
    EXPECT_NEAR(highest, 10000.f / 44100.f, 2e-4);
}

TEST(ResonanceLpEngine, RefusesValuesOutsideItsLimits)
{
    DspInstance<CResonanceLpIf> none;
    EXPECT_EQ(dspCreateInstance(none, 44100.f, 0), CResonanceLpIf::kBadArgument);
    EXPECT_EQ(none, nullptr);

    DspInstance<CResonanceLpIf> lp;
    ASSERT_EQ(dspCreateInstance(lp, 44100.f, 1), 0);
    EXPECT_EQ(lp->SetParam(CResonanceLpIf::kCutOff, 30000.f), CResonanceLpIf::kBadArgument);
    // Resonance 4.5 is refused, while the cases above go up to 3.
    EXPECT_EQ(lp->SetParam(CResonanceLpIf::kResonance, 4.5f), CResonanceLpIf::kBadArgument);
    // A modulation frequency of 0 is accepted.
    EXPECT_EQ(lp->SetParam(CResonanceLpIf::kModulationFreq, 0.f), 0);
    EXPECT_EQ(lp->SetLfoType(fxLfoType_t(5)), CResonanceLpIf::kBadArgument);
    // The refusal left the cut-off at its start value.
    EXPECT_FLOAT_EQ(lp->GetParam(CResonanceLpIf::kCutOff), 20000.f);

    DspInstance<CResonanceLpIf> low;
    ASSERT_EQ(dspCreateInstance(low, 32000.f, 1), 0);
    // At 32000 Hz both 20000 and 19980 are above the 16000 limit.
    EXPECT_EQ(low->SetParam(CResonanceLpIf::kCutOff, 20000.f), CResonanceLpIf::kBadArgument);
    EXPECT_EQ(low->SetParam(CResonanceLpIf::kDepth, 19980.f), CResonanceLpIf::kBadArgument);
    // Below 40000 Hz the start cut-off is half the rate.
    EXPECT_FLOAT_EQ(low->GetParam(CResonanceLpIf::kCutOff), 16000.f);
    float* nothing[1] = {nullptr};
    // A null input pointer is refused.
    EXPECT_EQ(low->Process(nullptr, nothing, 10), CResonanceLpIf::kBadArgument);
}

TEST(ResonanceLpEngine, BypassHoldsTheStateAndInPlaceEqualsSeparateBuffers)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    auto noise = [&](int n) {
        StereoSignal s{std::vector<float>(std::size_t(n)), std::vector<float>(std::size_t(n))};
        for (std::size_t k = 0; k < s.left.size(); ++k) {
            s.left[k] = dist(rng);
            s.right[k] = dist(rng);
        }
        return s;
    };
    // All three blocks are drawn in order from one generator, so they differ.
    const StereoSignal first = noise(3000), during = noise(2000), after = noise(3000);
    auto held = makeResonance(800.f, 4000.f, 2.5f);
    auto plain = makeResonance(800.f, 4000.f, 2.5f);
    // Both engines get the same triangle sweep, so the bypassed block is their only difference.
    for (auto* lp : {held.get(), plain.get()}) {
        lp->SetLfoType(kFxLfoTriangle);
        lp->SetParam(CResonanceLpIf::kModulationFreq, 3.f);
    }
    loop_oracle::runStereo(*held, first);
    loop_oracle::runStereo(*plain, first);
    held->SetBypass(true);
    StereoSignal out{std::vector<float>(2000), std::vector<float>(2000)};
    float* in[2] = {const_cast<float*>(during.left.data()), const_cast<float*>(during.right.data())};
    float* to[2] = {out.left.data(), out.right.data()};
    EXPECT_EQ(held->Process(in, to, 2000), 0);
    EXPECT_EQ(out.left, during.left);
    held->SetBypass(false);

    // In place (runStereo) against separate buffers.
    const StereoSignal resumed = loop_oracle::runStereo(*held, after);
    StereoSignal separate{std::vector<float>(3000), std::vector<float>(3000)};
    float* from[2] = {const_cast<float*>(after.left.data()), const_cast<float*>(after.right.data())};
    float* into[2] = {separate.left.data(), separate.right.data()};
    EXPECT_EQ(plain->Process(from, into, 3000), 0);
    EXPECT_EQ(resumed.left, separate.left);
    EXPECT_EQ(resumed.right, separate.right);
}

} // namespace
