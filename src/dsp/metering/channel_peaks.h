#pragma once
// Per-channel buffers and peak bookkeeping shared by the true-peak meters:
// one upsampled buffer per channel, the peak of the last block with its
// position, the largest peak so far, and pointer arrays for walking a long
// call in blocks.
namespace dspMetering {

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

    float** Upsampled() const { return m_ppfUpsampled; }
    // Pointer arrays of `channels` entries that a caller may aim at the
    // current block of its input and output.
    float** InView() const { return m_ppfInView; }
    float** OutView() const { return m_ppfOutView; }

    float PeakInLastBlock(int c) const { return valid(c) ? m_pfPeakLast[c] : 0.f; }
    int PeakPosition(int c) const { return valid(c) ? m_piPeakPos[c] : -1; }
    float MaxPeak(int c) const { return valid(c) ? m_pfMaxPeak[c] : 0.f; }
    int Channels() const { return m_iChannels; }
    int Length() const { return m_iLength; }
    bool valid(int c) const { return m_ppfUpsampled && c >= 0 && c < m_iChannels; }

private:
    float** m_ppfUpsampled = nullptr;
    float** m_ppfInView = nullptr;
    float** m_ppfOutView = nullptr;
    float* m_pfPeakLast = nullptr;
    float* m_pfMaxPeak = nullptr;
    int* m_piPeakPos = nullptr;
    int m_iChannels = 0;
    int m_iLength = 0;
};

} // namespace dspMetering
