#pragma once
// The chorus/flanger engine: sample-major processing because the cross
// feedback couples the channels at every sample. The delay sweeps between
// p2 and p2 + p0 seconds (plus 1e-6 s while the noise flag is on). Nothing is
// allocated after construction except the oscillators that SetLfoType and
// SetPreset replace.
#include "dsp/base/dsp_allocator.h"
#include "dsp/effects/chorus_flanger/chorus_flanger_if.h"
#include "dsp/effects/common/channel_lfos.h"
#include "dsp/effects/common/denormal_noise.h"
#include "dsp/effects/common/feedback_lines.h"
#include "dsp/effects/common/sine_lfo.h"

namespace fxChorusFlanger {

// The five presets in parameter order (range, Hz, delay, feedback,
// feedforward, blend, low-pass, cross, amount).
extern const float kaafDefParameters[CChorusFlangerIf::kNumOfPresets][CChorusFlangerIf::kNumOfParameters];

class CChorusFlanger : public CChorusFlangerIf, public dspAllocated {
public:
    CChorusFlanger(float sampleRate, int channels);
    ~CChorusFlanger() override = default;
    CChorusFlanger(const CChorusFlanger&) = delete;
    CChorusFlanger& operator=(const CChorusFlanger&) = delete;

    // False when the lines or oscillators could not be allocated.
    bool IsComplete() const { return m_bComplete; }

    int Process(float** in, float** out, int frames) override;
    int SetPreset(ChFlPreset_t preset) override;
    ChFlPreset_t GetPreset() const override { return m_ePreset; }
    int SetLfoType(fxLfoType_t type) override;
    fxLfoType_t GetLfoType() const override { return m_lfos.GetType(); }
    int SetLfoPhaseBetweenChannels(fxPhaseOffsetBetweenChannels_t offset) override;
    fxPhaseOffsetBetweenChannels_t GetLfoPhaseBetweenChannels() const override { return m_lfos.GetPhaseOffset(); }
    int SetParam(ChFlParameter_t parameter, float value) override;
    float GetParam(ChFlParameter_t parameter) const override;
    int SetAddDenormalNoise(bool add) override;
    bool GetAddDenormalNoise() const override { return m_bAddNoise; }
    int SetBypass(bool bypass) override;
    bool GetBypass() const override { return m_bBypass; }
    int Reset() override;

private:
    void processSample(float** in, float** out, int i, float noise);
    // processSample and the cross-fed push of every frame for two channels,
    // with the lines and the parameters in locals.
    void processStereo(float** in, float** out, int frames);
    static constexpr int kStereoChunk = 256;
    // The n delays (in samples, limited as the line's Read limits them) of
    // both channels' next oscillator values (the two sine oscillators side by
    // side when both are sines, else each oscillator in turn).
    void sweepTaps(float (*taps)[kStereoChunk], int n, fxpack::CSineLFO* sine0, fxpack::CSineLFO* sine1);
    // The channel's oscillator values in taps made delays, in place.
    void limitTaps(int channel, float* taps, int n);
    void feedBypassed(float** in, int i, float noise);

    float m_fSampleRate;
    int m_iChannels;
    bool m_bBypass = false;
    bool m_bAddNoise = true;
    bool m_bComplete = false;
    float m_afParam[kNumOfParameters] = {};
    float m_afNoise[fxpack::kNoiseTableLength];
    ChFlPreset_t m_ePreset = kDefaultChorus;
    fxpack::CChannelLfos m_lfos;
    fxpack::CFeedbackLines m_lines;
};

} // namespace fxChorusFlanger
