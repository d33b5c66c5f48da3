#pragma once
// Four neighbouring slots of a power-of-two delay ring as the lanes of one
// SSE register, for the reverb blocks that process four samples at once:
// lane j is slot (top - j) & mask, so that lane j belongs to the j-th of four
// successive samples of a line whose write index moves down. One load or
// store when the four slots do not wrap, else four single ones.
#include "dsp/base/ring_buffer.h"

#if defined(__SSE2__)
#define ORVANE_REVERB_LANES 1
#include <emmintrin.h>

namespace fxreverb {

inline __m128 ringLanes(const float* data, int top, int mask)
{
    const int low = (top - 3) & mask;
    if (low <= mask - 3) {
        const __m128 v = _mm_loadu_ps(data + low);
        return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3));
    }
    return _mm_set_ps(data[(top - 3) & mask], data[(top - 2) & mask], data[(top - 1) & mask], data[top & mask]);
}

inline void storeRingLanes(float* data, int top, int mask, __m128 v)
{
    const int low = (top - 3) & mask;
    if (low <= mask - 3) {
        _mm_storeu_ps(data + low, _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)));
        return;
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, v);
    for (int j = 0; j < 4; ++j) {
        data[(top - j) & mask] = lanes[j];
    }
}

// Two values as the lanes [a, b, a, b], for blocks that step two channels side by side.
inline __m128 pairLanes(float a, float b)
{
    const __m128 low = _mm_unpacklo_ps(_mm_set_ss(a), _mm_set_ss(b));
    return _mm_movelh_ps(low, low);
}

// Lane j of v.
inline float laneOf(__m128 v, int j)
{
    alignas(16) float out[4];
    _mm_store_ps(out, v);
    return out[j];
}

} // namespace fxreverb
#endif

namespace fxreverb {

// n pushes of x[0 .. n - 1] into a delay ring (sample i goes to the write
// index less i), four at a time where the lanes exist; the indices end as
// the n Push calls leave them.
inline void pushRingBlock(CRingBuffer<float>& ring, const float* x, int n)
{
    float* data = ring.m_pData;
    const int mask = ring.m_iMask;
    const int w = ring.m_iWriteIdx;
    int i = 0;
#if ORVANE_REVERB_LANES
    for (; i + 4 <= n; i += 4) {
        storeRingLanes(data, w - i, mask, _mm_loadu_ps(x + i));
    }
#endif
    for (; i < n; ++i) {
        data[(w - i) & mask] = x[i];
    }
    ring.m_iPrevIdx = (w - (n - 1)) & mask;
    ring.m_iWriteIdx = (w - n) & mask;
}

} // namespace fxreverb
