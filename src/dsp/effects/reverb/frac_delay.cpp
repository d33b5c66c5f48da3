#include "dsp/effects/reverb/frac_delay.h"

#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_destroy.h"

#include <cmath>

namespace fxreverb {

CFracDelay::CFracDelay(CRingBuffer<float>* ring, float sampleRate, int length)
    : m_pRing(ring)
    , m_fSampleRate(sampleRate)
    , m_iLength(length)
{}

CFracDelay::~CFracDelay()
{
    CRingBuffer<float>::DestroyInstance(m_pRing);
}

int CFracDelay::CreateInstance(CFracDelay*& out, int sampleRate, float maxSeconds)
{
    out = nullptr;
    const float rate = static_cast<float>(sampleRate);
    const double samples = std::trunc(static_cast<double>(rate * maxSeconds) + 0.5);
    if (!(samples >= 1.0 && samples <= 1073741824.0)) {
        return kDspErrInvalidArgument;
    }
    const int length = static_cast<int>(samples);
    CRingBuffer<float>* ring = nullptr;
    const int result = CRingBuffer<float>::CreateInstance(ring, static_cast<unsigned int>(length));
    if (result != kDspOk) {
        return result;
    }
    out = new CFracDelay(ring, rate, length);
    if (!out) {
        CRingBuffer<float>::DestroyInstance(ring);
        return kDspErrMemory;
    }
    return kDspOk;
}

int CFracDelay::DestroyInstance(CFracDelay*& p)
{
    return dspDestroyObject(p);
}

} // namespace fxreverb
