#pragma once
// One-pole low-pass of the reverb: y = a x + b s, s = y. The owner writes a
// and b directly. A state whose magnitude is below 1e-21 is cleared before
// each step, so a decaying memory never reaches the denormal range; states
// of either sign above that are kept.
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

} // namespace fxreverb
