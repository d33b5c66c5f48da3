#pragma once
// True-peak meter through the windowed-sinc resampler, on interleaved
// frames. The resampler's gain of 0.99 is undone before the peaks are taken.
// Reports per channel the largest rectified resampled value of the last call
// and of everything since Configure; the per-frame peak data are interleaved
// like the input (frame k of channel c at k x channels + c).
//
// Configure allocates; processing allocates nothing. A call longer than the
// configured block size is processed in blocks of that size.
#include "dsp/base/dsp_allocator.h"

#include <cstddef>

namespace dspMetering {

class CTruePeakMeter : public dspAllocated {
public:
    CTruePeakMeter();
    ~CTruePeakMeter();
    CTruePeakMeter(const CTruePeakMeter&) = delete;
    CTruePeakMeter& operator=(const CTruePeakMeter&) = delete;

    // As CSimpleTruePeakMeter::Configure, with the resampler's zero
    // crossings; a failing resampler creation returns its own code.
    int Configure(float inputRate, float outputRate, int channels, int blockSize, int zeroCrossings);

    void ProcessNextBlock(float* interleaved, int frames, float* out);
    // Non-interleaved channels; out (when given) receives each channel's per-frame peaks.
    void ProcessNextBlock(float** in, int frames, float** out);

    // Resamples `frames` frames of the input buffer into the resampled buffer
    // and undoes the resampler's gain; returns the resampled values.
    int Upsample(const int& frames);
    // Copies `frames` frames of the input buffer into the resampled buffer
    // unchanged; returns the values copied.
    int CopyInputToUpsampled(const int& frames);
    // The per-frame rule on contiguous values, from `offset` in both arrays;
    // returns the index after the last value used.
    int DownsamplePeakData(float* upsampled, int count, float* out, int frames, int offset);

    // Linear values; a negative channel gives the largest over all channels.
    float GetPeakInLastBlock(int channel) const;
    float GetMaxPeak(int channel) const;

    void Reset();

private:
    void processChunk(const float* interleaved, int frames, float* out);
    static float pick(const float* values, int channels, int channel);

    void* m_pResampler = nullptr;
    int m_iChannels = 0;
    int m_iBlockSize = 0;
    float m_fInputRate = 0.f;
    float m_fOutputRate = 0.f;
    float* m_pfInput = nullptr;       // channels x block interleaved floats
    float* m_pfUpsampled = nullptr;
    int m_iUpsampledLength = 0;
    float* m_pfPeakLast = nullptr;
    int* m_piPeakPos = nullptr;
    float* m_pfMaxPeak = nullptr;
};

} // namespace dspMetering
