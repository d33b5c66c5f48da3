// The twelve continuous parameters of the reverb engine, and the energy and
// balance updates that keep the estimated total of early reflections and
// late reverberation when the balance moves. Setters write every processing
// channel; getters read the first channel's blocks. The logarithmic energy
// estimates use the natural logarithm as the engine always has.
#include "dsp/effects/reverb/reverb.h"

#include "dsp/base/dsp_result.h"

#include <algorithm>
#include <cmath>

namespace fxreverb {
namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr double kDbPerNeper = 8.68588924407959;
constexpr float kLivenessScale = 1.7235299f;
// A tank decay above this counts as endless: GetReverbTime reports 1e38, and the energy estimates
// use a huge late level instead of the time-based one.
constexpr float kHoldDecayLimit = 0.996f;

// Clamps `value` into [low, high]; kDspErrInvalidArgument when it had to.
int clampInto(float& value, float low, float high)
{
    if (value < low) {
        value = low;
        return kDspErrInvalidArgument;
    }
    if (value > high) {
        value = high;
        return kDspErrInvalidArgument;
    }
    return kDspOk;
}

// The reverberation time a tank decay stands for, in double, rounded to single.
float timeOfDecay(float decay)
{
    // Inverse of SetReverbTime's mapping. Seconds 4/3 give atan(1) and a decay of 0.5, and
    // timeOfDecay(0.5) = tan(pi/4) x 4/3 gives back 4/3.
    return static_cast<float>(std::tan(static_cast<double>(decay * kHalfPi)) * 1.3333333333333333);
}

// For example, 6 dB gives exp(6 x 0.1151) ≈ 1.995.
float linearFromDb(float dB) { return std::exp(dB * 0.05f * 2.3025851f); }

} // namespace

int CReverb::SetWetness(float wetness)
{
    // Every comparison with NaN is false, so clampInto would let it through unchanged. Each setter
    // therefore rejects NaN first and leaves its state untouched.
    if (std::isnan(wetness)) {
        return kDspErrInvalidArgument;
    }
    const int result = clampInto(wetness, 0.f, 1.f);
    m_fWetness = wetness;
    // Wet and dry always sum to 1: wetness 0.3 gives dry 0.7.
    m_fDry = 1.f - wetness;
    return result;
}

int CReverb::SetPreDelay(float seconds)
{
    if (std::isnan(seconds)) {
        return kDspErrInvalidArgument;
    }
    const int result = clampInto(seconds, 0.f, 0.3f);
    setPreDelayTime(seconds);
    return result;
}

int CReverb::SetBassBoost(float dB)
{
    if (std::isnan(dB)) {
        return kDspErrInvalidArgument;
    }
    const int result = clampInto(dB, -18.f, 18.f);
    for (int c = 0; c < m_iProcChannels; ++c) {
        m_apBass[c]->m_fGain = dB;
        m_apBass[c]->m_iCoeffsDue = 1;
    }
    return result;
}

int CReverb::SetHighCut(float hz)
{
    if (std::isnan(hz)) {
        return kDspErrInvalidArgument;
    }
    // The top cutoff follows the sample rate divided by m_iFactor. At 48000 Hz, m_iFactor 1 gives
    // 21818 Hz, so 18000 applies; m_iFactor 4 gives about 5454 Hz.
    const float limit = std::min(18000.f, m_fSampleRate / static_cast<float>(m_iFactor) / 2.2f);
    const int result = clampInto(hz, 100.f, limit);
    for (int c = 0; c < m_iProcChannels; ++c) {
        m_apLowPass[c]->SetCutOff(hz);
    }
    return result;
}

float CReverb::GetHighCut() const { return m_apLowPass[0]->GetCutOff(); }

int CReverb::SetLPAmount(float amount)
{
    if (std::isnan(amount)) {
        return kDspErrInvalidArgument;
    }
    int result = kDspOk;
    // The amount is kept strictly inside (0, 1), so both damping coefficients stay nonzero. An
    // amount of 0.3 gives m_fA 0.7, and m_fB is derived from m_fA.
    if (static_cast<double>(amount) < 0.0005) {
        amount = 0.0005f;
        result = kDspErrInvalidArgument;
    } else if (static_cast<double>(amount) > 0.9995) {
        amount = 0.9995f;
        result = kDspErrInvalidArgument;
    }
    for (int c = 0; c < m_iProcChannels; ++c) {
        for (CTank* half : m_apTank[c]) {
            half->m_damping.m_fA = 1.f - amount;
            half->m_damping.m_fB = 1.f - half->m_damping.m_fA;
        }
    }
    return result;
}

float CReverb::GetLPAmount() const { return 1.f - m_apTank[0][0]->m_damping.m_fA; }

int CReverb::SetReverbTime(float seconds)
{
    if (std::isnan(seconds)) {
        return kDspErrInvalidArgument;
    }
    int result = kDspOk;
    float decay = 0.f;
    // A negative time sets decay 0 and reports the error. Otherwise decay grows from 0 towards 1
    // as the time grows.
    if (seconds < 0.f) {
        result = kDspErrInvalidArgument;
    } else {
        decay = static_cast<float>(0.6366197546520227 * std::atan(0.75 * static_cast<double>(seconds)));
    }
    // The order matters: updateEnergy reads the new tank decay, and updateBalance reads the
    // m_fReference that updateEnergy has just written.
    setDecay(decay);
    updateEnergy();
    updateBalance();
    return result;
}

float CReverb::GetReverbTime() const
{
    const float decay = m_apTank[0][0]->m_fDecay;
    return decay > kHoldDecayLimit ? 1e38f : timeOfDecay(decay);
}

int CReverb::SetERLRBalance(float balance)
{
    if (std::isnan(balance)) {
        return kDspErrInvalidArgument;
    }
    const int result = clampInto(balance, -1.f, 1.f);
    m_fBalance = balance;
    updateBalance();
    return result;
}

int CReverb::SetERGain(float dB)
{
    if (std::isnan(dB)) {
        return kDspErrInvalidArgument;
    }
    // At -96 dB or below the reflections switch off completely, and GetERGain then reports -60.
    const float g = dB <= -96.f ? 0.f : linearFromDb(dB);
    for (int c = 0; c < m_iProcChannels; ++c) {
        for (int t = 0; t < CEarlyRefl::kTaps; ++t) {
            m_apEarly[c]->m_afGain[t] = CEarlyRefl::kTapGains[t] * g;
        }
    }
    updateEnergy();
    return kDspOk;
}

float CReverb::GetERGain() const
{
    const float e1 = linearEarlyGain();
    // Gains below 0.001 report -60 dB rather than taking the log of a value near zero.
    return e1 < 0.001f ? -60.f : static_cast<float>(std::log(static_cast<double>(e1)) * kDbPerNeper);
}

int CReverb::SetLRGain(float dB)
{
    if (std::isnan(dB)) {
        return kDspErrInvalidArgument;
    }
    // The 0.7 factor is removed again by linearLateGain, so 0 dB reads back as 0 dB.
    const float g = dB <= -96.f ? 0.f : 0.7f * linearFromDb(dB);
    for (int c = 0; c < m_iProcChannels; ++c) {
        m_apTank[c][0]->m_fTapGain = g;
        m_apTank[c][1]->m_fTapGain = g;
    }
    updateEnergy();
    return kDspOk;
}

float CReverb::GetLRGain() const
{
    // A switched-off late reverberation reads like switched-off reflections.
    const float l = linearLateGain();
    return l <= 0.f ? -60.f : static_cast<float>(std::log(static_cast<double>(l)) * kDbPerNeper);
}

int CReverb::SetLiveness(float liveness)
{
    if (std::isnan(liveness)) {
        return kDspErrInvalidArgument;
    }
    const int result = clampInto(liveness, 0.f, 1.f);
    // Liveness 1 gives 1.7235299 x 0.00030880817 ≈ 0.00053224 s on the first all-pass of the first
    // half, which is exactly GetLiveness's divisor, so the value reads back as 1.
    const float a = liveness * kLivenessScale;
    for (int c = 0; c < m_iProcChannels; ++c) {
        for (int h = 0; h < 2; ++h) {
            m_apTank[c][h]->m_pAllPass1->SetExcursion(a * kTankExcursion[h][0]);
            m_apTank[c][h]->m_pAllPass2->SetExcursion(a * kTankExcursion[h][1]);
        }
    }
    return result;
}

float CReverb::GetLiveness() const { return m_apTank[0][0]->m_pAllPass1->GetExcursion() / 0.00053224014f; }

int CReverb::SetDiffusion(float diffusion)
{
    if (std::isnan(diffusion)) {
        return kDspErrInvalidArgument;
    }
    const int result = clampInto(diffusion, 0.f, 1.f);
    // Uses the current decay plus 0.15, clamped to [0.25, 0.5]. A decay of 0.5 gives 0.5, 0.2
    // gives 0.35, and 0 gives 0.25.
    const float tankSecond = std::max(0.25f, std::min(0.5f, m_apTank[0][0]->m_fDecay + 0.15f));
    for (int c = 0; c < m_iProcChannels; ++c) {
        m_apDiffuser[c][0]->SetCoeff(diffusion);
        m_apDiffuser[c][1]->SetCoeff(diffusion);
        // The last two diffusers get 0.1 less, floored at 0, so a diffusion of 0.05 gives them 0.
        m_apDiffuser[c][2]->SetCoeff(std::max(0.f, diffusion - 0.1f));
        m_apDiffuser[c][3]->SetCoeff(std::max(0.f, diffusion - 0.1f));
        for (CTank* half : m_apTank[c]) {
            half->m_pAllPass1->SetCoeff(-diffusion);
            half->m_pAllPass2->SetCoeff(tankSecond);
        }
    }
    return result;
}

float CReverb::GetDiffusion() const { return m_apDiffuser[0][0]->GetCoeff(); }

int CReverb::SetBuildUpSteepness(float steepness)
{
    if (std::isnan(steepness)) {
        return kDspErrInvalidArgument;
    }
    m_fSteepness = steepness;
    const int result = clampInto(steepness, 0.f, 1.f);
    // The factor runs from 0.5 to 1.5 and scales every base delay; a steepness of 0.5 keeps the
    // base times.
    const float f = steepness + 0.5f;
    for (int c = 0; c < m_iProcChannels; ++c) {
        for (int d = 0; d < 4; ++d) {
            m_apDiffuser[c][d]->SetDelayTime(f * kDiffuserSeconds[d]);
        }
        for (int h = 0; h < 2; ++h) {
            m_apTank[c][h]->m_pAllPass1->SetDelayTime(f * m_aTankParam[h].ap1Delay);
            m_apTank[c][h]->m_pAllPass2->SetDelayTime(f * m_aTankParam[h].ap2Delay);
        }
    }
    return result;
}

void CReverb::updateEnergy()
{
    const float decay = m_apTank[0][0]->m_fDecay;
    const double lateDb =
        decay > kHoldDecayLimit ? 2.195121881038323e38 : 2.1951219512195124 * static_cast<double>(timeOfDecay(decay)) - 11.0;
    const float e1 = linearEarlyGain();
    // Early energy is 10^((20 ln e1 - 13) / 10). With e1 = 1 that gives 10^-1.3 ≈ 0.050.
    const float early = e1 > 1e-6f ? std::pow(10.f, (20.f * std::log(e1) - 13.f) * 0.1f) : 0.f;
    const float l = linearLateGain();
    double late = l > 1e-6f ? std::pow(10.0, (lateDb + 20.0 * std::log(static_cast<double>(l))) * 0.1) : 0.0;
    // Capping at 1e38 keeps the float conversion of the sum finite, even in hold, where lateDb is
    // enormous.
    if (late > 9.999999680285692e37) {
        late = 1e38;
    }
    m_fReference = static_cast<float>(static_cast<double>(early) + late);
}

void CReverb::updateBalance()
{
    // A balance of zero leaves both outputs at unity and skips the energy arithmetic.
    if (std::fabs(m_fBalance) <= 1e-6f) {
        m_fEarlyOut = 1.f;
        m_fLateOut = 1.f;
        return;
    }
    const float decay = m_apTank[0][0]->m_fDecay;
    const float lateDb = decay > kHoldDecayLimit ? 2.1951219898707645e38f : 2.195122f * timeOfDecay(decay) - 11.f;
    // Moves early reflections by -8 dB per unit of balance. A balance of 1 gives m_fEarlyOut =
    // 10^-0.8 ≈ 0.158, and -1 gives about 6.31.
    const float gd = -8.f * m_fBalance;
    const float e1 = linearEarlyGain();
    const float v = std::pow(10.f, (20.f * std::log(e1) - 13.f + gd) * 0.1f);
    const float r = m_fReference;
    const float l = linearLateGain();
    m_fEarlyOut = std::pow(10.f, gd * 0.1f);
    if (l <= 0.f) {
        // The late reverberation is off: nothing to raise.
        m_fLateOut = 0.f;
        return;
    }
    // Picks the late gain so that late energy fills the reference minus the shifted early energy
    // v. The min keeps the log's argument at least 1e-6, so it stays positive even when v exceeds
    // the reference.
    const float w = 4.3429446f * std::log(r - std::min(r - 1e-6f, v)) - (20.f * std::log(l) + lateDb);
    m_fLateOut = std::pow(10.f, w * 0.1f);
}

} // namespace fxreverb
