#pragma once
// Per-channel buffers and peak bookkeeping shared by the true-peak meters:
// one upsampled buffer per channel, the peak of the last block with its
// position, the largest peak so far, and the walk of a long call in blocks.
#include "dsp/metering/peak_data.h"

#include <algorithm>

namespace dspMetering {

// The argument checks of the true-peak meters' Configure: 0; 5000004 for a
// rate not above 0; 5000005 for fewer than 1 channel; 5000003 for a block size
// below 1.
int CheckTruePeakSetup(float inputRate, float outputRate, int channels, int blockSize);

class CChannelPeaks {
public:
    CChannelPeaks() = default;
    ~CChannelPeaks() { Release(); }
    CChannelPeaks(const CChannelPeaks&) = delete;
    CChannelPeaks& operator=(const CChannelPeaks&) = delete;

    // Allocates `channels` zeroed buffers of `length` floats; peaks 0,
    // positions -1. false when memory could not be had.
    bool Allocate(int channels, int length);
    void Release();
    bool IsAllocated() const { return m_ppfUpsampled != nullptr; }

    // Starts a call: the peaks of the last block to -1e37, positions to 0.
    void BeginBlock();
    // Rectifies the first n values of channel c's buffer and folds their
    // largest value into the block peak; `offset` is the index of value 0
    // within the call's upsampled values. Also raises the running maximum.
    void AnalyseChunk(int c, int n, int offset);

    // One call of a meter on the channel arrays `in`: starts the call, then
    // walks its frames in blocks of at most blockSize (one empty block when
    // frames is 0). For each block upsample(inView, chunk, Upsampled())
    // returns the values it wrote per channel; they are analysed and, when
    // out is given, shared out as per-frame peaks into out (out may be in).
    template <typename Upsample>
    void ProcessInBlocks(float** in, int frames, float** out, int blockSize, Upsample&& upsample);

    float** Upsampled() const { return m_ppfUpsampled; }

    float PeakInLastBlock(int c) const { return valid(c) ? m_pfPeakLast[c] : 0.f; }
    int PeakPosition(int c) const { return valid(c) ? m_piPeakPos[c] : -1; }
    float MaxPeak(int c) const { return valid(c) ? m_pfMaxPeak[c] : 0.f; }
    // Upsampled values of the last call's final block (left in the buffers),
    // and the number of the call's values before that block.
    int LastChunkLength() const { return m_iChunkLength; }
    int LastChunkOffset() const { return m_iChunkOffset; }
    int Channels() const { return m_iChannels; }
    int Length() const { return m_iLength; }
    bool valid(int c) const { return m_ppfUpsampled && c >= 0 && c < m_iChannels; }

private:
    float** m_ppfUpsampled = nullptr;
    float** m_ppfInView = nullptr;    // the current block of the call's input and output
    float** m_ppfOutView = nullptr;
    float* m_pfPeakLast = nullptr;
    float* m_pfMaxPeak = nullptr;
    int* m_piPeakPos = nullptr;
    int m_iChannels = 0;
    int m_iLength = 0;
    int m_iChunkOffset = 0;
    int m_iChunkLength = 0;
};

template <typename Upsample>
void CChannelPeaks::ProcessInBlocks(float** in, int frames, float** out, int blockSize, Upsample&& upsample)
{
    BeginBlock();
    int done = 0;
    int offset = 0;
    do {
        const int chunk = std::min(frames - done, blockSize);
        for (int c = 0; c < m_iChannels; ++c) {
            m_ppfInView[c] = in[c] + done;
            m_ppfOutView[c] = out ? out[c] + done : nullptr;
        }
        const int n = chunk > 0 ? upsample(m_ppfInView, chunk, m_ppfUpsampled) : 0;
        for (int c = 0; c < m_iChannels; ++c) {
            AnalyseChunk(c, n, offset);
            if (out && chunk > 0) {
                DownsamplePeaks(m_ppfUpsampled[c], n, 1, m_ppfOutView[c], chunk, 1);
            }
        }
        m_iChunkOffset = offset;
        m_iChunkLength = n;
        offset += n;
        done += chunk;
    } while (done < frames);
}

} // namespace dspMetering
