/*
 * Builds and runs the modulated ladder low-pass: allocate gives each channel an oscillator and a
 * ladder, the setters keep the cut-off coefficient and depth in step, and processSample joins them
 * per sample. Runner and PairRunner carry channel 0 through a block in locals, so that block's
 * ladder state reaches the filter only through their Finish. PairRunner interleaves two filters'
 * values so one SSE chain steps both.
 */
#include "dsp/effects/reverb/low_pass.h"

#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_destroy.h"
#include "dsp/effects/reverb/noise_lfo.h"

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
    // Nulling every entry before making any lets the destructor free a partly built set after a
    // later failure, since unmade entries stay null.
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
    // With the defaults the depth starts at (0 - fs/2) x 2 / fs = -1.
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
    // At 48 kHz, cut-off 1000 Hz and max mod 0: depth = -2000/48000 ≈ -0.042, so with the
    // oscillator at 0, fc ≈ 0.042 - 0.021 = 0.021, half the cut-off coefficient.
    m_fDepth = (m_fMaxMod - m_fCutOff) * 2.f * m_fInvRate;
}

void CLowPass::SetCutOff(float hz)
{
    const float nyquist = m_fSampleRate / 2.f;
    m_fCutOff = std::clamp(hz, 0.f, nyquist);
    m_fCutCoeff = 2.f * m_fCutOff * m_fInvRate;
    // Only this setter zeroes the maximum modulation for the noise shape; a later SetMaxMod sets
    // it again until the next SetCutOff.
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
    // Example: 120 bpm with beats 1 gives 1 x 0.25 x 2 = 0.5 Hz.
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
        // The replacement is made before the old one is freed, so a failed channel keeps its
        // oscillator and m_eLFOType keeps its earlier value.
        if (CLFO::CreateInstance(made, rate, type) != kDspOk) {
            return kDspErrMemory;
        }
        CLFO::DestroyInstance(m_ppLFO[c]);
        m_ppLFO[c] = made;
        made->SetFreq(m_fLFOFreq);
        // Channel c starts c offset steps along, e.g. offset kLFOPhase1 puts channel 2 at
        // kLFOPhase2.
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
        // Only the integrator and output fields are zeroed; the ladder's last coefficients stay as
        // they were.
        ladder->m_fI1 = ladder->m_fI2 = ladder->m_fI3 = ladder->m_fI4 = 0.f;
        ladder->m_fY1 = ladder->m_fY2 = ladder->m_fY3 = ladder->m_fY4 = 0.f;
        ladder->m_fOutput = 0.f;
    }
}

#if ORVANE_REVERB_LANES
CLowPass::PairRunner::PairRunner(CLowPass& first, CLowPass& second, int n)
    : m_apFilter{&first, &second}
{
    float o[2][kPairBlock];
    for (int j = 0; j < 2; ++j) {
        const CResLP& ladder = *m_apFilter[j]->m_ppState[0];
        // Precomputes each filter's table slopes and bases from channel 0's ladder so Step
        // interpolates with one multiply-add per lane.
        for (int t = 0; t + 1 < CResLP::kTableSize; ++t) {
            m_afStep[j][t] = ladder.m_afTable[t + 1] - ladder.m_afTable[t];
            m_afBase[j][t] = ladder.m_afTable[t];
        }
    }
    // The usual noise oscillators step side by side.
    auto* noise1 = dynamic_cast<CNoiseLFO*>(first.m_ppLFO[0]);
    auto* noise2 = dynamic_cast<CNoiseLFO*>(second.m_ppLFO[0]);
    // FillPair takes two distinct noise oscillators; otherwise each oscillator fills its own block
    // with n successive values.
    if (noise1 != nullptr && noise2 != nullptr && noise1 != noise2) {
        CNoiseLFO::FillPair(*noise1, *noise2, o[0], o[1], n);
    } else {
        first.m_ppLFO[0]->Fill(o[0], n);
        second.m_ppLFO[0]->Fill(o[1], n);
    }
    // Interleaving the values pairwise lets Step load both as one 64-bit value duplicated into
    // [first, second, first, second].
    for (int i = 0; i < n; ++i) {
        m_afO[i][0] = o[0][i];
        m_afO[i][1] = o[1][i];
    }
    const CResLP& a = *first.m_ppState[0];
    const CResLP& b = *second.m_ppState[0];
    m_cut = lanes(first.m_fCutCoeff, second.m_fCutCoeff);
    m_depth = lanes(first.m_fDepth, second.m_fDepth);
    m_quarterResonance = lanes(first.m_fResonance * 0.25f, second.m_fResonance * 0.25f);
    m_i1 = lanes(a.m_fI1, b.m_fI1);
    m_i2 = lanes(a.m_fI2, b.m_fI2);
    m_i3 = lanes(a.m_fI3, b.m_fI3);
    m_i4 = lanes(a.m_fI4, b.m_fI4);
    m_y1 = lanes(a.m_fY1, b.m_fY1);
    m_y2 = lanes(a.m_fY2, b.m_fY2);
    m_y3 = lanes(a.m_fY3, b.m_fY3);
    m_y4 = lanes(a.m_fY4, b.m_fY4);
    // m_fc starts from each filter's last cut-off, so a block with no steps writes the stored
    // cut-off back unchanged.
    m_fc = lanes(first.m_pfCurrent[0], second.m_pfCurrent[0]);
    m_q = lanes(a.m_fOneMinusP, b.m_fOneMinusP);
    m_k = lanes(a.m_fFeedback, b.m_fFeedback);
    m_g = lanes(a.m_fGain, b.m_fGain);
}

void CLowPass::PairRunner::Finish()
{
    const __m128 e = _mm_set1_ps(1e-25f);
    // The output is rebuilt as Step returns it, 0.9999 x y4 plus the 1e-25 offset, so the ladder's
    // output field matches the last step.
    const __m128 output = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(0.9999f), m_y4), e);
    for (int j = 0; j < 2; ++j) {
        CResLP& ladder = *m_apFilter[j]->m_ppState[0];
        ladder.m_fI1 = laneOf(m_i1, j);
        ladder.m_fI2 = laneOf(m_i2, j);
        ladder.m_fI3 = laneOf(m_i3, j);
        ladder.m_fI4 = laneOf(m_i4, j);
        ladder.m_fY1 = laneOf(m_y1, j);
        ladder.m_fY2 = laneOf(m_y2, j);
        ladder.m_fY3 = laneOf(m_y3, j);
        ladder.m_fY4 = laneOf(m_y4, j);
        ladder.m_fOutput = laneOf(output, j);
        ladder.m_fOneMinusP = laneOf(m_q, j);
        ladder.m_fFeedback = laneOf(m_k, j);
        ladder.m_fGain = laneOf(m_g, j);
        m_apFilter[j]->m_pfCurrent[0] = laneOf(m_fc, j);
    }
}
#endif

void CLowPass::Process(const float* in, float* out, int frames)
{
    const int n = m_iChannels;
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < n; ++c) {
            // Each sample is read before its own slot is written, which is why in and out may be
            // the same buffer.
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
