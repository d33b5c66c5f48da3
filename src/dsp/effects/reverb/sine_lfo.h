#pragma once
// Sine oscillator: a two-state recursion (c, s) that needs no trigonometric
// function per sample. SetFreq restarts it, so its n-th value afterwards is
// sin(2 pi f n / rate).
#include "dsp/effects/reverb/lfo.h"

namespace fxreverb {

class CSineLFO : public CLFO {
public:
    explicit CSineLFO(float sampleRate)
        : CLFO(sampleRate)
    {}

    void SetFreq(float hz) override;
    // 0: sine, inverted; 1: cosine, inverted; 2: sine; 3: cosine; others nothing.
    void SetPhase(LFOPhase phase) override;
    void Reset() override;
    float GetVal() override
    {
        m_fC = m_fC - m_fK * m_fS;
        m_fS = m_fC * m_fK + m_fS;
        return m_fPolarity * (m_iSelector == 1 ? m_fS : m_fC);
    }

private:
    float halfStep() const;

    float m_fK = 0.f;
    float m_fC = 1.f;
    float m_fS = 0.f;
    int m_iSelector = 1; // 0 = c, 1 = s
};

} // namespace fxreverb
