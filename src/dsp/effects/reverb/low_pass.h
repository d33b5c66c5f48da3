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
            , m_ladder(*filter.m_ppState[0])
        {
            filter.m_ppLFO[0]->Fill(m_afO, n);
        }
        float Step(int i, float input)
        {
            m_fFc = m_fCut + m_fDepth * (m_afO[i] + 1.f) * 0.5f + 1e-25f;
            return m_ladder.ProcessSample(input, m_fFc, m_fResonance);
        }
        void Finish()
        {
            *m_filter.m_ppState[0] = m_ladder;
            m_filter.m_pfCurrent[0] = m_fFc;
        }

    private:
        CLowPass& m_filter;
        float m_fCut;
        float m_fDepth;
        float m_fResonance;
        CResLP m_ladder;
        float m_fFc = 0.f;
        float m_afO[kPairBlock];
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
