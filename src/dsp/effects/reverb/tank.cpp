#include "dsp/effects/reverb/tank.h"

#include "dsp/base/dsp_result.h"

namespace fxreverb {
namespace {

int samples(float seconds, float rate, float offset)
{
    return static_cast<int>(seconds * rate + offset);
}

} // namespace

CTank::CTank(const TankParam* record)
    : m_fSampleRate(static_cast<float>(record->sampleRate))
    , m_fDecay(record->decay)
    , m_damping(record->dampingA, 1.f - record->dampingA)
{
    const float rate = m_fSampleRate;
    m_iD1 = samples(record->delay1, rate, 0.5f);
    m_iD2 = samples(record->delay2, rate, 0.5f);
    for (int i = 0; i < kTaps; ++i) {
        m_afTapTime[i] = record->taps[i];
        m_aiTap[i] = samples(record->taps[i], rate, 0.5f);
    }
    int result = CRingBuffer<float>::CreateInstance(m_pLine1, samples(record->delay1, rate, 1.5f));
    if (result == kDspOk) {
        result = CRingBuffer<float>::CreateInstance(m_pLine2, samples(record->delay2, rate, 1.5f));
    }
    if (result == kDspOk) {
        result = CAllPass::CreateInstance(m_pAllPass1, record->sampleRate, record->ap1Delay, record->ap1Excursion,
                                          record->ap1LfoHz, record->ap1Coeff, false);
    }
    if (result == kDspOk) {
        result = CAllPass::CreateInstance(m_pAllPass2, record->sampleRate, record->ap2Delay, record->ap2Excursion,
                                          record->ap2LfoHz, record->ap2Coeff, false);
    }
    m_iCreateResult = result;
}

CTank::~CTank()
{
    if (m_pAllPass1) {
        CAllPass::DestroyInstance(m_pAllPass1);
    }
    if (m_pAllPass2) {
        CAllPass::DestroyInstance(m_pAllPass2);
    }
    if (m_pLine1) {
        CRingBuffer<float>::DestroyInstance(m_pLine1);
    }
    if (m_pLine2) {
        CRingBuffer<float>::DestroyInstance(m_pLine2);
    }
}

float CTank::ProcessSample(float x)
{
    const float w = m_fTapGain;
    float a = 0.f;
    float b = 0.f;

    const float y = m_pAllPass1->ProcessSample(x);
    m_pLine1->Push(y);
    float e = m_pLine1->Tap(m_iD1);
    a += w * m_pLine1->Tap(m_aiTap[0]);
    a += w * m_pLine1->Tap(m_aiTap[1]);
    b -= w * m_pLine1->Tap(m_aiTap[4]);

    e = m_damping.ProcessSample(e);

    const float z = m_pAllPass2->ProcessSample(m_fDecay * e);
    m_pLine2->Push(z);
    a -= w * readSecondAllPass(m_afTapTime[2]);
    a += w * m_pLine2->Tap(m_aiTap[3]);
    b -= w * readSecondAllPass(m_afTapTime[5]);
    b -= w * m_pLine2->Tap(m_aiTap[6]);

    m_fOutA = a;
    m_fOutB = b;
    return m_fDecay * m_pLine2->Tap(m_iD2);
}

void CTank::Reset()
{
    m_damping.m_fState = 0.f;
    m_pLine1->Reset();
    m_pLine2->Reset();
    m_pAllPass1->Reset();
    m_pAllPass2->Reset();
    m_fOutA = 0.f;
    m_fOutB = 0.f;
}

} // namespace fxreverb
