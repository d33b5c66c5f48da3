#pragma once
// The delay engine: sample-major processing (all channels of one sample,
// then the next) because the cross feedback couples the channels at every
// sample. Nothing is allocated after construction except the oscillators
// that SetLfoType replaces.
#include "dsp/base/dsp_allocator.h"
#include "dsp/effects/common/channel_lfos.h"
#include "dsp/effects/common/denormal_noise.h"
#include "dsp/effects/common/feedback_lines.h"
#include "dsp/effects/delay/delay_if.h"

namespace fxDelay {

class CDelay : public CDelayIf, public dspAllocated {
public:
    CDelay(float sampleRate, int channels, float maxDelaySeconds, float maxModulationRange);
    ~CDelay() override = default;
    CDelay(const CDelay&) = delete;
    CDelay& operator=(const CDelay&) = delete;

    // False when the lines or oscillators could not be allocated.
    bool IsComplete() const { return m_bComplete; }
    // The longest delay in seconds: the length of channel 0's line.
    float GetMaxDelay() const { return m_fMaxDelay; }

    int Process(float** in, float** out, int frames) override;
    int SetLfoType(fxLfoType_t type) override;
    fxLfoType_t GetLfoType() const override { return m_lfos.GetType(); }
    int SetLfoPhaseBetweenChannels(fxPhaseOffsetBetweenChannels_t offset) override;
    fxPhaseOffsetBetweenChannels_t GetLfoPhaseBetweenChannels() const override { return m_lfos.GetPhaseOffset(); }
    int SetParam(DelParameter_t parameter, float value) override;
    float GetParam(DelParameter_t parameter) const override;
    int SetAddDenormalNoise(bool add) override;
    bool GetAddDenormalNoise() const override { return m_bAddNoise; }
    int SetBypass(bool bypass) override;
    bool GetBypass() const override { return m_bBypass; }
    int Reset() override;

private:
    bool accepts(DelParameter_t parameter, float value) const;

    float m_fSampleRate;
    int m_iChannels;
    float m_fMaxDelay;
    float m_fMaxModulationRange;
    float m_afParam[kNumOfParameters] = {};
    float m_afNoise[fxpack::kNoiseTableLength];
    bool m_bBypass = false;
    bool m_bAddNoise = true;
    bool m_bComplete = false;
    fxpack::CChannelLfos m_lfos;
    fxpack::CFeedbackLines m_lines;
};

} // namespace fxDelay
