#include "dsp/effects/reverb/early_refl.h"

#include "dsp/base/dsp_result.h"

#include <algorithm>

namespace fxreverb {

int CEarlyRefl::ScaledDelay(float seconds, float rate, float scale)
{
    return static_cast<int>((seconds * rate + 0.5f) * scale);
}

CEarlyRefl::CEarlyRefl(float sampleRate, float gain)
    : m_fSampleRate(sampleRate)
    , m_iCross(static_cast<int>(0.0008f * sampleRate + 1.5f))
{
    for (int i = 0; i < kTaps; ++i) {
        m_afGain[i] = kTapGains[i] * gain;
    }
    ScaleDelays(1.f);
    // The longest tap after a push is k samples back, which needs k + 1 slots.
    const int longest = ScaledDelay(kTapSeconds[kTaps - 1], sampleRate, kMaxDelayScale) + 1;
    const int mainLength = std::max(static_cast<int>(0.1f * sampleRate + 1.5f), longest);
    int result = CRingBuffer<float>::CreateInstance(m_pMain, static_cast<unsigned int>(mainLength));
    // Likewise the cross tap of c samples needs c + 1 slots.
    for (int c = 0; c < 2 && result == kDspOk; ++c) {
        result = CRingBuffer<float>::CreateInstance(m_apCross[c], static_cast<unsigned int>(m_iCross + 1));
    }
    m_iCreateResult = result;
}

CEarlyRefl::~CEarlyRefl()
{
    for (CRingBuffer<float>* ring : {m_pMain, m_apCross[0], m_apCross[1]}) {
        if (ring) {
            CRingBuffer<float>::DestroyInstance(ring);
        }
    }
}

void CEarlyRefl::ScaleDelays(float scale)
{
    for (int i = 0; i < kTaps; ++i) {
        m_aiDelay[i] = ScaledDelay(kTapSeconds[i], m_fSampleRate, scale);
    }
}

void CEarlyRefl::ProcessSample(float x, float* out, LPFilterIntermediateOutput_t selector)
{
    float o[2] = {0.f, 0.f};
    const int p = selector == kChannel0 ? 1 : 0;
    const int q = 1 - p;

    m_pMain->Push(m_inputLP.ProcessSample(x));
    o[p] += m_afGain[0] * m_pMain->Tap(m_aiDelay[0]);
    o[q] += m_afGain[1] * m_pMain->Tap(m_aiDelay[1]);
    o[p] += m_afGain[2] * m_pMain->Tap(m_aiDelay[2]);
    o[q] += m_afGain[3] * m_pMain->Tap(m_aiDelay[3]);
    o[p] += m_afGain[4] * m_pMain->Tap(m_aiDelay[4]);
    o[q] += m_afGain[5] * m_pMain->Tap(m_aiDelay[5]);

    m_apCross[0]->Push(o[0]);
    m_apCross[1]->Push(o[1]);
    out[0] = 0.7f * (o[1] + m_crossLP[0].ProcessSample(m_apCross[0]->Tap(m_iCross)));
    out[1] = 0.7f * (o[0] + m_crossLP[1].ProcessSample(m_apCross[1]->Tap(m_iCross)));
}

void CEarlyRefl::ProcessBlock(const float* x, float* out0, float* out1, int n, LPFilterIntermediateOutput_t selector)
{
    if (n <= 0) {
        return;
    }
    Runner run(*this, selector);
    for (int i = 0; i < n; ++i) {
        run.Step(x[i], out0[i], out1[i]);
    }
    run.Finish();
}

void CEarlyRefl::Reset()
{
    m_pMain->Reset();
    m_apCross[0]->Reset();
    m_apCross[1]->Reset();
    m_inputLP.m_fState = 0.f;
    m_crossLP[0].m_fState = 0.f;
    m_crossLP[1].m_fState = 0.f;
}

} // namespace fxreverb
