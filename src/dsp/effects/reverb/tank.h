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
    // The longest block ProcessBlockAhead takes.
    static constexpr int kAheadBlock = 128;
    // True when ProcessBlockAhead may take n samples: n at most kAheadBlock,
    // and every read of both all-passes and every tap reaches samples pushed
    // before the block.
    bool ReadsBeforeBlock(int n) const;
    // ProcessBlock stage after stage over the block: o1[i] and o2[i] are the
    // two all-passes' sine values of sample i (stepped by the caller; null
    // for an unmodulated all-pass).
    void ProcessBlockAhead(const float* x, float* outA, float* outB, int n, const float* o1, const float* o2);
    // ProcessBlockAhead in three steps, so that an owner can run the damping
    // of several halves side by side: AheadIn leaves in e[i] the first line's
    // tap d1 of sample i; the owner damps it (Damp) and scales it by the
    // decay; AheadOut takes that as the second all-pass's input.
    void AheadIn(const float* x, float* e, float* outA, float* outB, int n, const float* o1);
    float Damp(COnePole& damping, float e) const { return m_fDecay * damping.ProcessSample(e); }
    void AheadOut(const float* e, float* outA, float* outB, int n, const float* o2);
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
