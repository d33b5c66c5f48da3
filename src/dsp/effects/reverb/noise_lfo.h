#pragma once
// Smoothed noise: a 32-bit linear congruential generator through a one-pole
// of 0.999. SetFreq restarts the generator from 0 (the frequency is unused),
// so the sequence after it is always the same.
#include "dsp/effects/reverb/lfo.h"

#include <cstdint>

namespace fxreverb {

class CNoiseLFO final : public CLFO {
public:
    explicit CNoiseLFO(float sampleRate);

    void SetFreq(float hz) override;
    void SetPhase(LFOPhase) override {}
    void Reset() override {}
    float GetVal() override
    {
        Step(m_uG, m_fR, m_fY);
        return m_fY;
    }
    void Fill(float* out, int n) override
    {
        uint32_t g = m_uG;
        float r = m_fR;
        float y = m_fY;
        for (int i = 0; i < n; ++i) {
            Step(g, r, y);
            out[i] = y;
        }
        m_uG = g;
        m_fR = r;
        m_fY = y;
    }

    // Fill of two generators side by side (their steps interleaved, each
    // value as its own Fill gives it).
    static void FillPair(CNoiseLFO& first, CNoiseLFO& second, float* out1, float* out2, int n)
    {
        uint32_t g1 = first.m_uG;
        uint32_t g2 = second.m_uG;
        float y1 = first.m_fY;
        float y2 = second.m_fY;
        float r1 = first.m_fR;
        float r2 = second.m_fR;
        for (int i = 0; i < n; ++i) {
            Step(g1, r1, y1);
            Step(g2, r2, y2);
            out1[i] = y1;
            out2[i] = y2;
        }
        first.m_uG = g1;
        first.m_fR = r1;
        first.m_fY = y1;
        second.m_uG = g2;
        second.m_fR = r2;
        second.m_fY = y2;
    }

private:
    // One step: the generator, its raw value in [-1, 1), the smoothing.
    static void Step(uint32_t& g, float& r, float& y)
    {
        g = g * 1664525u + 1013904223u;
        r = static_cast<float>(static_cast<int32_t>(g)) * 4.656613e-10f;
        y = y * 0.999f + r * 0.001f;
    }

    float m_fY = 0.f; // smoothed output
    float m_fR = 0.f; // last raw value
    uint32_t m_uG;    // generator state
};

} // namespace fxreverb
