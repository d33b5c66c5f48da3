#pragma once
// All-pass of the reverb: v = x - g d, y = d + g v, with d the line read D x
// rate + 1 samples back, the read position optionally swept by a sine of
// excursion X seconds. A nested all-pass (never used by the reverb) stands
// in the place of the plain delay when asked for.
#include "dsp/base/dsp_allocator.h"
#include "dsp/effects/reverb/frac_delay.h"
#include "dsp/effects/reverb/lfo.h"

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

    // Clears the delay line.
    void Reset() { m_pLine->Reset(); }

    CFracDelay* GetDelayLine() const { return m_pLine; }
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
