#pragma once
// One channel of the four-pole ladder low-pass: four one-zero/one-pole
// stages with feedback from the last, tuned by an eleven-point table over
// the normalised cut-off (1 = half the sample rate). 1e-25 is added at
// several places to keep the states out of the denormal range.
#include "dsp/base/dsp_allocator.h"

namespace fxreverb {

class CResLP : public dspAllocated {
public:
    static constexpr int kTableSize = 11;

    CResLP() = default;
    virtual ~CResLP() = default;

    // One sample at normalised cut-off fc (0..1) and resonance 0..4.
    float ProcessSample(float input, float fc, float resonance)
    {
        constexpr float e = 1e-25f;
        const float p = tune(fc);
        const float p4 = p * p * p * p;
        const float k = resonance * 0.25f * (3.26f - 0.4f * p4) + e;
        const float g = 0.350127f * p4 + e;
        const float q = 1.f - p;
        const float x = (input - k * m_fY4) * g;
        m_fY1 = x + 0.3f * m_fI1 + q * m_fY1 + e;
        m_fI1 = x;
        m_fY2 = m_fY1 + 0.3f * m_fI2 + q * m_fY2 + e;
        m_fI2 = m_fY1;
        m_fY3 = m_fY2 + 0.3f * m_fI3 + q * m_fY3 + e;
        m_fI3 = m_fY2;
        m_fY4 = m_fY3 + 0.3f * m_fI4 + q * m_fY4 + e;
        m_fI4 = m_fY3;
        m_fOutput = 0.9999f * m_fY4 + e;
        m_fOneMinusP = q;
        m_fFeedback = k;
        m_fGain = g;
        return m_fOutput;
    }

    // Linear interpolation of the tuning table at fc x 10. The index stays
    // at most 9, so fc = 1 reads the table's last point.
    float tune(float fc) const
    {
        int i = static_cast<int>(static_cast<double>(fc) * 10.0);
        i = i < 0 ? 0 : (i > kTableSize - 2 ? kTableSize - 2 : i);
        return (fc - kTenths[i]) * 10.f * (m_afTable[i + 1] - m_afTable[i]) + m_afTable[i];
    }

    // i / 10 in single precision for the table indices.
    static constexpr float kTenths[kTableSize] = {0.f / 10.f, 1.f / 10.f, 2.f / 10.f, 3.f / 10.f, 4.f / 10.f, 5.f / 10.f,
                                                   6.f / 10.f, 7.f / 10.f, 8.f / 10.f, 9.f / 10.f, 10.f / 10.f};

    float m_fI1 = 0.f, m_fI2 = 0.f, m_fI3 = 0.f, m_fI4 = 0.f; // previous stage inputs
    float m_fY1 = 0.f, m_fY2 = 0.f, m_fY3 = 0.f, m_fY4 = 0.f; // stage outputs
    float m_fOutput = 0.f;
    float m_afTable[kTableSize] = {0.0015f, 0.27f,   0.4802f, 0.6495f, 0.7906f, 0.9018f,
                                   0.9979f, 1.0765f, 1.1156f, 1.1378f, 1.16f};
    float m_fOneMinusP = 0.f; // last computed 1 - p, feedback k and input gain g
    float m_fFeedback = 0.f;
    float m_fGain = 0.f;
};

} // namespace fxreverb
