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

CAllPass::Runner::Runner(CAllPass& owner)
    : m_owner(owner)
    , m_pData(owner.m_pLine->GetRing()->m_pData)
    , m_iMask(owner.m_pLine->GetRing()->m_iMask)
    , m_iDown(owner.m_pLine->GetRing()->m_iCapacity - 1)
    , m_iW(owner.m_pLine->GetRing()->m_iWriteIdx)
    , m_iPrev(owner.m_pLine->GetRing()->m_iPrevIdx)
    , m_fRate(owner.m_pLine->GetSampleRate())
    , m_fDelay(owner.m_fDelay)
    , m_fExcursion(owner.m_fExcursion)
    , m_fCoeff(owner.m_fCoeff)
    , m_fLast(owner.m_pLine->GetLastOutput())
    , m_bModulated(owner.m_fExcursion != 0.f)
    , m_lfo(owner.GetLFO()->GetRecursion())
{
    if (!m_bModulated) {
        const Position p = At(m_fDelay * m_fRate + 1.f);
        m_iK = p.k;
        m_fF = p.f;
        m_fH = p.h;
    }
}

void CAllPass::Runner::Finish()
{
    CRingBuffer<float>& ring = *m_owner.m_pLine->GetRing();
    ring.m_iWriteIdx = m_iW;
    ring.m_iPrevIdx = m_iPrev;
    m_owner.m_pLine->SetLastOutput(m_fLast);
    m_owner.GetLFO()->Store(m_lfo);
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

} // namespace fxreverb
