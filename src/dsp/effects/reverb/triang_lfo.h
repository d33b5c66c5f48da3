#pragma once
// Triangle oscillator between about -1 and +1, built from two phases half a
// period apart.
#include "dsp/effects/reverb/lfo.h"

namespace fxreverb {

class CTriangLFO final : public CLFO {
public:
    explicit CTriangLFO(float sampleRate)
        : CLFO(sampleRate)
    {}

    void SetFreq(float hz) override;
    // 0: from -1 upward; 1: a quarter period on; 2 and 3: as 0 and 1, inverted.
    void SetPhase(LFOPhase phase) override;
    void Reset() override;
    float GetVal() override
    {
        m_fA = fraction(m_fA + m_fIncrement);
        m_fB = fraction(m_fIncrement + m_fB);
        const float v = (m_fB - 0.5f) * (m_fB - m_fA) * 4.f;
        return static_cast<float>(static_cast<double>(m_fPolarity) * (static_cast<double>(v) - 0.5) * 1.9993288181);
    }

private:
    float m_fA = 0.f;
    float m_fB = 0.5f;
};

} // namespace fxreverb
