#pragma once
// Early reflections: six taps of one delay line split over two outputs,
// each output also fed the other group 0.8 ms later through a one-pole
// low-pass. The engine writes the tap gains and delays directly.
#include "dsp/base/dsp_allocator.h"
#include "dsp/base/ring_buffer.h"
#include "dsp/effects/reverb/one_pole.h"

namespace fxreverb {

class CEarlyRefl : public dspAllocated {
public:
    static constexpr int kTaps = 6;
    // Tap times at scale 1 (seconds) and base gains.
    static constexpr float kTapSeconds[kTaps] = {0.008f, 0.011f, 0.014f, 0.015f, 0.022f, 0.028f};
    static constexpr float kTapGains[kTaps] = {0.5f, 0.4f, 0.32f, 0.35f, 0.25f, 0.13f};
    // The largest delay scale a room setting uses; the main line is made long
    // enough for the longest tap at this scale at any rate.
    static constexpr float kMaxDelayScale = 4.f;

    // The processing channel (0 or 1), or -1 for the mono path.
    enum LPFilterIntermediateOutput_t : int {
        kMono = -1,
        kChannel0 = 0,
        kChannel1 = 1,
    };

    CEarlyRefl(float sampleRate, float gain);
    virtual ~CEarlyRefl();
    CEarlyRefl(const CEarlyRefl&) = delete;
    CEarlyRefl& operator=(const CEarlyRefl&) = delete;

    // 0 when the three lines could be made, else the failure (the object
    // must then not process).
    int GetCreateResult() const { return m_iCreateResult; }

    // Tap delays k = trunc((t x rate + 0.5) x scale) for the six tap times t.
    void ScaleDelays(float scale);

    // Writes the output pair out[0], out[1].
    void ProcessSample(float x, float* out, LPFilterIntermediateOutput_t selector);
    // ProcessSample over x[0 .. n - 1]: out0[i], out1[i] are sample i's pair.
    void ProcessBlock(const float* x, float* out0, float* out1, int n, LPFilterIntermediateOutput_t selector);

    // Clears the three lines and the input and cross low-pass states.
    void Reset();

    float m_fSampleRate;
    float m_afGain[kTaps];
    int m_iCross;         // cross delay (samples)
    int m_aiDelay[kTaps]; // tap delays (samples)
    CRingBuffer<float>* m_pMain = nullptr;
    CRingBuffer<float>* m_apCross[2] = {nullptr, nullptr};
    COnePole m_crossLP[2] = {COnePole(0.15f, 0.85f), COnePole(0.15f, 0.85f)};
    COnePole m_inputLP{1.f, 0.f}; // a pass-through unless a room setting changes it

    // trunc((seconds x rate + 0.5) x scale).
    static int ScaledDelay(float seconds, float rate, float scale);

private:
    int m_iCreateResult = 0;
};

} // namespace fxreverb
