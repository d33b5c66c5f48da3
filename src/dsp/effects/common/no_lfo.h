#pragma once
// The oscillator that stands still: always 0.
#include "dsp/effects/common/lfo.h"

namespace fxpack {

class CNoLFO : public CLFO {
public:
    explicit CNoLFO(float sampleRate)
        : CLFO(sampleRate)
    {}

    void SetFreq(float) override {}
    void SetPhase(LFOPhase) override {}
    void Reset() override {}
    float GetVal() override { return 0.f; }
};

} // namespace fxpack
