#pragma once
// The fractional delay line of the delay and chorus/flanger engines: a
// power-of-two float ring sized for a maximum delay in seconds. In each
// sample period the owner first reads (Read, 1 = the newest sample, linear
// interpolation between neighbours) and then pushes the new sample.
//
// A read whose second sample would lie beyond the ring is limited to a
// delay of capacity - 1 samples, so a tap never wraps onto the newest
// samples.
#include "dsp/base/dsp_allocator.h"
#include "dsp/base/ring_buffer.h"

namespace fxpack {

class CFracDelay : public dspAllocated {
public:
    // out set to null first. Length asked for: sampleRate x maxDelaySeconds
    // (single precision) + 0.5, truncated; the ring's capacity is that length
    // rounded up to a power of two. kDspOk, or kDspErrMemory with nothing made.
    static int CreateInstance(CFracDelay*& out, float sampleRate, float maxDelaySeconds);
    // Frees the ring and the line; line becomes null. kDspErrInvalidArgument for null.
    static int DestroyInstance(CFracDelay*& line);

    virtual ~CFracDelay();
    CFracDelay(const CFracDelay&) = delete;
    CFracDelay& operator=(const CFracDelay&) = delete;

    // The length in seconds: capacity / sample rate.
    float GetLength() const { return static_cast<float>(m_iLength) / m_fSampleRate; }
    int GetCapacity() const { return m_iLength; }
    float GetSampleRate() const { return m_fSampleRate; }
    float GetLastOutput() const { return m_fLastOutput; }
    // Every sample and the ring's indexes to 0.
    void Reset() { m_pRing->Reset(); }

    // The value `delay` samples back (delay >= 1), kept as the last output.
    float Read(float delay)
    {
        if (delay > m_fLongestTap) {
            delay = m_fLongestTap;
        }
        m_fLastOutput = m_pRing->ReadFrac(delay);
        return m_fLastOutput;
    }
    void Push(float x) { m_pRing->Push(x); }

    // For owners that run the line in locals over a block: the ring, the
    // longest tap Read allows, and the last output to keep after the block.
    CRingBuffer<float>& Ring() { return *m_pRing; }
    float LongestTap() const { return m_fLongestTap; }
    void SetLastOutput(float v) { m_fLastOutput = v; }

private:
    CFracDelay(CRingBuffer<float>* ring, float sampleRate);

    CRingBuffer<float>* m_pRing;
    float m_fSampleRate;
    int m_iLength;
    float m_fLongestTap;
    float m_fLastOutput = 0.f;
};

} // namespace fxpack
