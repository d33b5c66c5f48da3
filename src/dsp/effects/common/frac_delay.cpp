/*
 * Builds a fractional delay line over a float ring buffer. CreateInstance turns the maximum delay
 * into a sample count and makes the ring, then hands it to the private constructor, which takes
 * ownership and derives the capacity and longest tap from it. The destructor frees the ring.
 */
#include "dsp/effects/common/frac_delay.h"

#include "dsp/base/dsp_destroy.h"
#include "dsp/base/dsp_result.h"

namespace fxpack {

CFracDelay::CFracDelay(CRingBuffer<float>* ring, float sampleRate)
    : m_pRing(ring)
    , m_fSampleRate(sampleRate)
    , m_iLength(ring->m_iCapacity)
    , m_fLongestTap(static_cast<float>(ring->m_iCapacity - 1))
{}

CFracDelay::~CFracDelay() { CRingBuffer<float>::DestroyInstance(m_pRing); }

int CFracDelay::CreateInstance(CFracDelay*& out, float sampleRate, float maxDelaySeconds)
{
    out = nullptr;
    // Adding 0.5 before truncation rounds to the nearest sample. For example, 44100 Hz times 0.1 s
    // gives 4410.5, which becomes 4410.
    const double samples = static_cast<double>(sampleRate * maxDelaySeconds) + 0.5;
    // The negated test also refuses NaN. Counts below 1 or above 2^30 make no ring.
    if (!(samples >= 1.0 && samples <= 1073741824.0)) {
        return kDspErrMemory;
    }
    CRingBuffer<float>* ring = nullptr;
    if (CRingBuffer<float>::CreateInstance(ring, static_cast<unsigned int>(samples)) != kDspOk) {
        return kDspErrMemory;
    }
    out = new CFracDelay(ring, sampleRate);
    // When the line cannot be made, the ring is freed as well, so nothing is left behind.
    if (!out) {
        CRingBuffer<float>::DestroyInstance(ring);
        return kDspErrMemory;
    }
    return kDspOk;
}

int CFracDelay::DestroyInstance(CFracDelay*& line) { return dspDestroyObject(line); }

} // namespace fxpack
