/*
 * Creates the fractional delay line around a ring it owns and frees, and runs blocks through it.
 * PushRead pushes each input and reads it back at one linearly interpolated position, keeping the
 * last read as the line's last output just as Read does.
 */
#include "dsp/effects/reverb/frac_delay.h"

#include "dsp/base/dsp_destroy.h"
#include "dsp/base/dsp_result.h"
#include "dsp/effects/reverb/ring_lanes.h"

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
    // Rounds to the nearest sample in double, e.g. 48000 Hz x 0.1 s gives trunc(4800.5) = 4800;
    // the negated test also rejects NaN and anything above 2^30, so the int cast below cannot
    // overflow.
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

void CFracDelay::PushRead(const float* in, float* out, int n, float position)
{
    if (n <= 0) {
        return;
    }
    CRingBuffer<float>& ring = *m_pRing;
    float* data = ring.m_pData;
    const int mask = ring.m_iMask;
    const int down = ring.m_iCapacity - 1;
    // Position splits into whole k and weight f: position 2.25 gives k = 2, f = 0.25, so each
    // output is 0.75 x the second-newest sample plus 0.25 x the third-newest.
    const int k = static_cast<int>(position);
    const float f = position - static_cast<float>(k);
    const float g = 1.f - f;
    int w = ring.m_iWriteIdx;
    int previous = ring.m_iPrevIdx;
#if ORVANE_REVERB_LANES
    // Every read reaches a sample pushed no later than itself (and no slot a
    // later push of the block takes): the block's pushes may come first, and
    // the reads four at a time, lane j being sample i + j.
    if (k >= 1 && k <= ring.m_iCapacity - n) {
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            storeRingLanes(data, w - i, mask, _mm_loadu_ps(in + i));
        }
        for (; i < n; ++i) {
            data[(w - i) & mask] = in[i];
        }
        const __m128 gv = _mm_set1_ps(g);
        const __m128 fv = _mm_set1_ps(f);
        for (i = 0; i + 4 <= n; i += 4) {
            // Lane j reads what the scalar loop reads after push i + j, whose write index is w - i
            // - j - 1.
            const __m128 a = ringLanes(data, w - i - 1 + k, mask);
            const __m128 b = ringLanes(data, w - i + k, mask);
            _mm_storeu_ps(out + i, _mm_add_ps(_mm_mul_ps(gv, a), _mm_mul_ps(fv, b)));
        }
        for (; i < n; ++i) {
            out[i] = g * data[(w - i - 1 + k) & mask] + f * data[(w - i + k) & mask];
        }
        ring.m_iWriteIdx = (w - n) & mask;
        ring.m_iPrevIdx = (w - (n - 1)) & mask;
        m_fLastOutput = out[n - 1];
        return;
    }
#endif
    for (int i = 0; i < n; ++i) {
        data[w] = in[i];
        previous = w;
        // Adding capacity - 1 under the mask steps the write index one slot down, so older samples
        // sit at higher indices and w + k reaches back k pushes.
        w = (w + down) & mask;
        out[i] = g * data[(w + k) & mask] + f * data[(w + k + 1) & mask];
    }
    ring.m_iWriteIdx = w;
    ring.m_iPrevIdx = previous;
    m_fLastOutput = out[n - 1];
}

int CFracDelay::DestroyInstance(CFracDelay*& p)
{
    return dspDestroyObject(p);
}

} // namespace fxreverb
