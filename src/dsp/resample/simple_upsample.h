#pragma once
// Integer upsampling of non-interleaved float channels by 4 or 6 through a
// fixed 96-tap polyphase low-pass (see upsample_filters.h). Only the taps of
// one branch are computed per output sample, never the zero-stuffed ones.
//
// The first input frames only fill the filter (12 for x4, 8 for x6), so the
// first output samples lie at about the time of the first input frame and the
// output lags the input count by that many frames times the factor;
// FlushBuffer pushes the last real input out.
//
// Init allocates; processing allocates nothing. One thread at a time.
#include "dsp/base/dsp_allocator.h"

#include <cstddef>

class CSimpleUpsample : public dspAllocated {
public:
    enum UpsamplingFactor_t : int {
        kUpsampleBy4 = 4,
        kUpsampleBy6 = 6,
    };

    CSimpleUpsample();
    virtual ~CSimpleUpsample();
    CSimpleUpsample(const CSimpleUpsample&) = delete;
    CSimpleUpsample& operator=(const CSimpleUpsample&) = delete;

    // Releases what it held, allocates the zeroed history buffers and branch
    // arrays and fills the branches. 0; 1000001 when memory could not be had;
    // -1 for a factor other than 4 and 6 (nothing allocated); 5000003 for a
    // channel count or block size below 1.
    int Init(int channels, int blockSize, CSimpleUpsample::UpsamplingFactor_t factor);
    void DeInit();

    // Switches to the other factor (0); any factor but 4 and 6 gives -1 and
    // changes nothing.
    int SetUpsamplingFactor(CSimpleUpsample::UpsamplingFactor_t factor);
    // Refills the branches from the x4 table for 4 and from the x6 table otherwise. 0.
    int ResortFilterCoeffs(CSimpleUpsample::UpsamplingFactor_t factor);

    // Upsamples `frames` frames of every in[channel] (at most the block size;
    // more are not read) into out[channel]; returns the frames written per
    // channel: 0 until the start-up frames have arrived, then factor x the
    // input frames.
    int ProcessData(float** in, int frames, float** out);
    // Feeds silence for the start-up frames so that the last real input
    // reaches the output; writes and returns the filter delay (48) per channel.
    int FlushBuffer(float** out);

    // Input frames needed for outFrames more output frames.
    int GetFramesNeeded(int outFrames) const;
    int GetFilterDelay() const { return m_iFilterDelay; }
    int GetUpsamplingFactor() const { return m_iFactor; }

    // Restarts the stream: no frames buffered, history cleared.
    void Reset();

private:
    void filter(int frames, float** out);
    void setDerived(int factor);
    void fillRows(int factor);

    static constexpr int kMaxBranches = 6;
    static constexpr int kBranchLength = 48;
    static constexpr int kHistoryMargin = 48;

    float** m_ppfHistory = nullptr;       // per channel: block size + 48 floats
    float* m_apfBranch[kMaxBranches] = {}; // polyphase branches, kBranchLength floats each
    // The branches again, tap by tap: row t holds tap t of the branches in
    // output order (branch factor - 1 - i at place i), padded to a multiple of
    // 4, so that one frame's factor outputs come from one pass over the taps.
    float* m_pfRows = nullptr;             // kRowsLength floats
    static constexpr int kRowsLength = 128;
    int m_iFactor = 1;
    int m_iTaps = 0;                      // taps per branch: 24 (x4) or 16 (x6)
    int m_iFilterDelay = 0;               // taps x factor / 2 output samples
    int m_iStartupFrames = 0;             // filter delay / factor input frames
    int m_iBufferedFrames = 0;
    int m_iChannels = 0;
    int m_iBlockSize = 0;
};
