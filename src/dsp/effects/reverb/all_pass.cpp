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

} // namespace fxreverb
