#pragma once
// All-pass of the reverb: v = x - g d, y = d + g v, with d the line read D x
// rate + 1 samples back, the read position optionally swept by a sine of
// excursion X seconds. A nested all-pass (never used by the reverb) stands
// in the place of the plain delay when asked for.
#include "dsp/base/dsp_allocator.h"
#include "dsp/effects/reverb/frac_delay.h"
#include "dsp/effects/reverb/lfo.h"
#include "dsp/effects/reverb/sine_lfo.h"

namespace fxreverb {

class CAllPass : public dspAllocated {
public:
    // out set to null first. A negative sample rate gives
    // kDspErrInvalidArgument. The delay line holds 2 x delaySeconds +
    // excursionSeconds; the sine runs at lfoHz. A failed part gives its result
    // with nothing made.
    static int CreateInstance(CAllPass*& out, int sampleRate, float delaySeconds, float excursionSeconds, float lfoHz,
                              float coefficient, bool nested);
    // kDspErrInvalidArgument for null; else frees everything (a nested
    // all-pass too), p null, kDspOk.
    static int DestroyInstance(CAllPass*& p);

    virtual ~CAllPass();
    CAllPass(const CAllPass&) = delete;
    CAllPass& operator=(const CAllPass&) = delete;

    // The nested all-pass follows with sqrt((g - 0.1) g).
    int SetCoeff(float g);
    float GetCoeff() const { return m_fCoeff; }
    // The nested all-pass follows with 2 x seconds / 3.01 + 0.007. The line
    // keeps its size.
    int SetDelayTime(float seconds);
    float GetDelayTime() const { return m_fDelay; }
    int SetExcursion(float seconds)
    {
        m_fExcursion = seconds;
        return 0;
    }
    float GetExcursion() const { return m_fExcursion; }

    float ProcessSample(float x)
    {
        const float rate = m_pLine->GetSampleRate();
        const float position =
            m_fExcursion != 0.f ? (m_fDelay + m_pLFO->GetVal() * m_fExcursion) * rate + 1.f : m_fDelay * rate + 1.f;
        const float d = m_pLine->Read(position);
        const float v = x - m_fCoeff * d;
        m_pLine->Push(m_pNested ? m_pNested->ProcessSample(v) : v);
        return d + m_fCoeff * v;
    }
    void Process(const float* in, float* out, int n);
    // ProcessSample over x[0 .. n - 1], in place.
    void ProcessBlock(float* x, int n);
    // True when every read of the next n samples reaches a sample pushed
    // before them (the delay less the excursion is at least n samples), so
    // that the reads need not wait for the block's own pushes.
    bool ReadsBeforeBlock(int n) const;
    // ProcessSample over x[0 .. n - 1] into y (y may be x) when
    // ReadsBeforeBlock(n): o[i] is sample i's sine value (the caller stepped
    // the oscillator; unused and may be null when unmodulated).
    void ProcessBlockAhead(const float* x, float* y, int n, const float* o);

    // Clears the delay line.
    void Reset() { m_pLine->Reset(); }

    // ProcessSample of a plain (not nested) all-pass with its line indices,
    // coefficient, times and sine held in locals over one block; Finish
    // writes them back. Between steps, Read reads the line as
    // GetDelayLine()->Read would.
    class Runner {
    public:
        explicit Runner(CAllPass& owner)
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
        float Step(float x)
        {
            int k = m_iK;
            float f = m_fF;
            float h = m_fH;
            if (m_bModulated) {
                const float position = (m_fDelay + m_lfo.Step() * m_fExcursion) * m_fRate + 1.f;
                k = static_cast<int>(position);
                f = position - static_cast<float>(k);
                h = 1.f - f;
            }
            const float d = h * m_pData[(m_iW + k) & m_iMask] + f * m_pData[(m_iW + k + 1) & m_iMask];
            const float v = x - m_fCoeff * d;
            m_pData[m_iW] = v;
            m_iPrev = m_iW;
            m_iW = (m_iW + m_iDown) & m_iMask;
            m_fLast = d;
            return d + m_fCoeff * v;
        }
        // A fixed read position split as the line's read splits it.
        struct Position {
            int k;
            float f;
            float h;
        };
        Position At(float position) const
        {
            const int k = static_cast<int>(position);
            const float f = position - static_cast<float>(k);
            return {k, f, 1.f - f};
        }
        float Read(const Position& p)
        {
            m_fLast = p.h * m_pData[(m_iW + p.k) & m_iMask] + p.f * m_pData[(m_iW + p.k + 1) & m_iMask];
            return m_fLast;
        }
        float Rate() const { return m_fRate; }
        void Finish()
        {
            CRingBuffer<float>& ring = *m_owner.m_pLine->GetRing();
            ring.m_iWriteIdx = m_iW;
            ring.m_iPrevIdx = m_iPrev;
            m_owner.m_pLine->SetLastOutput(m_fLast);
            m_owner.GetLFO()->Store(m_lfo);
        }

    private:
        CAllPass& m_owner;
        float* m_pData;
        int m_iMask;
        int m_iDown;
        int m_iW;
        int m_iPrev;
        int m_iK = 0;
        float m_fF = 0.f;
        float m_fH = 1.f;
        float m_fRate;
        float m_fDelay;
        float m_fExcursion;
        float m_fCoeff;
        float m_fLast;
        bool m_bModulated;
        CSineLFO::Recursion m_lfo;
    };

    CFracDelay* GetDelayLine() const { return m_pLine; }
    // The modulating sine (the all-pass makes nothing else).
    CSineLFO* GetLFO() const { return static_cast<CSineLFO*>(m_pLFO); }
    CAllPass* GetNested() const { return m_pNested; }

private:
    CAllPass(float sampleRate, float delaySeconds, float excursionSeconds, float coefficient, bool nested);

    CFracDelay* m_pLine = nullptr;
    CLFO* m_pLFO = nullptr; // the sine
    float m_fSampleRate;
    float m_fDelay;     // D, seconds
    float m_fCoeff;     // g
    float m_fExcursion; // X, seconds; 0 = unmodulated
    int m_iNested;
    CAllPass* m_pNested = nullptr;
};

} // namespace fxreverb
