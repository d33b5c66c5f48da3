#pragma once
// A-weighted Leq meter (type 5): an approximation of the A-weighting curve
// (a band pass at 2700 Hz and a high pass at 120 Hz), then (|x| + 1e-17)^2,
// one-pole integration, 10 log10 or square root.
#include "dsp/metering/weighted_leq.h"

namespace dspMetering {

class CLEQA : public CWeightedLeq {
public:
    CLEQA(int sampleRate, int channels, CMeteringIf::MeterTypes_t type);

protected:
    int InternPreProcess(float* buffer, int frames) override;
};

} // namespace dspMetering
