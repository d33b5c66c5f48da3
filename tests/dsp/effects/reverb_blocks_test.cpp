// The reverb's small blocks: delay line, oscillators, one-pole and all-pass.
#include "dsp/base/dsp_instance.h"
#include "dsp/base/dsp_result.h"
#include "dsp/effects/reverb/all_pass.h"
#include "dsp/effects/reverb/frac_delay.h"
#include "dsp/effects/reverb/lfo.h"
#include "dsp/effects/reverb/one_pole.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

namespace {

using fxreverb::CAllPass;
using fxreverb::CFracDelay;
using fxreverb::CLFO;
using fxreverb::COnePole;

TEST(ReverbDelayLine, IsAskedForTheMaximumDelayRoundedAndGetsAPowerOfTwoRing)
{
    CFracDelay* line = nullptr;
    ASSERT_EQ(CFracDelay::CreateInstance(line, 44100, 0.1f), kDspOk);
    EXPECT_EQ(line->GetRequestedLength(), 4410);
    EXPECT_EQ(line->GetRing()->m_iCapacity, 8192);
    EXPECT_EQ(line->GetSampleRate(), 44100.f);
    EXPECT_EQ(CFracDelay::DestroyInstance(line), kDspOk);
    EXPECT_EQ(line, nullptr);
    EXPECT_EQ(CFracDelay::DestroyInstance(line), kDspErrInvalidArgument);
}

TEST(ReverbDelayLine, AZeroLengthIsRefusedInsteadOfReportedAsMade)
{
    CFracDelay* line = reinterpret_cast<CFracDelay*>(0x1);
    EXPECT_EQ(CFracDelay::CreateInstance(line, 44100, 0.f), kDspErrInvalidArgument);
    EXPECT_EQ(line, nullptr);
}

TEST(ReverbDelayLine, ReadsThePushedSamplesAtWholeAndHalfPositions)
{
    CFracDelay* line = nullptr;
    ASSERT_EQ(CFracDelay::CreateInstance(line, 1000, 0.016f), kDspOk);
    for (int i = 0; i < 40; ++i) { // past the 16-sample ring's end
        line->Push(static_cast<float>(i));
    }
    EXPECT_EQ(line->Read(1.f), 39.f);
    EXPECT_EQ(line->GetLastOutput(), 39.f);
    EXPECT_EQ(line->Read(1.5f), 38.5f);
    EXPECT_EQ(line->Read(4.25f), 35.75f);
    EXPECT_EQ(line->Tap(0), 39.f);
    EXPECT_EQ(line->Tap(3), 36.f);
    line->Reset();
    EXPECT_EQ(line->Read(1.f), 0.f);
    EXPECT_EQ(line->Tap(15), 0.f);
    CFracDelay::DestroyInstance(line);
}

// PushRead over blocks equals one Push and one Read per sample, bit for bit,
// at every read position: next to the newest sample, fractional, up to the
// ring's far end and beyond it (where the reads wrap onto newer samples).
TEST(ReverbDelayLine, BlockPushReadMatchesPushAndReadOneByOne)
{
    struct Case {
        float position;
        int block;
    };
    // A 64-slot ring; positions around where a block's reads start to meet
    // its own pushes across the wrap (capacity less the block).
    const Case cases[] = {{1.f, 64},   {1.f, 3},  {1.25f, 64}, {2.5f, 5},   {7.75f, 4},
                          {30.5f, 17}, {58.f, 6}, {58.5f, 6},  {59.f, 6},   {60.5f, 4},
                          {62.25f, 1}, {63.f, 2}, {63.5f, 64}, {70.25f, 8}, {200.f, 16}};
    for (const Case& c : cases) {
        CFracDelay* block = nullptr;
        CFracDelay* single = nullptr;
        ASSERT_EQ(CFracDelay::CreateInstance(block, 1000, 0.064f), kDspOk);
        ASSERT_EQ(CFracDelay::CreateInstance(single, 1000, 0.064f), kDspOk);
        ASSERT_EQ(block->GetRing()->m_iCapacity, 64);
        std::vector<float> in(static_cast<std::size_t>(c.block));
        int sample = 0;
        for (int round = 0; round < 21; ++round) { // past the ring's end several times, at every offset
            for (float& v : in) {
                v = std::sin(0.37f * static_cast<float>(sample++)) + 0.001f * static_cast<float>(round);
            }
            std::vector<float> out(in.size());
            block->PushRead(in.data(), out.data(), c.block, c.position);
            for (std::size_t i = 0; i < in.size(); ++i) {
                single->Push(in[i]);
                const float expected = single->Read(c.position);
                ASSERT_EQ(std::bit_cast<std::uint32_t>(out[i]), std::bit_cast<std::uint32_t>(expected))
                    << "position " << c.position << " block " << c.block << " round " << round << " sample " << i;
            }
            ASSERT_EQ(block->GetRing()->m_iWriteIdx, single->GetRing()->m_iWriteIdx);
            ASSERT_EQ(block->GetRing()->m_iPrevIdx, single->GetRing()->m_iPrevIdx);
            ASSERT_EQ(block->GetLastOutput(), single->GetLastOutput());
        }
        // In place, as the reverb's pre-delay runs it.
        std::vector<float> inPlace(static_cast<std::size_t>(c.block), 0.5f);
        block->PushRead(inPlace.data(), inPlace.data(), c.block, c.position);
        for (std::size_t i = 0; i < inPlace.size(); ++i) {
            single->Push(0.5f);
            ASSERT_EQ(std::bit_cast<std::uint32_t>(inPlace[i]), std::bit_cast<std::uint32_t>(single->Read(c.position)))
                << "in place, position " << c.position << " block " << c.block;
        }
        CFracDelay::DestroyInstance(block);
        CFracDelay::DestroyInstance(single);
    }
}

TEST(ReverbOscillators, TheSineFollowsSinAndRestartsOnSetFreq)
{
    DspInstance<CLFO> lfo;
    ASSERT_EQ(dspCreateInstance(lfo, 44100, CLFO::kLFOSine), kDspOk);
    for (int round = 0; round < 2; ++round) {
        lfo->SetFreq(1.f);
        double worst = 0.0;
        for (int n = 1; n <= 44100; ++n) {
            const double expected = std::sin(2.0 * std::numbers::pi * n / 44100.0);
            worst = std::max(worst, std::fabs(lfo->GetVal() - expected));
        }
        EXPECT_LT(worst, 2e-4) << round;
    }
    lfo->SetPhase(CLFO::kLFOPhase3); // the cosine, upright
    lfo->SetFreq(100.f);
    EXPECT_NEAR(lfo->GetVal(), std::cos(2.0 * std::numbers::pi * 100.0 * 0.5 / 44100.0), 1e-5);
    lfo->SetPhase(CLFO::kLFOPhase0); // the sine, inverted
    lfo->SetFreq(100.f);
    EXPECT_NEAR(lfo->GetVal(), -std::sin(2.0 * std::numbers::pi * 100.0 / 44100.0), 1e-5);
}

TEST(ReverbOscillators, SawAndTriangleSpanOnePeriodPerCycle)
{
    // 100 Hz at 8000 Hz: 80 samples per period.
    DspInstance<CLFO> triangle;
    ASSERT_EQ(dspCreateInstance(triangle, 8000, CLFO::kLFOTriangle), kDspOk);
    triangle->SetFreq(100.f);
    for (int n = 1; n <= 160; ++n) {
        const double phase = std::fmod(n / 80.0, 1.0);
        const double expected = (phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase) * 0.9996644;
        ASSERT_NEAR(triangle->GetVal(), expected, 1e-4) << n;
    }
    triangle->SetPhase(CLFO::kLFOPhase2);
    triangle->Reset();
    EXPECT_NEAR(triangle->GetVal(), 1.0 - 4.0 / 80.0, 1e-3); // inverted

    // The saw 2 (phase - 0.5) is smoothed by a one-pole of 0.999; once its
    // start has died away the output trails the ramp by 999 steps of its slope.
    DspInstance<CLFO> saw;
    ASSERT_EQ(dspCreateInstance(saw, 8000, CLFO::kLFOSaw), kDspOk);
    const double increment = 0.5 / 8000.0;
    const double lag = 2.0 * increment * 999.0;
    for (const auto& [phase, sign] : {std::pair{CLFO::kLFOPhase0, 1.0}, std::pair{CLFO::kLFOPhase2, -1.0}}) {
        saw->SetPhase(phase);
        saw->Reset();
        saw->SetFreq(0.5f);
        float y = 0.f;
        for (int n = 1; n <= 12000; ++n) { // three quarters of a period
            y = saw->GetVal();
        }
        EXPECT_NEAR(y, sign * (0.5 - lag), 1e-3) << phase;
    }
}

TEST(ReverbOscillators, NoiseRestartsFromTheSameGeneratorStateAndTheConstantIsOne)
{
    // Two oscillators start from different random states; after SetFreq
    // both generators run from 0 and give the same smoothed sequence.
    DspInstance<CLFO> a;
    DspInstance<CLFO> b;
    ASSERT_EQ(dspCreateInstance(a, 44100, CLFO::kLFONoise), kDspOk);
    ASSERT_EQ(dspCreateInstance(b, 44100, CLFO::kLFONoise), kDspOk);
    a->SetFreq(0.1f);
    b->SetFreq(3.f);
    float peak = 0.f;
    for (int n = 0; n < 100000; ++n) {
        const float v = a->GetVal();
        ASSERT_EQ(b->GetVal(), v) << n;
        peak = std::max(peak, std::fabs(v));
    }
    EXPECT_GT(peak, 0.f);
    EXPECT_LT(peak, 0.07f);

    DspInstance<CLFO> constant;
    ASSERT_EQ(dspCreateInstance(constant, 44100, CLFO::kLFONone), kDspOk);
    constant->SetFreq(5.f);
    constant->SetPhase(CLFO::kLFOPhase2);
    EXPECT_EQ(constant->GetVal(), 1.f);
}

TEST(ReverbOscillators, UnknownTypesAreRefused)
{
    for (int type : {5, -1}) {
        CLFO* lfo = reinterpret_cast<CLFO*>(0x1);
        EXPECT_EQ(CLFO::CreateInstance(lfo, 44100, static_cast<CLFO::LFOType>(type)), kDspErrInvalidArgument);
        EXPECT_EQ(lfo, reinterpret_cast<CLFO*>(0x1)) << type;
    }
    CLFO* none = nullptr;
    EXPECT_EQ(CLFO::DestroyInstance(none), kDspOk);
}

TEST(ReverbOnePole, OnlyStatesOfTinyMagnitudeAreCleared)
{
    struct Case {
        float state;
        float expected; // output for input 0 with a = 0, b = 1
    };
    const Case cases[] = {{-0.5f, -0.5f}, {0.5f, 0.5f}, {-1e-22f, 0.f}, {1e-22f, 0.f}, {-2e-21f, -2e-21f}};
    for (const Case& c : cases) {
        COnePole lp(0.f, 1.f);
        lp.m_fState = c.state;
        EXPECT_EQ(lp.ProcessSample(0.f), c.expected) << c.state;
    }
}

TEST(ReverbOnePole, ASineThroughTheCrossFilterKeepsNoDcOffset)
{
    // a = 0.15, b = 0.85 (the reflections' cross filters); 441 Hz at 44.1 kHz,
    // 100 samples a period. Clearing negative states would rectify the memory
    // and leave a large positive mean.
    COnePole lp(0.15f, 0.85f);
    double sum = 0.0;
    double power = 0.0;
    const int periods = 200;
    for (int n = 0; n < 100 * (periods + 10); ++n) {
        const float y = lp.ProcessSample(static_cast<float>(std::sin(2.0 * std::numbers::pi * n / 100.0)));
        if (n >= 1000) {
            sum += y;
            power += double(y) * y;
        }
    }
    const double mean = sum / (100.0 * periods);
    const double rms = std::sqrt(power / (100.0 * periods));
    EXPECT_LT(std::fabs(mean), 1e-4 * rms);
    // The magnitude of 0.15 / (1 - 0.85 z^-1) at 441 Hz.
    const double w = 2.0 * std::numbers::pi / 100.0;
    const double gain = 0.15 / std::sqrt(1.0 - 2.0 * 0.85 * std::cos(w) + 0.85 * 0.85);
    EXPECT_NEAR(rms, gain / std::sqrt(2.0), 1e-4);
}

TEST(ReverbAllPass, AnUnmodulatedImpulseResponseRepeatsEveryDelayPlusOne)
{
    // D x rate = 10 exactly (10 / 1024 s at 1024 Hz): the echoes come 11 samples apart.
    DspInstance<CAllPass> ap;
    ASSERT_EQ(dspCreateInstance(ap, 1024, 10.f / 1024.f, 0.f, 0.f, 0.75f, false), kDspOk);
    std::vector<float> in(40, 0.f);
    in[0] = 1.f;
    std::vector<float> out(in.size());
    ap->Process(in.data(), out.data(), static_cast<int>(in.size()));
    for (size_t n = 0; n < out.size(); ++n) {
        float expected = 0.f;
        if (n == 0) {
            expected = 0.75f;
        } else if (n == 11) {
            expected = 0.4375f;
        } else if (n == 22) {
            expected = -0.75f * 0.4375f;
        } else if (n == 33) {
            expected = 0.75f * 0.75f * 0.4375f;
        }
        EXPECT_FLOAT_EQ(out[n], expected) << n;
    }
    ap->Reset();
    EXPECT_EQ(ap->ProcessSample(0.f), 0.f);
}

TEST(ReverbAllPass, PlainAndNestedAllPassesKeepTheEnergyOfAnImpulse)
{
    // An all-pass passes every frequency at gain 1, so its impulse response
    // has unit energy; a nested all-pass in place of the delay keeps that.
    // Whole-sample delays (1024 Hz), as linear interpolation would lose some.
    for (const bool nested : {false, true}) {
        DspInstance<CAllPass> ap;
        ASSERT_EQ(dspCreateInstance(ap, 1024, 0.125f, 0.f, 0.f, 0.6f, nested), kDspOk);
        if (nested) {
            ASSERT_NE(ap->GetNested(), nullptr);
            EXPECT_FLOAT_EQ(ap->GetNested()->GetCoeff(), std::sqrt(0.5f * 0.6f));
            EXPECT_FLOAT_EQ(ap->GetNested()->GetDelayTime(), 0.25f / 3.01f + 0.007f);
            ap->GetNested()->SetDelayTime(16.f / 1024.f);
        } else {
            EXPECT_EQ(ap->GetNested(), nullptr);
        }
        double energy = 0.0;
        for (int n = 0; n < 1024 * 60; ++n) {
            const double y = ap->ProcessSample(n == 0 ? 1.f : 0.f);
            energy += y * y;
        }
        EXPECT_NEAR(energy, 1.0, 1e-5) << nested;
    }
}

TEST(ReverbAllPass, CoefficientAndDelayReachTheNestedAllPass)
{
    DspInstance<CAllPass> ap;
    ASSERT_EQ(dspCreateInstance(ap, 44100, 0.01f, 0.f, 0.f, 0.7f, true), kDspOk);
    EXPECT_EQ(ap->SetCoeff(0.5f), 0);
    EXPECT_EQ(ap->SetDelayTime(0.02f), 0);
    EXPECT_FLOAT_EQ(ap->GetNested()->GetCoeff(), std::sqrt(0.4f * 0.5f));
    EXPECT_FLOAT_EQ(ap->GetNested()->GetDelayTime(), 0.04f / 3.01f + 0.007f);
    EXPECT_EQ(ap->GetNested()->GetNested(), nullptr);
}

TEST(ReverbAllPass, TheSweptReadFollowsTheSine)
{
    // Excursion 2 ms around a 5 ms delay, sine at 50 Hz: the line is read
    // at (5 ms + 2 ms sin(2 pi 50 n / rate)) x rate + 1. With g = 0 the
    // output is that read of a ramp input, so it shows the position.
    DspInstance<CAllPass> ap;
    ASSERT_EQ(dspCreateInstance(ap, 48000, 0.005f, 0.002f, 50.f, 0.f, false), kDspOk);
    for (int n = 0; n < 2000; ++n) {
        const float y = ap->ProcessSample(static_cast<float>(n));
        const double delay = (0.005 + 0.002 * std::sin(2.0 * std::numbers::pi * 50.0 * (n + 1) / 48000.0)) * 48000.0;
        if (n > 400) {
            ASSERT_NEAR(y, n - delay - 1.0, 0.02) << n;
        }
    }
    EXPECT_EQ(ap->SetExcursion(0.001f), 0);
    EXPECT_EQ(ap->GetExcursion(), 0.001f);
}

TEST(ReverbAllPass, ANegativeRateIsRefused)
{
    CAllPass* ap = reinterpret_cast<CAllPass*>(0x1);
    EXPECT_EQ(CAllPass::CreateInstance(ap, -1, 0.01f, 0.f, 0.f, 0.5f, false), kDspErrInvalidArgument);
    EXPECT_EQ(ap, nullptr);
    EXPECT_EQ(CAllPass::DestroyInstance(ap), kDspErrInvalidArgument);
}

} // namespace
