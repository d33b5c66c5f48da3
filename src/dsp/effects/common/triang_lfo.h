#pragma once
// Triangle oscillator built from two phases half a cycle apart. Each phase
// setting advances the waveform by a quarter cycle (the reversed triangle is
// the triangle half a cycle on); the steps add to the running phases.
#include "dsp/effects/common/lfo.h"

namespace fxpack {

class CTriangLFO : public CLFO {
public:
    explicit CTriangLFO(float sampleRate)
        : CLFO(sampleRate)
    {}

    void SetFreq(float hz) override;
    void SetPhase(LFOPhase phase) override;
    // Phases to 0 and 0.5, then the phase setting once more.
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

} // namespace fxpack
