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

struct CLowPass::LadderSteps {
    float k[kPairBlock]; // feedback
    float g[kPairBlock]; // input gain
    float q[kPairBlock]; // 1 - p
};

// Steps 1 to 3 of processSample for channel 0 over n samples: they depend on
// the oscillator only, never on the signal.
void CLowPass::prepareLadder(LadderSteps& steps, int n)
{
    constexpr float e = 1e-25f;
    float o[kPairBlock];
    m_ppLFO[0]->Fill(o, n);
    const CResLP& ladder = *m_ppState[0];
    const float r = m_fResonance;
    float fc = m_pfCurrent[0];
    for (int i = 0; i < n; ++i) {
        fc = m_fCutCoeff + m_fDepth * (o[i] + 1.f) * 0.5f + 1e-25f;
        const float p = ladder.tune(fc);
        const float p4 = p * p * p * p;
        steps.k[i] = r * 0.25f * (3.26f - 0.4f * p4) + e;
        steps.g[i] = 0.350127f * p4 + e;
        steps.q[i] = 1.f - p;
    }
    m_pfCurrent[0] = fc;
}

namespace {

// One ladder's running state as locals.
struct Ladder {
    explicit Ladder(const CResLP& s)
        : i1(s.m_fI1), i2(s.m_fI2), i3(s.m_fI3), i4(s.m_fI4), y1(s.m_fY1), y2(s.m_fY2), y3(s.m_fY3), y4(s.m_fY4)
        , out(s.m_fOutput)
    {}
    float step(float input, float k, float g, float q)
    {
        constexpr float e = 1e-25f;
        const float x = (input - k * y4) * g;
        y1 = x + 0.3f * i1 + q * y1 + e;
        i1 = x;
        y2 = y1 + 0.3f * i2 + q * y2 + e;
        i2 = y1;
        y3 = y2 + 0.3f * i3 + q * y3 + e;
        i3 = y2;
        y4 = y3 + 0.3f * i4 + q * y4 + e;
        i4 = y3;
        out = 0.9999f * y4 + e;
        return out;
    }
    void store(CResLP& s, float k, float g, float q) const
    {
        s.m_fI1 = i1, s.m_fI2 = i2, s.m_fI3 = i3, s.m_fI4 = i4;
        s.m_fY1 = y1, s.m_fY2 = y2, s.m_fY3 = y3, s.m_fY4 = y4;
        s.m_fOutput = out;
        s.m_fOneMinusP = q;
        s.m_fFeedback = k;
        s.m_fGain = g;
    }
    float i1, i2, i3, i4, y1, y2, y3, y4, out;
};

} // namespace

void CLowPass::ProcessPair(CLowPass* first, float* x0, CLowPass* second, float* x1, int n)
{
    LadderSteps a;
    LadderSteps b;
    for (int done = 0; done < n; done += kPairBlock) {
        const int m = std::min(kPairBlock, n - done);
        first->prepareLadder(a, m);
        Ladder la(*first->m_ppState[0]);
        float* u = x0 + done;
        if (second == nullptr) {
            for (int i = 0; i < m; ++i) {
                u[i] = la.step(u[i], a.k[i], a.g[i], a.q[i]);
            }
        } else {
            second->prepareLadder(b, m);
            Ladder lb(*second->m_ppState[0]);
            float* v = x1 + done;
            for (int i = 0; i < m; ++i) {
                u[i] = la.step(u[i], a.k[i], a.g[i], a.q[i]);
                v[i] = lb.step(v[i], b.k[i], b.g[i], b.q[i]);
            }
            lb.store(*second->m_ppState[0], b.k[m - 1], b.g[m - 1], b.q[m - 1]);
        }
        la.store(*first->m_ppState[0], a.k[m - 1], a.g[m - 1], a.q[m - 1]);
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
