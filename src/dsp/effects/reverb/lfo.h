#pragma once
// Low-frequency oscillators of the reverb blocks (their own numbering, apart
// from the effects' oscillators): one abstract base and five shapes, made by
// CreateInstance. GetVal advances the oscillator by one sample.
#include "dsp/base/dsp_allocator.h"

namespace fxreverb {

class CLFO : public dspAllocated {
public:
    enum LFOType : int {
        kLFOSine = 0,
        kLFOSaw = 1,
        kLFOTriangle = 2,
        kLFONoise = 3,
        kLFONone = 4,
    };
    // Quarter-period steps; what each step does is up to the shape.
    enum LFOPhase : int {
        kLFOPhase0 = 0,
        kLFOPhase1 = 1,
        kLFOPhase2 = 2,
        kLFOPhase3 = 3,
    };

    // Makes the shape `type` at sampleRate: kDspOk; kDspErrInvalidArgument for
    // a type above 4 (out untouched); kDspErrMemory without memory (out null).
    static int CreateInstance(CLFO*& out, int sampleRate, LFOType type);
    // Deletes a non-null oscillator; p becomes null. Always 0.
    static int DestroyInstance(CLFO*& p);

    virtual ~CLFO() = default;
    CLFO(const CLFO&) = delete;
    CLFO& operator=(const CLFO&) = delete;

    virtual void SetFreq(float hz) = 0;
    virtual void SetPhase(LFOPhase phase) = 0;
    virtual void Reset() = 0;
    virtual float GetVal() = 0;
    // n successive GetVal values.
    virtual void Fill(float* out, int n)
    {
        for (int i = 0; i < n; ++i) {
            out[i] = GetVal();
        }
    }

protected:
    explicit CLFO(float sampleRate)
        : m_fSampleRate(sampleRate)
    {}

    // x minus its truncation toward zero.
    static float fraction(float x);

    float m_fSampleRate;
    float m_fFreq = 0.f;      // Hz (sine)
    float m_fPolarity = 1.f;  // +1 or -1
    float m_fIncrement = 0.f; // cycles per sample (saw, triangle)
    int m_iPhase = 0;         // phase setting (saw, triangle)
};

} // namespace fxreverb
