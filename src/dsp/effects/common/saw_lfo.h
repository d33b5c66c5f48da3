#pragma once
// Saw oscillator: a ramp of the phase accumulator smoothed by a one-pole
// (0.999). Its 90- and 270-degree settings add half a cycle to the running
// accumulator; 180 and 270 degrees reverse the ramp.
#include "dsp/effects/common/lfo.h"

namespace fxpack {

class CSawLFO : public CLFO {
public:
    explicit CSawLFO(float sampleRate)
        : CLFO(sampleRate)
    {}

    // Also clears the smoothed output.
    void SetFreq(float hz) override;
    void SetPhase(LFOPhase phase) override;
    // Accumulator to 0, then the phase setting once more.
    void Reset() override;
    float GetVal() override
    {
        m_fAcc = fraction(m_fIncrement + m_fAcc);
        float t = (m_fAcc - 0.5f) * m_fPolarity;
        t = t + t;
        t = t * 0.001f;
        m_fY = m_fY * 0.999f + t;
        return m_fY;
    }

private:
    float m_fAcc = 0.f;
    float m_fY = 0.f;
};

} // namespace fxpack
