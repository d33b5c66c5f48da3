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

void CTank::Returns(float* out, int n) const
{
    const CRingBuffer<float>& line = *m_pLine2;
    // After the push of sample i the write index is w - i - 1; tap d2 reads
    // one slot above it plus d2.
    const int from = line.m_iWriteIdx + m_iD2;
    for (int i = 0; i < n; ++i) {
        out[i] = m_fDecay * line.m_pData[(from - i) & line.m_iMask];
    }
}

void CTank::ProcessBlock(const float* x, float* outA, float* outB, int n)
{
    if (n <= 0) {
        return;
    }
    CAllPass::Runner first(*m_pAllPass1);
    CAllPass::Runner second(*m_pAllPass2);
    const CAllPass::Runner::Position at2 = second.At(m_afTapTime[2] * second.Rate() + 1.f);
    const CAllPass::Runner::Position at5 = second.At(m_afTapTime[5] * second.Rate() + 1.f);
    CRingBuffer<float>& line1 = *m_pLine1;
    CRingBuffer<float>& line2 = *m_pLine2;
    float* data1 = line1.m_pData;
    float* data2 = line2.m_pData;
    const int mask1 = line1.m_iMask;
    const int mask2 = line2.m_iMask;
    const int down1 = line1.m_iCapacity - 1;
    const int down2 = line2.m_iCapacity - 1;
    int w1 = line1.m_iWriteIdx;
    int w2 = line2.m_iWriteIdx;
    int p1 = line1.m_iPrevIdx;
    int p2 = line2.m_iPrevIdx;
    // Integer taps after a push: one slot above the write index plus the delay.
    const int d1 = m_iD1 + 1;
    int k[kTaps];
    for (int t = 0; t < kTaps; ++t) {
        k[t] = m_aiTap[t] + 1;
    }
    const float w = m_fTapGain;
    const float decay = m_fDecay;
    COnePole damping = m_damping;
    for (int i = 0; i < n; ++i) {
        float a = 0.f;
        float b = 0.f;
        data1[w1] = first.Step(x[i]);
        p1 = w1;
        w1 = (w1 + down1) & mask1;
        float e = data1[(w1 + d1) & mask1];
        a += w * data1[(w1 + k[0]) & mask1];
        a += w * data1[(w1 + k[1]) & mask1];
        b -= w * data1[(w1 + k[4]) & mask1];
        e = damping.ProcessSample(e);
        data2[w2] = second.Step(decay * e);
        p2 = w2;
        w2 = (w2 + down2) & mask2;
        a -= w * second.Read(at2);
        a += w * data2[(w2 + k[3]) & mask2];
        b -= w * second.Read(at5);
        b -= w * data2[(w2 + k[6]) & mask2];
        outA[i] = a;
        outB[i] = b;
    }
    line1.m_iWriteIdx = w1;
    line1.m_iPrevIdx = p1;
    line2.m_iWriteIdx = w2;
    line2.m_iPrevIdx = p2;
    m_damping = damping;
    first.Finish();
    second.Finish();
    m_fOutA = outA[n - 1];
    m_fOutB = outB[n - 1];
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
