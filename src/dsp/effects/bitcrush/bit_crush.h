#pragma once
// The bit crusher engine. Its only running state is the downsample counter,
// shared by the channels.
#include "dsp/base/dsp_allocator.h"
#include "dsp/effects/bitcrush/bit_crush_if.h"

namespace fxBitCrush {

class CBitCrush : public CBitCrushIf, public dspAllocated {
public:
    CBitCrush(float sampleRate, int channels);
    ~CBitCrush() override = default;

    int Process(float** in, float** out, int frames) override;
    int SetParam(BitCrushParameter_t parameter, float value) override;
    float GetParam(BitCrushParameter_t parameter) const override;
    int SetBypass(bool bypass) override;
    bool GetBypass() const override { return m_bBypass; }
    int Reset() override;

private:
    float m_fSampleRate; // kept, not used by the processing
    int m_iNumChannels;
    int m_iCounter = 1;
    float m_afParam[kNumOfParameters] = {16.f, 1.f, 0.f, 0.f};
    bool m_bBypass = false;
};

} // namespace fxBitCrush
