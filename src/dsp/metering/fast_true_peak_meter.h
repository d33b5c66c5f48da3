#pragma once
// True-peak meter through cubic Hermite interpolation at the configured ratio
// (output rate / input rate, for example 4.13). Reports per channel the
// largest rectified interpolated value of the last block and can hand back
// for every input frame the largest interpolated value that belongs to it.
//
// Configure allocates; processing allocates nothing. A call longer than the
// configured block size is processed in blocks of that size.
#include "dsp/base/dsp_allocator.h"
#include "dsp/metering/channel_peaks.h"

#include <cstddef>

class CFastResample;

namespace dspMetering {

class CFastTruePeakMeter : public dspAllocated {
public:
    CFastTruePeakMeter();
    ~CFastTruePeakMeter();
    CFastTruePeakMeter(const CFastTruePeakMeter&) = delete;
    CFastTruePeakMeter& operator=(const CFastTruePeakMeter&) = delete;

    // As CSimpleTruePeakMeter::Configure; the interpolation runs at
    // outputRate / inputRate.
    int Configure(float inputRate, float outputRate, int channels, int blockSize);

    void ProcessNextBlock(float** in, int frames, float** out);
    void ProcessNextBlock(float* in, int frames, float* out);

    float GetPeakInLastBlock(int channel) const;
    float GetResamplingRatio() const;

    void Reset();

private:
    CFastResample* m_pResampler = nullptr;
    int m_iChannels = 0;
    int m_iBlockSize = 0;
    float m_fInputRate = 0.f;
    float m_fOutputRate = 0.f;
    CChannelPeaks m_peaks;
};

} // namespace dspMetering
