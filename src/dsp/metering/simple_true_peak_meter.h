#pragma once
// True-peak meter through the polyphase FIR upsampler: x6 below 44100 Hz,
// x4 otherwise. Reports per channel the largest rectified upsampled value of
// the last block (and where it lies) and of everything since Configure, and
// can hand back for every input frame the largest upsampled value that
// belongs to it.
//
// Configure allocates; processing allocates nothing. A call longer than the
// configured block size is processed in blocks of that size; the "last block"
// readings then cover the whole call (the overs walk its final block).
#include "dsp/base/dsp_allocator.h"
#include "dsp/metering/channel_peaks.h"

#include <cstddef>

class CSimpleUpsample;

namespace dspMetering {

class CSimpleTruePeakMeter : public dspAllocated {
public:
    CSimpleTruePeakMeter();
    ~CSimpleTruePeakMeter();
    CSimpleTruePeakMeter(const CSimpleTruePeakMeter&) = delete;
    CSimpleTruePeakMeter& operator=(const CSimpleTruePeakMeter&) = delete;

    // Releases what the meter holds, then sets it up. The output rate is
    // only validated: the meter upsamples by its factor. 0; 5000004 for a
    // rate not above 0; 5000005 for fewer than 1 channel; 5000003 for a block
    // size below 1; 1000001 when memory could not be had.
    int Configure(float inputRate, float outputRate, int channels, int blockSize);

    // Upsamples `frames` frames of every in[channel]; when out is given,
    // writes the per-frame peak data of every channel to out[channel] (out
    // may be in).
    void ProcessNextBlock(float** in, int frames, float** out);
    // One channel.
    void ProcessNextBlock(float* in, int frames, float* out);

    // Linear values; 0 for a channel outside the configuration.
    float GetMaxTruePeak(int channel) const;
    float GetPeakInLastBlock(int channel) const;
    // Where the peak of the last block lies, in input frames.
    float GetPeakPositionInLastBlock(int channel) const;
    float GetResamplingRatio() const;

    // Walks the channel's upsampled values of the last block. For every input
    // frame that holds values above `threshold`, one entry: result[0][i] its
    // largest value, result[1][i] where that lies in input frames (fractional).
    // At most `capacity` entries are written; returns the number of such frames.
    int GetOversInLastBlock(int channel, float** result, int capacity, float threshold) const;

    // Releases everything; the meter is unconfigured afterwards.
    void Reset();

    int GetUpsamplingFactor() const { return m_iFactor; }

private:
    CSimpleUpsample* m_pUpsampler = nullptr;
    int m_iChannels = 0;
    int m_iBlockSize = 0;
    float m_fInputRate = 0.f;
    float m_fOutputRate = 0.f;
    int m_iFactor = 1;
    CChannelPeaks m_peaks;
};

} // namespace dspMetering
