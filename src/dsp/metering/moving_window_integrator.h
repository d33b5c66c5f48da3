#pragma once
// Sliding-window integrator over interleaved frames: per channel, the mean,
// the mean square or the sum of the last `window size` values (or of the
// values that have arrived while the window fills). Every value entering the
// window is added to a running double sum and every value leaving it is
// subtracted, so the cost per sample is constant. No allocation after
// construction.
#include "dsp/base/dsp_allocator.h"
#include "dsp/base/ring_buffer.h"

#include <cstddef>

namespace dspMetering {

class CMovingWindowIntegrator : public dspAllocated {
public:
    enum IntegrationMethod_t : int {
        kMean = 0,       // mean of the values in the window
        kMeanSquare = 1, // mean of their squares
        kSum = 2,        // plain sum of the values (and any larger value)
    };

    // Allocates the zeroed per-channel rings and sums; GetInitError tells
    // whether that succeeded.
    CMovingWindowIntegrator(IntegrationMethod_t method, int windowSize, int channels);
    virtual ~CMovingWindowIntegrator();
    CMovingWindowIntegrator(const CMovingWindowIntegrator&) = delete;
    CMovingWindowIntegrator& operator=(const CMovingWindowIntegrator&) = delete;

    // 0; 5000003 for a window or channel count not above 0; 1000001 when
    // memory could not be had. Only a meter without error may be used.
    int GetInitError() const { return m_iInitError; }

    // Slides the window over `frames` interleaved frames. Of a block longer
    // than the window only its last window of values stays.
    void Process(const float* interleaved, int frames);
    // 0 when the window is empty or the channel does not exist; otherwise the
    // channel's sum, divided by the samples in the window for the mean
    // methods; a result below the smallest normal float is 0.
    float GetIntegrationResult(int channel) const;
    int GetWindowSize() const { return m_iWindowSize; }
    int GetSamplesInWindow() const { return m_iSamplesInWindow; }
    int GetNumChannels() const { return m_iChannels; }
    IntegrationMethod_t GetIntegrationMethod() const { return m_eMethod; }
    // Empties the window: sums, ring positions and contents to 0.
    void ResetInstance();

private:
    // frames at most the window size.
    void ProcessPiece(const float* interleaved, int frames);

    IntegrationMethod_t m_eMethod;
    int m_iWindowSize;
    int m_iChannels;
    CRingBuffer<double>** m_ppRings = nullptr;
    int m_iSamplesInWindow = 0;
    double* m_pdSums = nullptr;
    int m_iInitError = 0;
};

} // namespace dspMetering
