#pragma once
// The dynamics engine: per channel a peak envelope and a 50 ms mean-square
// detector, a target gain from the mode's static curve, a smoothed gain
// (attack and release one-pole smoothers chosen by a 50 ms smoothed gain
// direction) and a look-ahead delay line. Levels and gains are kept in
// base-10 logarithm units (dB / 20). Coefficients and the delay are derived
// at the start of the next block after a parameter change.
#include "dsp/base/dsp_allocator.h"
#include "dsp/base/ring_buffer.h"
#include "dsp/effects/dynamics/dynamics_if.h"

namespace fxDynamics {

// The one-pole coefficient whose 10 % to 90 % rise time is `seconds`.
float GetPoleFromTime(float sampleRate, float seconds);

class CDynamics : public CDynamicsIf, public dspAllocated {
public:
    CDynamics(float sampleRate, int channels);
    ~CDynamics() override;
    CDynamics(const CDynamics&) = delete;
    CDynamics& operator=(const CDynamics&) = delete;

    // False when the per-channel state or a delay line could not be allocated.
    bool IsComplete() const;

    int Process(float** in, float** sideChain, float** out, int frames) override;
    int GetCurrentLevels(int channel, float& gainChangeDb, float& rmsDb) const override;
    int SetMode(DynMode_t mode) override;
    DynMode_t GetMode() const override { return m_eMode; }
    int SetChannelLink(bool link) override;
    bool GetChannelLink() const override { return m_bLink; }
    int SetParam(DynParameter_t parameter, float value) override;
    float GetParam(DynParameter_t parameter) const override;
    int SetBypass(bool bypass) override;
    bool GetBypass() const override { return m_bBypass; }
    int Reset() override;

private:
    struct ChannelState {
        float ms;        // mean square
        float env;       // peak envelope
        float dir;       // smoothed direction of the target gain
        float prev;      // previous target gain
        float g;         // smoothed gain
        float gainMeter; // largest reduction of the block, dB (<= 0)
        float rmsMeter;  // highest RMS level of the block, dB
        float msPeak;    // highest mean square (x sqrt 2, + tiny) of the block, for the RMS meter
    };

    void updateDerived();
    void startBlock();
    void bypassBlock(float** in, float** out, int frames);
    // Detection of frame j once for all channels, on channel 0's state.
    void detectLinked(float** detector, int j);
    // The mode's linear target gains for the n frames whose levels are in
    // m_afPeak (envelope + tiny) and m_afSquare (mean square x sqrt 2 +
    // tiny), into m_afTarget; the gain changes in dB fold into gainMeter.
    void targetGains(int n, float& gainMeter);
    // Level detection (peak envelope, mean square) of n detector samples on
    // a channel's state; the chunk's levels into m_afPeak and m_afSquare.
    void detectChunk(ChannelState& s, const float* x, int n);
    // The smoothed gains (attack and release chosen by the smoothed
    // direction) of the n targets of m_afTarget, in place; the limiter's
    // targets stay as they are.
    void smoothChunk(ChannelState& s, int n);
    // The RMS meters from the block's highest mean squares.
    void finishMeters();
    [[gnu::always_inline]] float delayed(int channel, float x);

    float m_fSampleRate;
    int m_iNumChannels;
    bool m_bBypass = false;
    bool m_bLink = false;
    bool m_bParamsChanged = true;
    bool m_bClipOutput = true;
    DynMode_t m_eMode = kCompressor;
    float m_afParam[kNumOfParameters] = {-6.f, 2.f, 0.001f, 0.2f, 0.f, 0.f};

    ChannelState* m_pState = nullptr;
    CRingBuffer<float>** m_ppDelay = nullptr;

    float m_fT = 0.f;        // threshold, log10
    float m_fR = 0.f;        // 1 - 1 / ratio
    float m_fP = 0.f;        // post gain, log10
    float m_fFlatGain = 1.f; // pow10(m_fP): the target gain where the curve is flat
    float m_fPeakBelow = 0.f;   // peak levels below this lie under the threshold
    float m_fSquareBelow = 0.f; // squared levels below this lie under the threshold

    // A block is processed in chunks: the levels of a chunk, their target
    // gains in one vectorised pass, then the smoothing and the output.
    static constexpr int kChunk = 64;
    float m_afPeak[kChunk] = {};
    float m_afSquare[kChunk] = {};
    float m_afLevel[kChunk] = {};
    float m_afTarget[kChunk] = {};
    int m_iDelay = 0; // look-ahead in samples
    int m_iMaxDelay = 0;

    float m_fAttack = 0.f;
    float m_fRelease = 0.f;
    float m_fC50 = 0.f;
    float m_fOneMinusAttack = 1.f;
    float m_fOneMinusRelease = 1.f;
    float m_fOneMinusC50 = 1.f;
    float m_afPole[2] = {0.f, 0.f}; // release and attack coefficients
    float m_fInvSqrtN = 1.f;
};

} // namespace fxDynamics
