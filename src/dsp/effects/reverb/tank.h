#pragma once
// One half of the figure-eight plate tank: modulated all-pass, delay,
// damping low-pass, second all-pass and second delay, with seven output
// taps summed into outputs A and B. The engine cross-feeds two halves and
// reads and writes the public fields (decay, tap gain, damping, all-passes)
// directly.
#include "dsp/base/dsp_allocator.h"
#include "dsp/base/ring_buffer.h"
#include "dsp/effects/reverb/all_pass.h"
#include "dsp/effects/reverb/one_pole.h"
#include "dsp/effects/reverb/tank_param.h"

namespace fxreverb {

class CTank : public dspAllocated {
public:
    static constexpr int kTaps = 7;

    explicit CTank(const TankParam* record);
    virtual ~CTank();
    CTank(const CTank&) = delete;
    CTank& operator=(const CTank&) = delete;

    // 0 when every line and all-pass could be made, else the first failure
    // (the half must then not process).
    int GetCreateResult() const { return m_iCreateResult; }

    // Returns the decayed output toward the other half; leaves outputs A and B.
    float ProcessSample(float x);

    // ProcessSample over x[0 .. n - 1]; outA[i], outB[i] are sample i's
    // outputs A and B (the returns come from Returns).
    void ProcessBlock(const float* x, float* outA, float* outB, int n);
    // The values ProcessSample will return for the next n samples, n at most
    // the second delay: they were pushed before the block begins.
    void Returns(float* out, int n) const;

    // Clears the damping state, both lines, both all-pass lines and outputs A and B.
    void Reset();

    int m_iD1; // first and second delay (samples)
    int m_iD2;
    int m_aiTap[kTaps]; // output taps (samples)
    float m_fSampleRate;
    float m_fDecay;
    float m_fTapGain = 0.7f; // the late reverberation gain
    float m_fOutA = 0.f;
    float m_fOutB = 0.f;
    float m_afTapTime[kTaps]; // seconds
    CRingBuffer<float>* m_pLine1 = nullptr;
    CRingBuffer<float>* m_pLine2 = nullptr;
    COnePole m_damping;
    CAllPass* m_pAllPass1 = nullptr;
    CAllPass* m_pAllPass2 = nullptr;

private:
    // Reads the second all-pass's own line at tap time t (seconds).
    float readSecondAllPass(float seconds) const
    {
        CFracDelay* line = m_pAllPass2->GetDelayLine();
        return line->Read(seconds * line->GetSampleRate() + 1.f);
    }

    int m_iCreateResult = 0;
};

} // namespace fxreverb
