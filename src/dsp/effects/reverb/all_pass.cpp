#include "dsp/effects/reverb/all_pass.h"

#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_destroy.h"

#include <cmath>

namespace fxreverb {
namespace {

float nestedCoeff(float g)
{
    return std::sqrt((g - 0.1f) * g);
}

float nestedDelay(float seconds)
{
    return 2.f * seconds / 3.01f + 0.007f;
}

} // namespace

CAllPass::CAllPass(float sampleRate, float delaySeconds, float excursionSeconds, float coefficient, bool nested)
    : m_fSampleRate(sampleRate)
    , m_fDelay(delaySeconds)
    , m_fCoeff(coefficient)
    , m_fExcursion(excursionSeconds)
    , m_iNested(nested ? 1 : 0)
{}

CAllPass::~CAllPass()
{
    CFracDelay::DestroyInstance(m_pLine);
    CLFO::DestroyInstance(m_pLFO);
    if (m_pNested) {
        DestroyInstance(m_pNested);
    }
}

int CAllPass::CreateInstance(CAllPass*& out, int sampleRate, float delaySeconds, float excursionSeconds, float lfoHz,
                             float coefficient, bool nested)
{
    out = nullptr;
    if (sampleRate < 0) {
        return kDspErrInvalidArgument;
    }
    CAllPass* made = new CAllPass(static_cast<float>(sampleRate), delaySeconds, excursionSeconds, coefficient, nested);
    if (!made) {
        return kDspErrMemory;
    }
    int result = kDspOk;
    if (nested) {
        result = CreateInstance(made->m_pNested, sampleRate, nestedDelay(delaySeconds), 0.f, 0.f,
                                nestedCoeff(coefficient), false);
    }
    if (result == kDspOk) {
        result = CLFO::CreateInstance(made->m_pLFO, sampleRate, CLFO::kLFOSine);
    }
    if (result == kDspOk) {
        made->m_pLFO->SetFreq(lfoHz);
        result = CFracDelay::CreateInstance(made->m_pLine, sampleRate, 2.f * delaySeconds + excursionSeconds);
    }
    if (result != kDspOk) {
        delete made;
        return result;
    }
    out = made;
    return kDspOk;
}

int CAllPass::DestroyInstance(CAllPass*& p)
{
    return dspDestroyObject(p);
}

int CAllPass::SetCoeff(float g)
{
    m_fCoeff = g;
    if (m_pNested) {
        m_pNested->SetCoeff(nestedCoeff(g));
    }
    return 0;
}

int CAllPass::SetDelayTime(float seconds)
{
    m_fDelay = seconds;
    if (m_pNested) {
        m_pNested->SetDelayTime(nestedDelay(seconds));
    }
    return 0;
}

void CAllPass::Process(const float* in, float* out, int n)
{
    for (int i = 0; i < n; ++i) {
        out[i] = ProcessSample(in[i]);
    }
}

void CAllPass::ProcessBlock(float* x, int n)
{
    if (m_pNested) {
        Process(x, x, n);
        return;
    }
    Runner run(*this);
    for (int i = 0; i < n; ++i) {
        x[i] = run.Step(x[i]);
    }
    run.Finish();
}

bool CAllPass::ReadsBeforeBlock(int n) const
{
    if (m_pNested) {
        return false;
    }
    // The sine's recursion keeps its amplitude within a hair of 1.
    const float nearest = (m_fDelay - 1.01f * std::fabs(m_fExcursion)) * m_pLine->GetSampleRate();
    return nearest >= static_cast<float>(n + 1);
}

void CAllPass::ProcessBlockAhead(const float* x, float* y, int n, const float* o)
{
    if (n <= 0) {
        return;
    }
    CRingBuffer<float>& ring = *m_pLine->GetRing();
    float* data = ring.m_pData;
    const int mask = ring.m_iMask;
    const int w = ring.m_iWriteIdx;
    const float rate = m_pLine->GetSampleRate();
    const float g = m_fCoeff;
    float d = 0.f;
    if (m_fExcursion != 0.f) {
        const float delay = m_fDelay;
        const float excursion = m_fExcursion;
        for (int i = 0; i < n; ++i) {
            const float position = (delay + o[i] * excursion) * rate + 1.f;
            const int k = static_cast<int>(position);
            const float f = position - static_cast<float>(k);
            d = (1.f - f) * data[(w - i + k) & mask] + f * data[(w - i + k + 1) & mask];
            const float v = x[i] - g * d;
            data[(w - i) & mask] = v;
            y[i] = d + g * v;
        }
    } else {
        const float position = m_fDelay * rate + 1.f;
        const int k = static_cast<int>(position);
        const float f = position - static_cast<float>(k);
        const float h = 1.f - f;
        for (int i = 0; i < n; ++i) {
            d = h * data[(w - i + k) & mask] + f * data[(w - i + k + 1) & mask];
            const float v = x[i] - g * d;
            data[(w - i) & mask] = v;
            y[i] = d + g * v;
        }
    }
    ring.m_iPrevIdx = (w - (n - 1)) & mask;
    ring.m_iWriteIdx = (w - n) & mask;
    m_pLine->SetLastOutput(d);
}

} // namespace fxreverb
