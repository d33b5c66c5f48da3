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

    // ProcessSample over x[0 .. n - 1], in place.
    void ProcessBlock(float* x, int n)
    {
        const float b0 = m_fB0, b1 = m_fB1, b2 = m_fB2, a1 = m_fA1, a2 = m_fA2;
        float x1 = m_fX1, x2 = m_fX2, y1 = m_fY1, y2 = m_fY2;
        for (int i = 0; i < n; ++i) {
            const float in = x[i];
            const float y = b0 * in + b1 * x1 + b2 * x2 + a1 * y1 + a2 * y2;
            x2 = x1;
            x1 = in;
            y2 = y1;
            y1 = y;
            x[i] = y;
        }
        m_fX1 = x1;
        m_fX2 = x2;
        m_fY1 = y1;
        m_fY2 = y2;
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
