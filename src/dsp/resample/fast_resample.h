#pragma once
// Light-weight rate converter for non-interleaved float channels: four-point
// polynomial interpolation (cubic Hermite or plain cubic) at any step through
// the input, the step (input frames per output frame) given afresh on every
// call. A step below 1 upsamples, above 1 downsamples without any low-pass
// filtering. The output interpolates between the second and third of four
// consecutive input samples, so it lags the input by two frames.
//
// Init allocates; processing allocates nothing. One thread at a time.
#include "dsp/base/dsp_allocator.h"

#include <cstddef>

class CFastResample : public dspAllocated {
public:
    // 1 selects cubic Hermite interpolation, every other value plain cubic.
    enum InterpolationType_t : int {
        kInterpolationCubic = 0,
        kInterpolationHermite = 1,
    };

    CFastResample(int channels, int blockSize, CFastResample::InterpolationType_t type);
    virtual ~CFastResample();
    CFastResample(const CFastResample&) = delete;
    CFastResample& operator=(const CFastResample&) = delete;

    // Allocates the zeroed channel buffers: 0, or 1000001 when memory could
    // not be had (5000003 for a channel count or block size below 1).
    int Init();
    // Sets the block size (the most input frames one call may pass) first.
    int Init(int blockSize);
    void DeInit();

    // Converts `frames` frames of every in[channel] (at most the block size;
    // more are not read) and writes the outputs to out[channel], which must
    // hold ceil(frames / step) + 1 floats. Returns the outputs per channel.
    int ProcessData(float** in, int frames, float** out, float step);
    // As above, but stops after maxOut outputs. Input frames left unread are
    // carried into the next call of this variant, which appends its input
    // behind them (carried + frames must stay within the block size; see
    // GetFramesNeeded).
    int ProcessData(float** in, int frames, float** out, int maxOut, float step);

    // Input frames to pass to the limited variant for outFrames outputs.
    int GetFramesNeeded(int outFrames, float step) const;

    // Restarts the stream: position, weights and carried frames to 0, the
    // three frames of history to 0.
    void Reset();

    int GetCarriedFrames() const { return m_iCarriedFrames; }

private:
    int convert(float** out, int available, int maxOut, float step);
    void computeBasis();
    float interpolate(const float* p) const;
    void keepHistory(int from, int count);

    static constexpr int kHistory = 4;   // floats kept before each block

    float** m_ppfBuffer = nullptr;        // per channel: points kHistory floats into its allocation
    float m_afBasis[4] = {0.f, 0.f, 0.f, 0.f}; // Hermite h00, h10, h11, h01 of the current output
    float m_fMu = 0.f;                    // fraction of the position, its square and cube
    float m_fMu2 = 0.f;
    float m_fMu3 = 0.f;
    int m_iIndex = 0;                     // integer part of the position
    int m_iChannels;
    int m_iBlockSize;
    int m_iCarriedFrames = 0;             // unread input of the limited variant
    double m_dPosition = 0.0;             // next output time, input frames from the block start
    bool m_bHermite;
};
