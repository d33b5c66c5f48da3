#pragma once
// Delay line of the reverb blocks: a power-of-two float ring sized for a
// maximum delay in seconds. Owners push one sample per tick and read at a
// fractional position (1 = the newest sample before the next push) or at an
// integer tap after the push (0 = the sample just pushed). A position beyond
// the ring's capacity wraps onto newer samples; owners size their lines so
// that their parameter limits never get there.
#include "dsp/base/dsp_allocator.h"
#include "dsp/base/ring_buffer.h"

namespace fxreverb {

class CFracDelay : public dspAllocated {
public:
    // out set to null first. Length asked for: maxSeconds x sampleRate
    // rounded to the nearest sample. Returns kDspOk, or the ring's failure
    // (kDspErrInvalidArgument for a length of 0, kDspErrMemory without
    // memory) with nothing made.
    static int CreateInstance(CFracDelay*& out, int sampleRate, float maxSeconds);
    // Frees the ring and the line; p becomes null. kDspErrInvalidArgument for null.
    static int DestroyInstance(CFracDelay*& p);

    virtual ~CFracDelay();
    CFracDelay(const CFracDelay&) = delete;
    CFracDelay& operator=(const CFracDelay&) = delete;

    // Ring indices 0 and every sample 0.
    void Reset() { m_pRing->Reset(); }

    void Push(float x) { m_pRing->Push(x); }
    // Linear interpolation at position (>= 1) before the next push; the value
    // is kept as the line's last output.
    float Read(float position)
    {
        m_fLastOutput = m_pRing->ReadFrac(position);
        return m_fLastOutput;
    }
    float Tap(int delay) const { return m_pRing->Tap(delay); }
    // n Push / Read pairs at one position: out[i] is the read after in[i]'s
    // push (out may be in).
    void PushRead(const float* in, float* out, int n, float position);
    void SetLastOutput(float value) { m_fLastOutput = value; }

    CRingBuffer<float>* GetRing() const { return m_pRing; }
    float GetSampleRate() const { return m_fSampleRate; }
    int GetRequestedLength() const { return m_iLength; }
    float GetLastOutput() const { return m_fLastOutput; }

private:
    CFracDelay(CRingBuffer<float>* ring, float sampleRate, int length);

    CRingBuffer<float>* m_pRing;
    float m_fSampleRate;
    int m_iLength;
    float m_fLastOutput = 0.f;
};

} // namespace fxreverb
