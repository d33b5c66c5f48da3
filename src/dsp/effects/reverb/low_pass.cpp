#include "dsp/effects/reverb/low_pass.h"

#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_destroy.h"

#include <algorithm>

namespace fxreverb {

CLowPass::CLowPass(float sampleRate, int channels)
    : m_iChannels(channels)
    , m_fSampleRate(sampleRate)
    , m_fInvRate(1.f / sampleRate)
    , m_fCutOff(sampleRate / 2.f)
{}

CLowPass::~CLowPass()
{
    for (int c = 0; c < m_iChannels; ++c) {
        if (m_ppLFO) {
            CLFO::DestroyInstance(m_ppLFO[c]);
        }
        if (m_ppState) {
            delete m_ppState[c];
        }
    }
    dspAllocator::free(m_pfCurrent);
    dspAllocator::free(m_ppLFO);
    dspAllocator::free(m_ppState);
}

int CLowPass::allocate()
{
    const int n = m_iChannels;
    m_pfCurrent = static_cast<float*>(dspAllocator::malloc(n * static_cast<int>(sizeof(float)), dspAlloc::kAlign4));
    m_ppLFO = static_cast<CLFO**>(dspAllocator::malloc(n * static_cast<int>(sizeof(CLFO*)), dspAlloc::kAlign4));
    m_ppState = static_cast<CResLP**>(dspAllocator::malloc(n * static_cast<int>(sizeof(CResLP*)), dspAlloc::kAlign4));
    if (!m_pfCurrent || !m_ppLFO || !m_ppState) {
        return kDspErrMemory;
    }
    std::fill(m_pfCurrent, m_pfCurrent + n, 0.f);
    std::fill(m_ppLFO, m_ppLFO + n, nullptr);
    std::fill(m_ppState, m_ppState + n, nullptr);
    const int rate = static_cast<int>(m_fSampleRate);
    for (int c = 0; c < n; ++c) {
        if (CLFO::CreateInstance(m_ppLFO[c], rate, CLFO::kLFONone) != kDspOk) {
            return kDspErrMemory;
        }
        m_ppLFO[c]->SetFreq(m_fLFOFreq);
        m_ppState[c] = new CResLP();
        if (!m_ppState[c]) {
            return kDspErrMemory;
        }
    }
    return kDspOk;
}

int CLowPass::CreateInstance(CLowPass*& out, int sampleRate, int channels)
{
    out = nullptr;
    if (channels <= 0) {
        return kDspErrInvalidArgument;
    }
    CLowPass* made = new CLowPass(static_cast<float>(sampleRate), channels);
    if (!made) {
        return kDspErrMemory;
    }
    if (made->allocate() != kDspOk) {
        delete made;
        return kDspErrMemory;
    }
    made->updateDepth();
    out = made;
    return kDspOk;
}

int CLowPass::DestroyInstance(CLowPass*& p)
{
    return dspDestroyObject(p);
}

void CLowPass::updateDepth()
{
    m_fDepth = (m_fMaxMod - m_fCutOff) * 2.f * m_fInvRate;
}

void CLowPass::SetCutOff(float hz)
{
    const float nyquist = m_fSampleRate / 2.f;
    m_fCutOff = std::clamp(hz, 0.f, nyquist);
    m_fCutCoeff = 2.f * m_fCutOff * m_fInvRate;
    m_fMaxMod = m_eLFOType == CLFO::kLFONoise ? 0.f : std::clamp(m_fMaxMod, 0.f, nyquist);
    updateDepth();
}

void CLowPass::SetMaxMod(float hz)
{
    m_fMaxMod = std::clamp(hz, 0.f, m_fSampleRate / 2.f);
    updateDepth();
}

void CLowPass::SetResonance(float r)
{
    m_fResonance = std::clamp(r, 0.f, 4.f);
}

void CLowPass::SetFreq(float hz)
{
    m_fLFOFreq = hz;
    for (int c = 0; c < m_iChannels; ++c) {
        m_ppLFO[c]->SetFreq(hz);
    }
}

void CLowPass::SetBPM(float bpm, float beats)
{
    SetFreq(beats * 0.25f * (bpm / 60.f));
}

int CLowPass::SetLFOType(LPModLFOType type)
{
    if (static_cast<unsigned int>(type) > CLFO::kLFONone) {
        return kDspErrInvalidArgument;
    }
    const int rate = static_cast<int>(m_fSampleRate);
    for (int c = 0; c < m_iChannels; ++c) {
        CLFO* made = nullptr;
        if (CLFO::CreateInstance(made, rate, type) != kDspOk) {
            return kDspErrMemory;
        }
        CLFO::DestroyInstance(m_ppLFO[c]);
        m_ppLFO[c] = made;
        made->SetFreq(m_fLFOFreq);
        made->SetPhase(static_cast<CLFO::LFOPhase>(c * m_ePhaseOffset));
    }
    m_eLFOType = type;
    return kDspOk;
}

void CLowPass::SetPhaseOffset(LPModPhaseOffset offset)
{
    m_ePhaseOffset = offset;
    for (int c = 0; c < m_iChannels; ++c) {
        m_ppLFO[c]->SetPhase(static_cast<CLFO::LFOPhase>(c * offset));
    }
}

void CLowPass::Reset()
{
    for (int c = 0; c < m_iChannels; ++c) {
        m_ppLFO[c]->Reset();
    }
}

void CLowPass::ClearLadders()
{
    for (int c = 0; c < m_iChannels; ++c) {
        CResLP* ladder = m_ppState[c];
        ladder->m_fI1 = ladder->m_fI2 = ladder->m_fI3 = ladder->m_fI4 = 0.f;
        ladder->m_fY1 = ladder->m_fY2 = ladder->m_fY3 = ladder->m_fY4 = 0.f;
        ladder->m_fOutput = 0.f;
    }
}

void CLowPass::ProcessPair(CLowPass* first, float* x0, CLowPass* second, float* x1, int n)
{
    for (int done = 0; done < n; done += kPairBlock) {
        const int m = std::min(kPairBlock, n - done);
        Runner a(*first, m);
        float* u = x0 + done;
        if (second == nullptr) {
            for (int i = 0; i < m; ++i) {
                u[i] = a.Step(i, u[i]);
            }
        } else {
            Runner b(*second, m);
            float* v = x1 + done;
            for (int i = 0; i < m; ++i) {
                u[i] = a.Step(i, u[i]);
                v[i] = b.Step(i, v[i]);
            }
            b.Finish();
        }
        a.Finish();
    }
}

void CLowPass::Process(const float* in, float* out, int frames)
{
    const int n = m_iChannels;
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < n; ++c) {
            out[f * n + c] = processSample(c, in[f * n + c]);
        }
    }
}

void CLowPass::Process(float** in, float** out, int frames)
{
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < m_iChannels; ++c) {
            out[c][f] = processSample(c, in[c][f]);
        }
    }
}

} // namespace fxreverb
