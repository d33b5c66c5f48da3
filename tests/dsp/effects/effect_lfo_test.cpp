// The effect oscillators: the sine against std::sin, the saw's and the
// triangle's periods and piecewise-linear shapes, what each phase setting
// does to each shape, the noise sequence, the per-channel rules and the
// refused shape.
#include "dsp/base/dsp_result.h"
#include "dsp/effects/common/channel_lfos.h"
#include "dsp/effects/common/lfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

using fxpack::CLFO;

namespace {

struct LfoOwner {
    CLFO* lfo = nullptr;
    LfoOwner(float rate, CLFO::LFOType type) { CLFO::CreateInstance(lfo, rate, type); }
    ~LfoOwner() { CLFO::DestroyInstance(lfo); }
};

std::vector<float> lfoValues(CLFO& lfo, int count)
{
    std::vector<float> v(static_cast<std::size_t>(count));
    for (float& x : v) {
        x = lfo.GetVal();
    }
    return v;
}

TEST(EffectLfo, SineFollowsTheSineFunctionForOneSecond)
{
    LfoOwner sine(44100.f, CLFO::kLFOSine);
    sine.lfo->SetFreq(1.f);
    sine.lfo->Reset();
    double worst = 0.0;
    for (int n = 1; n <= 44100; ++n) {
        const double expected = 0.999 * std::sin(2.0 * std::numbers::pi * n / 44100.0);
        worst = std::max(worst, std::fabs(double(sine.lfo->GetVal()) - expected));
    }
    EXPECT_LT(worst, 1e-4);
}

TEST(EffectLfo, SineAtZeroHertzShowsItsSelectedState)
{
    const float expected[4] = {0.f, -0.999f, 0.f, 0.999f};
    for (int phase = 0; phase < 4; ++phase) {
        LfoOwner sine(44100.f, CLFO::kLFOSine);
        sine.lfo->SetFreq(0.f);
        sine.lfo->SetPhase(CLFO::LFOPhase(phase));
        sine.lfo->Reset();
        for (int n = 0; n < 10; ++n) {
            EXPECT_FLOAT_EQ(sine.lfo->GetVal(), expected[phase]) << phase;
        }
    }
}

// The saw's ramp behind its one-pole smoothing: y = 0.999 y' + 0.002 (acc - 0.5).
TEST(EffectLfo, SawRampHasItsPeriodAndRisesLinearly)
{
    LfoOwner saw(44100.f, CLFO::kLFOSaw);
    saw.lfo->SetFreq(441.f); // 100 samples per cycle
    const std::vector<float> y = lfoValues(*saw.lfo, 1000);
    double previous = 0.0;
    for (int n = 0; n < 1000; ++n) {
        const double ramp = (double(y[std::size_t(n)]) - 0.999 * previous) / 0.002 + 0.5;
        const double expected = std::fmod(0.01 * (n + 1), 1.0);
        const double wrapped = std::fabs(ramp - expected) > 0.5 ? std::fabs(std::fabs(ramp - expected) - 1.0)
                                                                : std::fabs(ramp - expected);
        EXPECT_NEAR(wrapped, 0.0, 2e-3) << n;
        previous = y[std::size_t(n)];
    }
}

TEST(EffectLfo, TriangleHasItsPeriodAndPiecewiseLinearShape)
{
    LfoOwner tri(44100.f, CLFO::kLFOTriangle);
    tri.lfo->SetFreq(441.f);
    for (int n = 1; n <= 1000; ++n) {
        const double a = std::fmod(0.01 * n, 1.0);
        const double v = a < 0.5 ? 2.0 * a : 2.0 * (1.0 - a);
        EXPECT_NEAR(tri.lfo->GetVal(), (v - 0.5) * 1.9993288181, 1e-4) << n;
    }
}

// For each shape and phase setting: the setting's output at sample n equals
// sign x the output of setting 0 at sample n + shift (a whole period is 400
// samples), once the saw's smoothing has settled. The sine's cosine state
// runs half a sample behind its sine state: its settings 1 and 3 land half
// way between two samples of setting 0.
struct PhaseCase {
    CLFO::LFOType type;
    int phase;
    int shift;
    float sign;
    bool halfSample = false;
};

double shiftedValue(const std::vector<float>& r, const PhaseCase& c, int n)
{
    const double at = r[std::size_t(n + c.shift)];
    return c.sign * (c.halfSample ? 0.5 * (at + double(r[std::size_t(n + c.shift - 1)])) : at);
}

TEST(EffectLfo, PhaseSettingsShiftEachShapeAsDocumented)
{
    const PhaseCase cases[] = {
        {CLFO::kLFOSine, 1, 100, 1.f, true}, {CLFO::kLFOSine, 2, 200, 1.f}, {CLFO::kLFOSine, 3, 300, 1.f, true},
        {CLFO::kLFOTriangle, 1, 100, 1.f}, {CLFO::kLFOTriangle, 2, 200, 1.f},  {CLFO::kLFOTriangle, 3, 300, 1.f},
        // The saw: 90 degrees is half a cycle, 180 degrees reverses the ramp.
        {CLFO::kLFOSaw, 1, 200, 1.f},      {CLFO::kLFOSaw, 2, 0, -1.f},        {CLFO::kLFOSaw, 3, 200, -1.f},
    };
    constexpr float kRate = 44100.f;
    constexpr float kFreq = 110.25f; // 400 samples per cycle
    constexpr int kSettle = 30000;
    for (const PhaseCase& c : cases) {
        LfoOwner reference(kRate, c.type);
        LfoOwner shifted(kRate, c.type);
        for (LfoOwner* o : {&reference, &shifted}) {
            o->lfo->SetFreq(kFreq);
            o->lfo->SetPhase(CLFO::kLFOPhase0);
            o->lfo->Reset();
        }
        shifted.lfo->SetPhase(CLFO::LFOPhase(c.phase));
        shifted.lfo->Reset();
        const std::vector<float> r = lfoValues(*reference.lfo, kSettle + 1200);
        const std::vector<float> s = lfoValues(*shifted.lfo, kSettle + 800);
        double worst = 0.0;
        for (int n = kSettle; n < kSettle + 800; ++n) {
            worst = std::max(worst, std::fabs(double(s[std::size_t(n)]) - shiftedValue(r, c, n)));
        }
        EXPECT_LT(worst, 2e-3) << "type " << c.type << " phase " << c.phase;
    }
}

// The saw's and triangle's steps add to the running phase; Reset leaves one.
TEST(EffectLfo, RepeatedPhaseStepsAccumulateUntilReset)
{
    LfoOwner once(44100.f, CLFO::kLFOTriangle);
    LfoOwner twice(44100.f, CLFO::kLFOTriangle);
    LfoOwner half(44100.f, CLFO::kLFOTriangle);
    for (LfoOwner* o : {&once, &twice, &half}) {
        o->lfo->SetFreq(110.25f);
    }
    once.lfo->SetPhase(CLFO::kLFOPhase1);
    twice.lfo->SetPhase(CLFO::kLFOPhase1);
    twice.lfo->SetPhase(CLFO::kLFOPhase1);
    half.lfo->SetPhase(CLFO::kLFOPhase2);
    const std::vector<float> h = lfoValues(*half.lfo, 400);
    const std::vector<float> t = lfoValues(*twice.lfo, 400);
    for (int n = 0; n < 400; ++n) {
        EXPECT_NEAR(t[std::size_t(n)], h[std::size_t(n)], 1e-5) << n;
    }
    twice.lfo->Reset();
    once.lfo->Reset();
    EXPECT_EQ(lfoValues(*twice.lfo, 400), lfoValues(*once.lfo, 400));
}

TEST(EffectLfo, TwoNoiseOscillatorsGiveTheSameSequenceAfterSetFreq)
{
    std::srand(11);
    LfoOwner first(44100.f, CLFO::kLFONoise);
    LfoOwner second(44100.f, CLFO::kLFONoise);
    first.lfo->SetFreq(1.f);
    second.lfo->SetFreq(7.f);
    const std::vector<float> a = lfoValues(*first.lfo, 5000);
    EXPECT_EQ(a, lfoValues(*second.lfo, 5000));
    float peak = 0.f;
    for (float x : a) {
        peak = std::max(peak, std::fabs(x));
    }
    EXPECT_GT(peak, 0.f);
    EXPECT_LT(peak, 1.f);
}

TEST(EffectLfo, NoneStandsStillAndAnUnknownTypeMakesNothing)
{
    LfoOwner none(44100.f, CLFO::kLFONone);
    none.lfo->SetFreq(5.f);
    EXPECT_EQ(lfoValues(*none.lfo, 10), std::vector<float>(10, 0.f));

    CLFO* untouched = none.lfo;
    EXPECT_EQ(CLFO::CreateInstance(untouched, 44100.f, CLFO::LFOType(5)), kDspErrInvalidArgument);
    EXPECT_EQ(untouched, none.lfo);
}

// Channel i of the set gets phase i x offset: with sines and 90 degrees,
// channel 1 shows channel 0's value a quarter period later (less the half
// sample between the cosine and sine states).
TEST(EffectLfo, ChannelSetOffsetsNeighboursAndKeepsItsOscillatorsForAnUnknownType)
{
    fxpack::CChannelLfos lfos;
    ASSERT_TRUE(lfos.Create(2, 44100.f, kFxLfoSine));
    EXPECT_EQ(lfos.SetType(kFxLfoSine, 110.25f), 0);
    EXPECT_EQ(lfos.SetPhaseOffset(kFxPhase90), 0);
    lfos.Reset();
    std::vector<float> left, right;
    for (int n = 0; n < 800; ++n) {
        left.push_back(lfos[0].GetVal());
        right.push_back(lfos[1].GetVal());
    }
    for (int n = 1; n < 700; ++n) {
        const float later = 0.5f * (left[std::size_t(n + 99)] + left[std::size_t(n + 100)]);
        EXPECT_NEAR(right[std::size_t(n)], later, 1e-4) << n;
    }

    CLFO* before = &lfos[1];
    EXPECT_EQ(lfos.SetType(fxLfoType_t(7), 1.f), 2);
    EXPECT_EQ(&lfos[1], before);
    EXPECT_EQ(lfos.GetType(), kFxLfoSine);
    EXPECT_EQ(lfos.SetType(kFxLfoTriangle, 1.f), 0);
    EXPECT_EQ(lfos.GetType(), kFxLfoTriangle);
    EXPECT_EQ(lfos.GetPhaseOffset(), kFxPhase90);
}

} // namespace
