#pragma once
// Resonant four-pole low-pass of the reverb input, per channel a ladder
// (CResLP) whose normalised cut-off an oscillator can sweep between the
// cut-off and the maximum modulation frequency:
//   fc = 2 cut-off / fs + depth x (o + 1) / 2,  depth = 2 (max mod - cut-off) / fs.
// With the noise oscillator the maximum modulation is taken as 0, so the
// ladder runs at about half the cut-off, moved slightly by the noise.
#include "dsp/base/dsp_allocator.h"
#include "dsp/effects/reverb/lfo.h"
#include "dsp/effects/reverb/res_lp.h"

namespace fxreverb {

class CLowPass : public dspAllocated {
public:
    // The oscillator shapes of CLFO::LFOType.
    using LPModLFOType = CLFO::LFOType;
    // The CLFO::LFOPhase step between neighbouring channels.
    using LPModPhaseOffset = CLFO::LFOPhase;

    // out set to null first; kDspErrInvalidArgument for channels <= 0,
    // kDspErrMemory without memory.
    static int CreateInstance(CLowPass*& out, int sampleRate, int channels);
    // kDspErrInvalidArgument for null; else deletes the filter, p null, kDspOk.
    static int DestroyInstance(CLowPass*& p);

    virtual ~CLowPass();
    CLowPass(const CLowPass&) = delete;
    CLowPass& operator=(const CLowPass&) = delete;

    // Cut-off clamped to 0..fs / 2; the maximum modulation becomes 0 for the
    // noise oscillator, else is clamped likewise; the depth follows.
    void SetCutOff(float hz);
    float GetCutOff() const { return m_fCutOff; }
    void SetMaxMod(float hz);
    float GetMaxMod() const { return m_fMaxMod; }
    void SetResonance(float r);
    float GetResonance() const { return m_fResonance; }
    void SetFreq(float hz);
    // Oscillator frequency = beats x 0.25 x bpm / 60.
    void SetBPM(float bpm, float beats);
    float GetFreq() const { return m_fLFOFreq; }
    // Replaces every channel's oscillator. kDspErrInvalidArgument for a type
    // above 4 (nothing changed); kDspErrMemory without memory (channels not
    // reached keep their oscillators). The depth is not recomputed until the next SetCutOff.
    int SetLFOType(LPModLFOType type);
    void SetPhaseOffset(LPModPhaseOffset offset);
    // Resets the oscillators; the ladder states run on.
    void Reset();
    // Clears every ladder's state (a silent start).
    void ClearLadders();

    // Interleaved channels (in place allowed).
    void Process(const float* in, float* out, int frames);
    // Planar channels.
    void Process(float** in, float** out, int frames);

    // The longest block ProcessPair takes at once (longer ones are cut).
    static constexpr int kPairBlock = 64;
    // Channel 0 over a block of at most kPairBlock samples with the ladder's
    // state, the settings and the tuning table in locals: Step(i, x) is
    // processSample(0, x) for the block's sample i (the oscillator values are
    // taken at construction); Finish writes the state back.
    class Runner {
    public:
        Runner(CLowPass& filter, int n)
            : m_filter(filter)
            , m_fCut(filter.m_fCutCoeff)
            , m_fDepth(filter.m_fDepth)
            , m_fResonance(filter.m_fResonance)
        {
            const CResLP& s = *filter.m_ppState[0];
            for (int i = 0; i < CResLP::kTableSize; ++i) {
                m_afTable[i] = s.m_afTable[i];
            }
            m_fI1 = s.m_fI1, m_fI2 = s.m_fI2, m_fI3 = s.m_fI3, m_fI4 = s.m_fI4;
            m_fY1 = s.m_fY1, m_fY2 = s.m_fY2, m_fY3 = s.m_fY3, m_fY4 = s.m_fY4;
            m_fOut = s.m_fOutput;
            filter.m_ppLFO[0]->Fill(m_afO, n);
        }
        float Step(int i, float input)
        {
            constexpr float e = 1e-25f;
            m_fFc = m_fCut + m_fDepth * (m_afO[i] + 1.f) * 0.5f + 1e-25f;
            int t = static_cast<int>(static_cast<double>(m_fFc) * 10.0);
            t = t < 0 ? 0 : (t > CResLP::kTableSize - 2 ? CResLP::kTableSize - 2 : t);
            const float p = (m_fFc - CResLP::kTenths[t]) * 10.f * (m_afTable[t + 1] - m_afTable[t]) + m_afTable[t];
            const float p4 = p * p * p * p;
            m_fK = m_fResonance * 0.25f * (3.26f - 0.4f * p4) + e;
            m_fG = 0.350127f * p4 + e;
            m_fQ = 1.f - p;
            const float x = (input - m_fK * m_fY4) * m_fG;
            m_fY1 = x + 0.3f * m_fI1 + m_fQ * m_fY1 + e;
            m_fI1 = x;
            m_fY2 = m_fY1 + 0.3f * m_fI2 + m_fQ * m_fY2 + e;
            m_fI2 = m_fY1;
            m_fY3 = m_fY2 + 0.3f * m_fI3 + m_fQ * m_fY3 + e;
            m_fI3 = m_fY2;
            m_fY4 = m_fY3 + 0.3f * m_fI4 + m_fQ * m_fY4 + e;
            m_fI4 = m_fY3;
            m_fOut = 0.9999f * m_fY4 + e;
            return m_fOut;
        }
        void Finish()
        {
            CResLP& s = *m_filter.m_ppState[0];
            s.m_fI1 = m_fI1, s.m_fI2 = m_fI2, s.m_fI3 = m_fI3, s.m_fI4 = m_fI4;
            s.m_fY1 = m_fY1, s.m_fY2 = m_fY2, s.m_fY3 = m_fY3, s.m_fY4 = m_fY4;
            s.m_fOutput = m_fOut;
            s.m_fOneMinusP = m_fQ;
            s.m_fFeedback = m_fK;
            s.m_fGain = m_fG;
            m_filter.m_pfCurrent[0] = m_fFc;
        }

    private:
        CLowPass& m_filter;
        float m_fCut;
        float m_fDepth;
        float m_fResonance;
        float m_afTable[CResLP::kTableSize];
        float m_afO[kPairBlock];
        float m_fI1, m_fI2, m_fI3, m_fI4, m_fY1, m_fY2, m_fY3, m_fY4, m_fOut;
        float m_fFc = 0.f;
        float m_fK = 0.f;
        float m_fG = 0.f;
        float m_fQ = 0.f;
    };

    // Channel 0 of two filters, each over its own samples x0 / x1 (in place):
    // the same arithmetic as Process, the two ladders stepped side by side.
    // second may be null (first alone).
    static void ProcessPair(CLowPass* first, float* x0, CLowPass* second, float* x1, int n);

    // The normalised cut-off of the last sample of channel c.
    float GetCurrentCutOff(int c) const { return m_pfCurrent[c]; }

private:
    CLowPass(float sampleRate, int channels);
    int allocate();
    void updateDepth();
    float processSample(int c, float x)
    {
        const float o = m_ppLFO[c]->GetVal();
        const float fc = m_fCutCoeff + m_fDepth * (o + 1.f) * 0.5f + 1e-25f;
        m_pfCurrent[c] = fc;
        return m_ppState[c]->ProcessSample(x, fc, m_fResonance);
    }

    int m_iChannels;
    float m_fSampleRate;
    float m_fInvRate;
    float m_fDepth = 0.f;    // depth coefficient
    float m_fMaxMod = 0.f;   // Hz
    float m_fLFOFreq = 0.1f; // Hz
    float m_fCutCoeff = 1.f; // 2 x cut-off / fs
    float m_fCutOff;         // Hz
    float m_fResonance = 0.f;
    float* m_pfCurrent = nullptr;
    CLFO** m_ppLFO = nullptr;
    CResLP** m_ppState = nullptr;
    LPModPhaseOffset m_ePhaseOffset = CLFO::kLFOPhase0;
    LPModLFOType m_eLFOType = CLFO::kLFONoise;
};

} // namespace fxreverb
