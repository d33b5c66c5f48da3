#pragma once
// The resonant low-pass engine: channel after channel, sample after sample,
// the oscillator moves the normalised cut-off f (1 = half the rate) between
// the base and the depth; f goes through the warping table to the pole
// coefficient g, which also sets the feedback amount and the input gain.
#include "dsp/base/dsp_allocator.h"
#include "dsp/effects/common/channel_lfos.h"
#include "dsp/effects/common/denormal_noise.h"
#include "dsp/effects/resonance_lp/resonance_lp_if.h"

namespace fxResonanceLp {

// Pole coefficient g for f = 0.0, 0.1, .., 1.0, and a closing 0 that the
// interpolation at exactly f = 1 reads with weight 0.
extern const float kafFreqTable[12];

// g for the normalised cut-off f, limited to 0 .. 1.
float WarpedCoefficient(float f);

class CResonanceLp : public CResonanceLpIf, public dspAllocated {
public:
    CResonanceLp(float sampleRate, int channels);
    ~CResonanceLp() override;
    CResonanceLp(const CResonanceLp&) = delete;
    CResonanceLp& operator=(const CResonanceLp&) = delete;

    bool IsComplete() const { return m_pState != nullptr && m_bLfos; }
    // The normalised cut-off of `channel`'s latest sample.
    float GetCurrentCutOff(int channel) const { return m_pState[channel].f; }

    int Process(float** in, float** out, int count) override;
    int SetLfoType(fxLfoType_t type) override;
    fxLfoType_t GetLfoType() const override { return m_lfos.GetType(); }
    int SetLfoPhaseBetweenChannels(fxPhaseOffsetBetweenChannels_t offset) override;
    fxPhaseOffsetBetweenChannels_t GetLfoPhaseBetweenChannels() const override { return m_lfos.GetPhaseOffset(); }
    int SetParam(RlpParameter_t parameter, float value) override;
    float GetParam(RlpParameter_t parameter) const override;
    int SetAddDenormalNoise(bool add) override;
    bool GetAddDenormalNoise() const override { return m_bAddNoise; }
    int SetBypass(bool bypass) override;
    bool GetBypass() const override { return m_bBypass; }
    int Reset() override;

private:
    // Coefficients (rewritten every sample) and the four poles' state.
    struct ChannelState {
        float f, oneMinusG, feedback, gain, outGain;
        float x1, x2, x3, x4, y1, y2, y3, y4;
    };
    void processChannel(const float* in, float* out, int count, int channel);

    float m_fSampleRate;
    float m_fInvRate;
    int m_iChannels;
    float m_afParam[kNumOfParameters] = {};
    float m_fSpan = 0.f;
    float m_fBase = 0.f;
    ChannelState* m_pState = nullptr;
    float m_afNoise[fxpack::kNoiseTableLength];
    fxpack::CChannelLfos m_lfos;
    bool m_bLfos = false;
    bool m_bAddNoise = true;
    bool m_bBypass = false;
};

} // namespace fxResonanceLp
