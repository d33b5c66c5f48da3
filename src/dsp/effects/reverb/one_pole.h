#pragma once
// One-pole low-pass of the reverb: y = a x + b s, s = y. The owner writes a
// and b directly. A state whose magnitude is below 1e-21 is cleared before
// each step, so a decaying memory never reaches the denormal range; states
// of either sign above that are kept.
#include "dsp/effects/reverb/ring_lanes.h"

#include <cmath>

namespace fxreverb {

class COnePole {
public:
    COnePole(float a, float b)
        : m_fA(a)
        , m_fB(b)
    {}

    float ProcessSample(float x)
    {
        // b s is formed before the test, which is seldom true, so that the
        // test stays off the chain from one state to the next.
        float feedback = m_fB * m_fState;
        if (__builtin_expect(std::fabs(m_fState) < 1e-21f, 0)) {
            feedback = m_fB * 0.f;
        }
        const float y = m_fA * x + feedback;
        m_fState = y;
        return y;
    }

    float m_fA; // input coefficient
    float m_fB; // feedback coefficient
    float m_fState = 0.f;
};

#if ORVANE_REVERB_LANES
// Four one-poles in the lanes of SSE registers, lane j stepping as
// COnePole::ProcessSample of filter j does.
class COnePoleQuad {
public:
    explicit COnePoleQuad(const COnePole* const (&lp)[4])
        : m_a(_mm_setr_ps(lp[0]->m_fA, lp[1]->m_fA, lp[2]->m_fA, lp[3]->m_fA))
        , m_b(_mm_setr_ps(lp[0]->m_fB, lp[1]->m_fB, lp[2]->m_fB, lp[3]->m_fB))
        , m_cleared(_mm_mul_ps(m_b, _mm_setzero_ps()))
        , m_s(_mm_setr_ps(lp[0]->m_fState, lp[1]->m_fState, lp[2]->m_fState, lp[3]->m_fState))
    {}
    __m128 Step(__m128 x)
    {
        // As in COnePole, the seldom-true test stays off the chain from one
        // state to the next.
        __m128 feedback = _mm_mul_ps(m_b, m_s);
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        const __m128 small = _mm_cmplt_ps(_mm_and_ps(m_s, magnitude), _mm_set1_ps(1e-21f));
        if (__builtin_expect(_mm_movemask_ps(small) != 0, 0)) {
            feedback = _mm_or_ps(_mm_and_ps(small, m_cleared), _mm_andnot_ps(small, feedback));
        }
        m_s = _mm_add_ps(_mm_mul_ps(m_a, x), feedback);
        return m_s;
    }
    // Lane j's state into filter j.
    void Store(COnePole* const (&lp)[4]) const
    {
        alignas(16) float s[4];
        _mm_store_ps(s, m_s);
        for (int j = 0; j < 4; ++j) {
            lp[j]->m_fState = s[j];
        }
    }

private:
    __m128 m_a;
    __m128 m_b;
    __m128 m_cleared; // b x 0, the feedback of a cleared state
    __m128 m_s;
};
#endif

} // namespace fxreverb
