#pragma once
// Moving and long-term average of a vector of `channels` values: a history of
// the last `length` vectors (the ones before the first count as zeros),
// weighted by a window, and the mean of every vector seen.
#include "dsp/base/dsp_allocator.h"

namespace dspKeyScan {

class CMovingAverage : public dspAllocated {
public:
    enum WindowShapes_t : int {
        kWindowUniform = 0,
        // Rising 0, 2, 4, ... over the first half, mirrored over the second
        // (meant for even lengths).
        kWindowTriangular = 1,
    };

    CMovingAverage(int length, int channels, CMovingAverage::WindowShapes_t shape);
    virtual ~CMovingAverage();
    CMovingAverage(const CMovingAverage&) = delete;
    CMovingAverage& operator=(const CMovingAverage&) = delete;

    // Allocates and clears the history: 0, or 1000001 (5000003 for a length or
    // channel count below 1).
    int Init();
    // Forgets every vector seen.
    void Reset();

    // Appends one vector of `channels` values.
    void Update(const float* v);
    // out[i] = sum over k of weight[k] x history[i][k].
    void GetWindowed(float* out) const;
    // out[i] = the mean of every value of channel i seen so far (0 before any).
    void GetMean(float* out) const;

    int GetLength() const { return m_iLength; }
    int GetFramesSeen() const { return m_iFrames; }
    const float* GetWeights() const { return m_pfWeights; }

private:
    void fillWeights();

    int m_iLength;
    int m_iChannels;
    WindowShapes_t m_eShape;
    float* m_pfWeights = nullptr;  // length values, sum 1
    float* m_pfMean = nullptr;     // channels values
    float* m_pfHistory = nullptr;  // channels x length, oldest first
    int m_iFrames = 0;
};

} // namespace dspKeyScan
