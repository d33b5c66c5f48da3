#pragma once
// Saw oscillator from -1 to +1 (or falling with the inverted phases),
// smoothed by a one-pole of 0.999.
#include "dsp/effects/reverb/lfo.h"

namespace fxreverb {

class CSawLFO final : public CLFO {
public:
    explicit CSawLFO(float sampleRate)
        : CLFO(sampleRate)
    {}

    void SetFreq(float hz) override;
    // 0: rising; 1: rising, half a period on; 2: falling; 3: falling, half a period on.
    void SetPhase(LFOPhase phase) override;
    void Reset() override;
    float GetVal() override
    {
        m_fP = fraction(m_fIncrement + m_fP);
        float t = (m_fP - 0.5f) * m_fPolarity;
        t = t + t;
        m_fY = m_fY * 0.999f + t * 0.001f;
        return m_fY;
    }

private:
    float m_fP = 0.f; // phase in [0, 1)
    float m_fY = 0.f; // smoothed output
};

} // namespace fxreverb
