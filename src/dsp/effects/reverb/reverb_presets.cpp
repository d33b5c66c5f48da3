// The seven room settings of the reverb engine. A room writes its values
// straight into the blocks, more than the twelve parameters reach: the early
// reflection delay scale, the tank damping and the diffuser and tank
// all-pass coefficients.
#include "dsp/effects/reverb/reverb.h"

#include "dsp/base/dsp_result.h"

#include <algorithm>

namespace fxreverb {
namespace {

struct Room {
    float cutOffCap;    // Hz
    float preDelay;     // s
    float bassBoost;    // dB
    float lateGain;     // dB
    float diffusion1;   // input diffusers 1 and 2
    float diffusion2;   // input diffusers 3 and 4
    float earlyFactor;  // times the base tap gains
    float earlyScale;   // early reflection delay scale
    float decay;
    float dampingA;
    float tankCoeff1;   // first all-pass of both halves
    float tankCoeff2;   // second all-pass of both halves
    float excursionFactor;
};

constexpr Room kRooms[kReverbPresetCount] = {
    {8000.f, 0.01f, 3.f, 0.f, 0.75f, 0.625f, 1.f, 3.48f, 0.5f, 0.9895f, -0.7f, 0.5f, 1.f},
    {6000.f, 0.02f, 4.f, 0.f, 0.8f, 0.7f, 1.f, 3.72f, 0.65f, 0.9995f, -0.9f, 0.5f, 1.1f},
    {16000.f, 0.001f, -6.f, 0.f, 0.8f, 0.75f, 1.2f, 2.4f, 0.6f, 0.9999f, -0.7f, 0.5f, 0.4f},
    {5000.f, 0.035f, 9.f, 0.f, 0.95f, 0.75f, 0.65f, 4.f, 0.8f, 0.5f, -0.85f, 0.5f, 1.2f},
    {8000.f, 0.001f, 0.f, -6.f, 0.25f, 0.45f, 2.5f, 3.f, 1e-7f, 0.9995f, -0.15f, 0.4f, 0.4f},
    {5000.f, 0.001f, 0.f, -6.f, 0.25f, 0.45f, 1.f, 3.f, 0.01f, 0.9995f, -0.15f, 0.4f, 0.4f},
    {6000.f, 0.001f, 0.f, -6.f, 0.25f, 0.45f, 2.f, 1.6f, 0.01f, 0.9995f, -0.15f, 0.4f, 0.1f},
};

} // namespace

int CReverb::SetPreset(ReverbPresets_t_tag preset)
{
    m_fSteepness = 0.5f;
    if (static_cast<unsigned>(preset) >= static_cast<unsigned>(kReverbPresetCount)) {
        return kBadPreset;
    }
    const Room& room = kRooms[preset];
    const float cutOff =
        std::min({18000.f, m_fSampleRate / static_cast<float>(m_iFactor) / 2.2f, room.cutOffCap});
    for (int c = 0; c < m_iProcChannels; ++c) {
        m_apLowPass[c]->SetCutOff(cutOff);
        m_apBass[c]->m_fGain = room.bassBoost;
        m_apBass[c]->m_iCoeffsDue = 1;
    }
    setPreDelayTime(room.preDelay);
    SetLRGain(room.lateGain);
    for (int c = 0; c < m_iProcChannels; ++c) {
        m_apDiffuser[c][0]->SetCoeff(room.diffusion1);
        m_apDiffuser[c][1]->SetCoeff(room.diffusion1);
        m_apDiffuser[c][2]->SetCoeff(room.diffusion2);
        m_apDiffuser[c][3]->SetCoeff(room.diffusion2);
        CEarlyRefl* early = m_apEarly[c];
        for (int t = 0; t < CEarlyRefl::kTaps; ++t) {
            early->m_afGain[t] = room.earlyFactor * CEarlyRefl::kTapGains[t];
        }
        early->ScaleDelays(room.earlyScale);
        if (preset == kReverbAlternativeRoom2) {
            early->m_inputLP.m_fA = 0.5f;
            early->m_inputLP.m_fB = 0.5f;
        }
        for (int h = 0; h < 2; ++h) {
            CTank* half = m_apTank[c][h];
            half->m_fDecay = room.decay;
            half->m_damping.m_fA = room.dampingA;
            half->m_damping.m_fB = 1.f - room.dampingA;
            half->m_pAllPass1->SetCoeff(room.tankCoeff1);
            half->m_pAllPass2->SetCoeff(room.tankCoeff2);
            half->m_pAllPass1->SetExcursion(room.excursionFactor * kTankExcursion[h][0]);
            half->m_pAllPass2->SetExcursion(room.excursionFactor * kTankExcursion[h][1]);
        }
    }
    m_ePreset = preset;
    updateEnergy();
    updateBalance();
    return kDspOk;
}

} // namespace fxreverb
