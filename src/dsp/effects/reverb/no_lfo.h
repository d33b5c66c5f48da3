/*
 * Ignores frequency, phase and reset, so every read of this CLFO gives the same unmodulated value.
 */
#pragma once
// The constant oscillator: always 1.0.
#include "dsp/effects/reverb/lfo.h"

namespace fxreverb {

class CNoLFO final : public CLFO {
public:
    explicit CNoLFO(float sampleRate)
        : CLFO(sampleRate)
    {}

    void SetFreq(float) override {}
    void SetPhase(LFOPhase) override {}
    void Reset() override {}
    float GetVal() override { return 1.f; }
};

} // namespace fxreverb
