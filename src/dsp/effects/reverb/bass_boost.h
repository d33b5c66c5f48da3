#pragma once
// Second-order low shelf of the reverb input (bass boost or cut): gain V =
// 10^(|G| / 20) below the corner, 1 at half the sample rate, the identity at
// 0 dB. The owner writes the gain, sets the coefficients due and calls
// CalcCoeff before filtering when they are.
#include "dsp/base/dsp_allocator.h"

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
        const float y = m_fB0 * x + m_fB1 * m_fX1 + m_fB2 * m_fX2 + m_fA1 * m_fY1 + m_fA2 * m_fY2;
        m_fX2 = m_fX1;
        m_fX1 = x;
        m_fY2 = m_fY1;
        m_fY1 = y;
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
