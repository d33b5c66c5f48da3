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
#include "dsp/effects/reverb/ring_lanes.h"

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

    // The longest block a Runner takes.
    static constexpr int kPairBlock = 128;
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

#if ORVANE_REVERB_LANES
    // Channel 0 of two filters over one block of at most kPairBlock samples,
    // as two Runners would step them, with the two ladders in the lanes of
    // SSE registers ([first, second, first, second]): one chain of dependent
    // steps for both. Step(i, x) takes sample i of both filters and gives
    // their outputs.
    class PairRunner {
    public:
        PairRunner(CLowPass& first, CLowPass& second, int n);
        // x and the result: [first, second, first, second].
        __m128 Step(int i, __m128 input)
        {
            const __m128 e = _mm_set1_ps(1e-25f);
            const __m128 o = _mm_castpd_ps(_mm_load1_pd(reinterpret_cast<const double*>(m_afO[i])));
            const __m128 fc = _mm_add_ps(
                _mm_add_ps(m_cut, _mm_mul_ps(_mm_mul_ps(m_depth, _mm_add_ps(o, _mm_set1_ps(1.f))), _mm_set1_ps(0.5f))),
                e);
            m_fc = fc;
            // The tuning table: index trunc(fc x 10) in double, kept within 0 .. 9.
            __m128i at = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtps_pd(fc), _mm_set1_pd(10.0)));
            at = _mm_and_si128(at, _mm_cmpgt_epi32(at, _mm_setzero_si128()));
            const __m128i over = _mm_cmpgt_epi32(at, _mm_set1_epi32(CResLP::kTableSize - 2));
            at = _mm_or_si128(_mm_andnot_si128(over, at), _mm_and_si128(over, _mm_set1_epi32(CResLP::kTableSize - 2)));
            const int a0 = _mm_cvtsi128_si32(at);
            const int a1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(at, _MM_SHUFFLE(1, 1, 1, 1)));
            const __m128 tenths = lanes(CResLP::kTenths[a0], CResLP::kTenths[a1]);
            const __m128 step = lanes(m_afStep[0][a0], m_afStep[1][a1]);
            const __m128 base = lanes(m_afBase[0][a0], m_afBase[1][a1]);
            const __m128 p = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_sub_ps(fc, tenths), _mm_set1_ps(10.f)), step), base);
            const __m128 p4 = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(p, p), p), p);
            const __m128 k = _mm_add_ps(
                _mm_mul_ps(m_quarterResonance, _mm_sub_ps(_mm_set1_ps(3.26f), _mm_mul_ps(_mm_set1_ps(0.4f), p4))), e);
            const __m128 g = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(0.350127f), p4), e);
            const __m128 q = _mm_sub_ps(_mm_set1_ps(1.f), p);
            const __m128 tenthsOfThree = _mm_set1_ps(0.3f);
            const __m128 x = _mm_mul_ps(_mm_sub_ps(input, _mm_mul_ps(k, m_y4)), g);
            m_y1 = _mm_add_ps(_mm_add_ps(_mm_add_ps(x, _mm_mul_ps(tenthsOfThree, m_i1)), _mm_mul_ps(q, m_y1)), e);
            m_i1 = x;
            m_y2 = _mm_add_ps(_mm_add_ps(_mm_add_ps(m_y1, _mm_mul_ps(tenthsOfThree, m_i2)), _mm_mul_ps(q, m_y2)), e);
            m_i2 = m_y1;
            m_y3 = _mm_add_ps(_mm_add_ps(_mm_add_ps(m_y2, _mm_mul_ps(tenthsOfThree, m_i3)), _mm_mul_ps(q, m_y3)), e);
            m_i3 = m_y2;
            m_y4 = _mm_add_ps(_mm_add_ps(_mm_add_ps(m_y3, _mm_mul_ps(tenthsOfThree, m_i4)), _mm_mul_ps(q, m_y4)), e);
            m_i4 = m_y3;
            m_q = q;
            m_k = k;
            m_g = g;
            return _mm_add_ps(_mm_mul_ps(_mm_set1_ps(0.9999f), m_y4), e);
        }
        // Writes both ladders' states and last cut-offs back.
        void Finish();

    private:
        static __m128 lanes(float a, float b) { return pairLanes(a, b); }

        CLowPass* m_apFilter[2];
        __m128 m_cut, m_depth, m_quarterResonance;
        __m128 m_i1, m_i2, m_i3, m_i4, m_y1, m_y2, m_y3, m_y4;
        __m128 m_fc, m_q, m_k, m_g;
        float m_afStep[2][CResLP::kTableSize - 1]; // table[j + 1] - table[j]
        float m_afBase[2][CResLP::kTableSize - 1]; // table[j]
        alignas(8) float m_afO[kPairBlock][2];     // the oscillators' values, pairwise
    };
#endif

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
