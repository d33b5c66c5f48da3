#pragma once
// Second-order low shelf of the reverb input (bass boost or cut): gain V =
// 10^(|G| / 20) below the corner, 1 at half the sample rate, the identity at
// 0 dB. The owner writes the gain, sets the coefficients due and calls
// CalcCoeff before filtering when they are.
#include "dsp/base/dsp_allocator.h"
#include "dsp/effects/reverb/ring_lanes.h"

namespace fxreverb {

class CBassBoost : public dspAllocated {
public:
    explicit CBassBoost(float sampleRate)
        : m_fSampleRate(sampleRate)
    {}
    virtual ~CBassBoost() = default;

    // Recomputes b0, b1, b2, a1, a2 from corner, gain and rate; clears the due flag.
    void CalcCoeff();

    // y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2 (a1, a2 stored negated).
    float ProcessSample(float x)
    {
        Runner runner(*this);
        const float y = runner.Step(x);
        runner.Finish();
        return y;
    }

    // ProcessSample with the coefficients and states in locals over a
    // block; Finish writes the states back.
    class Runner {
    public:
        explicit Runner(CBassBoost& owner)
            : m_owner(owner)
            , m_fB0(owner.m_fB0)
            , m_fB1(owner.m_fB1)
            , m_fB2(owner.m_fB2)
            , m_fA1(owner.m_fA1)
            , m_fA2(owner.m_fA2)
            , m_fX1(owner.m_fX1)
            , m_fX2(owner.m_fX2)
            , m_fY1(owner.m_fY1)
            , m_fY2(owner.m_fY2)
        {}
        float Step(float in)
        {
            const float y = m_fB0 * in + m_fB1 * m_fX1 + m_fB2 * m_fX2 + m_fA1 * m_fY1 + m_fA2 * m_fY2;
            m_fX2 = m_fX1;
            m_fX1 = in;
            m_fY2 = m_fY1;
            m_fY1 = y;
            return y;
        }
        void Finish()
        {
            m_owner.m_fX1 = m_fX1;
            m_owner.m_fX2 = m_fX2;
            m_owner.m_fY1 = m_fY1;
            m_owner.m_fY2 = m_fY2;
        }

    private:
        CBassBoost& m_owner;
        float m_fB0, m_fB1, m_fB2, m_fA1, m_fA2;
        float m_fX1, m_fX2, m_fY1, m_fY2;
    };

#if ORVANE_REVERB_LANES
    // Two shelves' Runners side by side in the lanes of SSE registers
    // ([first, second, first, second]).
    class PairRunner {
    public:
        PairRunner(CBassBoost& first, CBassBoost& second)
            : m_apOwner{&first, &second}
            , m_b0(pairLanes(first.m_fB0, second.m_fB0))
            , m_b1(pairLanes(first.m_fB1, second.m_fB1))
            , m_b2(pairLanes(first.m_fB2, second.m_fB2))
            , m_a1(pairLanes(first.m_fA1, second.m_fA1))
            , m_a2(pairLanes(first.m_fA2, second.m_fA2))
            , m_x1(pairLanes(first.m_fX1, second.m_fX1))
            , m_x2(pairLanes(first.m_fX2, second.m_fX2))
            , m_y1(pairLanes(first.m_fY1, second.m_fY1))
            , m_y2(pairLanes(first.m_fY2, second.m_fY2))
        {}
        __m128 Step(__m128 in)
        {
            const __m128 y = _mm_add_ps(
                _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(m_b0, in), _mm_mul_ps(m_b1, m_x1)), _mm_mul_ps(m_b2, m_x2)),
                           _mm_mul_ps(m_a1, m_y1)),
                _mm_mul_ps(m_a2, m_y2));
            m_x2 = m_x1;
            m_x1 = in;
            m_y2 = m_y1;
            m_y1 = y;
            return y;
        }
        void Finish()
        {
            for (int j = 0; j < 2; ++j) {
                m_apOwner[j]->m_fX1 = laneOf(m_x1, j);
                m_apOwner[j]->m_fX2 = laneOf(m_x2, j);
                m_apOwner[j]->m_fY1 = laneOf(m_y1, j);
                m_apOwner[j]->m_fY2 = laneOf(m_y2, j);
            }
        }

    private:
        CBassBoost* m_apOwner[2];
        __m128 m_b0, m_b1, m_b2, m_a1, m_a2;
        __m128 m_x1, m_x2, m_y1, m_y2;
    };
#endif

    // ProcessSample over x[0 .. n - 1], in place.
    void ProcessBlock(float* x, int n)
    {
        Runner run(*this);
        for (int i = 0; i < n; ++i) {
            x[i] = run.Step(x[i]);
        }
        run.Finish();
    }

    float m_fX1 = 0.f, m_fX2 = 0.f; // previous inputs
    float m_fY1 = 0.f, m_fY2 = 0.f; // previous outputs
    float m_fB0 = 0.f, m_fB1 = 0.f, m_fB2 = 0.f;
    float m_fA1 = 0.f, m_fA2 = 0.f;
    float m_fCorner = 300.f; // Hz
    float m_fGain = 3.f;     // dB
    float m_fSampleRate;
    int m_iCoeffsDue = 1;
};

} // namespace fxreverb
