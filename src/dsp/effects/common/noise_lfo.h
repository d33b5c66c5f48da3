#pragma once
// Smoothed noise: a 32-bit linear congruential generator through a one-pole
// of 0.999. SetFreq restarts the generator from 0 (the frequency is unused),
// so two oscillators give the same sequence after it.
#include "dsp/effects/common/lfo.h"

#include <cstdint>

namespace fxpack {

class CNoiseLFO : public CLFO {
public:
    // The generator starts from the C library's rand().
    explicit CNoiseLFO(float sampleRate);

    void SetFreq(float hz) override;
    void SetPhase(LFOPhase) override {}
    void Reset() override {}
    float GetVal() override
    {
        m_uG = m_uG * 1664525u + 1013904223u;
        const float r = static_cast<float>(static_cast<int32_t>(m_uG)) * 4.656613e-10f;
        m_fY = m_fY * 0.999f + r * 0.001f;
        return m_fY;
    }

private:
    float m_fY = 0.f;
    uint32_t m_uG;
};

} // namespace fxpack
