// The plate tank half and the early reflections.
#include "dsp/base/dsp_result.h"
#include "dsp/effects/reverb/early_refl.h"
#include "dsp/effects/reverb/tank.h"
#include "dsp/effects/reverb/tank_param.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

using fxreverb::CEarlyRefl;
using fxreverb::CTank;
using fxreverb::TankParam;

TEST(ReverbTank, LengthsAt44100)
{
    const TankParam record = TankParam::FirstHalf(44100);
    CTank half(&record);
    ASSERT_EQ(half.GetCreateResult(), kDspOk);
    EXPECT_EQ(half.m_iD1, 6598);
    EXPECT_EQ(half.m_iD2, 5512);
    EXPECT_EQ(half.m_pLine1->m_iCapacity, 8192);
    EXPECT_EQ(half.m_pLine2->m_iCapacity, 8192);
    const std::array<int, 7> taps = {523, 5375, 1820, 3961, 2949, 277, 1580};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(half.m_aiTap[i], taps[i]) << i;
    }
    // All-pass delays D x rate + 1.
    EXPECT_EQ(std::lround(half.m_pAllPass1->GetDelayTime() * 44100.0 + 1.0), 997);
    EXPECT_EQ(std::lround(half.m_pAllPass2->GetDelayTime() * 44100.0 + 1.0), 2668);
    EXPECT_FLOAT_EQ(half.m_fTapGain, 0.7f);
    EXPECT_FLOAT_EQ(half.m_fDecay, 0.5f);
    EXPECT_FLOAT_EQ(half.m_damping.m_fA, 0.9995f);
    EXPECT_FLOAT_EQ(half.m_damping.m_fB, 1.f - 0.9995f);
}

int firstNonZero(const std::vector<float>& v)
{
    for (size_t n = 0; n < v.size(); ++n) {
        if (v[n] != 0.f) {
            return static_cast<int>(n);
        }
    }
    return -1;
}

// Runs an impulse through a half; records its return and outputs A and B.
struct TankRun {
    std::vector<float> ret, a, b;
    TankRun(CTank& half, int samples)
    {
        for (int n = 0; n < samples; ++n) {
            ret.push_back(half.ProcessSample(n == 0 ? 1.f : 0.f));
            a.push_back(half.m_fOutA);
            b.push_back(half.m_fOutB);
        }
    }
};

TEST(ReverbTank, AnImpulseReachesTheTapsAndTheReturnAtTheirDelays)
{
    // The first all-pass answers at once with its coefficient, -0.7; the
    // tap gain 0.7 then brings -0.49 to output A after tap 0 (523 samples)
    // and +0.49 to output B after tap 4 (2949). The return is that value
    // through line 1 (6598), the damping a, the decay, the second all-pass's
    // immediate 0.5 and line 2 (5512), times the decay again.
    const TankParam record = TankParam::FirstHalf(44100);
    CTank half(&record);
    ASSERT_EQ(half.GetCreateResult(), kDspOk);
    // Reset clears lines and states (the all-pass sines run on, which does
    // not move these first arrivals).
    for (int round = 0; round < 2; ++round) {
        const TankRun run(half, 13000);
        EXPECT_EQ(firstNonZero(run.a), 523) << round;
        EXPECT_NEAR(run.a[523], -0.49f, 1e-6);
        EXPECT_EQ(firstNonZero(run.b), 2949);
        EXPECT_NEAR(run.b[2949], 0.49f, 1e-6);
        EXPECT_EQ(firstNonZero(run.ret), 6598 + 5512);
        EXPECT_NEAR(run.ret[6598 + 5512], 0.5 * 0.5 * 0.5 * 0.9995 * -0.7, 1e-6);
        half.Reset();
        EXPECT_EQ(half.m_fOutA, 0.f);
        EXPECT_EQ(half.m_fOutB, 0.f);
        EXPECT_EQ(half.m_damping.m_fState, 0.f);
    }
}

TEST(ReverbTank, DecayZeroReturnsNothingWhileTheOutputsCarrySignal)
{
    const TankParam record = TankParam::SecondHalf(44100);
    CTank half(&record);
    ASSERT_EQ(half.GetCreateResult(), kDspOk);
    half.m_fDecay = 0.f;
    const TankRun run(half, 20000);
    EXPECT_EQ(firstNonZero(run.ret), -1);
    EXPECT_GE(firstNonZero(run.a), 0);
    EXPECT_GE(firstNonZero(run.b), 0);
}

// Runs an impulse through the reflections with a selector; out[0] and out[1] per sample.
std::array<std::vector<float>, 2> reflect(CEarlyRefl& er, CEarlyRefl::LPFilterIntermediateOutput_t selector,
                                          int samples)
{
    std::array<std::vector<float>, 2> out;
    for (int n = 0; n < samples; ++n) {
        float pair[2];
        er.ProcessSample(n == 0 ? 1.f : 0.f, pair, selector);
        out[0].push_back(pair[0]);
        out[1].push_back(pair[1]);
    }
    return out;
}

TEST(ReverbEarlyReflections, LengthsAt44100)
{
    CEarlyRefl er(44100.f, 1.f);
    ASSERT_EQ(er.GetCreateResult(), kDspOk);
    EXPECT_EQ(er.m_pMain->m_iCapacity, 8192);
    EXPECT_EQ(er.m_iCross, 36);
    EXPECT_EQ(er.m_aiDelay[0], 353);
    EXPECT_EQ(er.m_aiDelay[1], 485);
    EXPECT_EQ(er.m_aiDelay[5], 1235);
    const float gains[] = {0.5f, 0.4f, 0.32f, 0.35f, 0.25f, 0.13f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(er.m_afGain[i], gains[i]);
    }
    er.ScaleDelays(4.f); // the large cathedral's scale
    const int scaled[] = {1413, 1942, 2471, 2648, 3882, 4941};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(er.m_aiDelay[i], scaled[i]) << i;
    }
    CEarlyRefl at48k(48000.f, 1.f);
    EXPECT_EQ(at48k.m_pMain->m_iCapacity, 8192);
}

TEST(ReverbEarlyReflections, AnImpulseReachesEachOutputFromItsOwnTapsAndCrossFedLater)
{
    // Selector 0: 8, 14 and 22 ms to output 0 and 11, 15 and 28 ms to
    // output 1, times 0.7; each output gets the other group 36 samples
    // later through the cross low-pass (a = 0.15). Selector 1 and the mono
    // path exchange the outputs.
    struct Case {
        CEarlyRefl::LPFilterIntermediateOutput_t selector;
        int first; // output that gets the 8 ms tap
    };
    for (const Case c : {Case{CEarlyRefl::kChannel0, 0}, Case{CEarlyRefl::kChannel1, 1}, Case{CEarlyRefl::kMono, 1}}) {
        CEarlyRefl er(44100.f, 1.f);
        ASSERT_EQ(er.GetCreateResult(), kDspOk);
        const auto out = reflect(er, c.selector, 2000);
        const std::vector<float>& early = out[c.first];
        const std::vector<float>& late = out[1 - c.first];
        EXPECT_EQ(firstNonZero(early), 353) << c.selector;
        EXPECT_NEAR(early[353], 0.35f, 1e-6);
        EXPECT_EQ(firstNonZero(late), 353 + 36) << c.selector;
        EXPECT_NEAR(late[353 + 36], 0.7 * 0.15 * 0.5, 1e-6);
        EXPECT_NEAR(late[485], 0.28f, 1e-6);
        EXPECT_NEAR(early[617], 0.7 * 0.32, 1e-6);
        EXPECT_NEAR(late[1235], 0.7 * 0.13, 1e-6);
    }
}

TEST(ReverbEarlyReflections, TheLongestScaledTapReadsTheRightSampleAt38000)
{
    // 28 ms x 4 at 38 kHz is 4258 samples; the 0.1 s line alone would round
    // up to 4096 and put that reflection 162 samples after the impulse.
    CEarlyRefl er(38000.f, 1.f);
    ASSERT_EQ(er.GetCreateResult(), kDspOk);
    er.ScaleDelays(4.f);
    ASSERT_EQ(er.m_aiDelay[5], 4258);
    EXPECT_EQ(er.m_pMain->m_iCapacity, 8192);
    const auto out = reflect(er, CEarlyRefl::kChannel0, 4400);
    EXPECT_EQ(out[1][4258 - 4096], 0.f);
    EXPECT_NEAR(out[1][4258], 0.7 * 0.13, 1e-6);
    EXPECT_EQ(firstNonZero(out[0]), er.m_aiDelay[0]);
}

TEST(ReverbEarlyReflections, TheCrossDelayHoldsWhenItIsAPowerOfTwo)
{
    // At 38400 Hz the cross delay is 32 samples; a ring of exactly 32 would
    // hand back the sample just pushed.
    CEarlyRefl er(38400.f, 1.f);
    ASSERT_EQ(er.GetCreateResult(), kDspOk);
    ASSERT_EQ(er.m_iCross, 32);
    const int k0 = er.m_aiDelay[0];
    const auto out = reflect(er, CEarlyRefl::kChannel0, 1000);
    EXPECT_EQ(firstNonZero(out[1]), k0 + 32);
    EXPECT_NEAR(out[1][k0 + 32], 0.7 * 0.15 * 0.5, 1e-6);
}

TEST(ReverbEarlyReflections, ResetSilencesLinesAndFilters)
{
    CEarlyRefl er(44100.f, 1.f);
    ASSERT_EQ(er.GetCreateResult(), kDspOk);
    er.m_inputLP.m_fA = 0.5f;
    er.m_inputLP.m_fB = 0.5f;
    reflect(er, CEarlyRefl::kChannel0, 400);
    er.Reset();
    EXPECT_EQ(er.m_inputLP.m_fState, 0.f);
    float pair[2];
    for (int n = 0; n < 3000; ++n) {
        er.ProcessSample(0.f, pair, CEarlyRefl::kChannel0);
        ASSERT_EQ(pair[0], 0.f) << n;
        ASSERT_EQ(pair[1], 0.f) << n;
    }
}

} // namespace
