#pragma once
// Sine oscillator: a two-state recursion (c, s) that needs no trigonometric
// function per sample. SetFreq restarts it, so its n-th value afterwards is
// sin(2 pi f n / rate).
#include "dsp/effects/reverb/lfo.h"

namespace fxreverb {

class CSineLFO final : public CLFO {
public:
    explicit CSineLFO(float sampleRate)
        : CLFO(sampleRate)
    {}

    void SetFreq(float hz) override;
    // 0: sine, inverted; 1: cosine, inverted; 2: sine; 3: cosine; others nothing.
    void SetPhase(LFOPhase phase) override;
    void Reset() override;
    // The recursion as a value, for owners that step it in locals over a
    // block: Step gives what GetVal gives; Store writes the state back.
    struct Recursion {
        float k;
        float c;
        float s;
        float polarity;
        int selector;
        float Step()
        {
            c = c - k * s;
            s = c * k + s;
            return polarity * (selector == 1 ? s : c);
        }
    };
    Recursion GetRecursion() const { return {m_fK, m_fC, m_fS, m_fPolarity, m_iSelector}; }
    void Store(const Recursion& r)
    {
        m_fC = r.c;
        m_fS = r.s;
    }

    float GetVal() override
    {
        m_fC = m_fC - m_fK * m_fS;
        m_fS = m_fC * m_fK + m_fS;
        return m_fPolarity * (m_iSelector == 1 ? m_fS : m_fC);
    }
    void Fill(float* out, int n) override
    {
        for (int i = 0; i < n; ++i) {
            out[i] = CSineLFO::GetVal();
        }
    }

private:
    float halfStep() const;

    float m_fK = 0.f;
    float m_fC = 1.f;
    float m_fS = 0.f;
    int m_iSelector = 1; // 0 = c, 1 = s
};

} // namespace fxreverb
