#pragma once
// The detector's input stage: sums the channels (no scaling), resamples the
// sum to the target rate (windowed sinc with 5 zero crossings, or the cubic
// Hermite resampler), high-passes it at 75 Hz and appends it to the sample
// queue. The caller's arrays are only read.
#include "dsp/base/dsp_allocator.h"
#include "dsp/base/ring_buffer.h"

class CFastResample;

namespace dspKeyScan {

class CEqIf;

class CKeyPreProcess : public dspAllocated {
public:
    static constexpr float kHighPassHz = 75.f;
    static constexpr int kZeroCrossings = 5;

    // out is null unless the result is 0. 0; 5000003 for a rate, channel
    // count or block size below 1; 1000001 when memory could not be had.
    static int CreateInstance(CKeyPreProcess*& out, int inputRate, int targetRate, int channels, int maxBlock,
                              int fastResampler);
    // 5000003 for null; else destroys it, p becomes null, 0.
    static int DestroyInstance(CKeyPreProcess*& p);

    virtual ~CKeyPreProcess();
    CKeyPreProcess(const CKeyPreProcess&) = delete;
    CKeyPreProcess& operator=(const CKeyPreProcess&) = delete;

    // *frames input frames (at most maxBlock) in; the resampled frames
    // appended to the queue out through the same int. 0; 5000003 for a null
    // argument or a count outside 1 .. maxBlock.
    int Process(const float* interleaved, CRingBuffer<float>* queue, int* frames);
    int Process(const float* const* planar, CRingBuffer<float>* queue, int* frames);

    // Resamples to targetRate from the next call on, with the high-pass
    // made afresh at that rate. 0; 5000003 for a rate below 1; 1000001 when
    // memory could not be had (the old rate stays).
    int SetParamTargetSampleRate(int targetRate);
    int GetTargetSampleRate() const { return m_iTargetRate; }

    // Upper bound of the resampled frames that `frames` input frames give.
    int GetMaxOutputFrames(int frames) const;
    // Makes the resampler, the filter and the buffers: 0 or 1000001.
    int Init();

private:
    CKeyPreProcess(int inputRate, int targetRate, int channels, int maxBlock, bool fastResampler);
    // Resamples and filters the summed frames in m_pfMix; appends them to the queue.
    int finish(CRingBuffer<float>* queue, int frames);

    void* m_pResampler = nullptr;          // windowed-sinc converter handle
    CFastResample* m_pFastResampler = nullptr;
    CEqIf* m_pHighPass = nullptr;
    int m_iChannels;
    int m_iInputRate;
    int m_iTargetRate;
    int m_iMaxBlock;
    bool m_bFastResampler;
    float* m_pfMix = nullptr;  // the channel sum, resampled in place
    float* m_pfOut = nullptr;  // output of the cubic resampler
};

} // namespace dspKeyScan
