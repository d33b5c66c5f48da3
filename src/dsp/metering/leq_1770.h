#pragma once
// K-weighted Leq meter of ITU-R BS.1770 (type 6): the K-weighting filter (a
// high shelf and a high pass), squaring, one-pole integration, 10 log10 or
// square root. The loudness meters use only its ApplyFilterFunction.
#include "dsp/metering/weighted_leq.h"

namespace dspMetering {

class CLeq1770 : public CWeightedLeq {
public:
    CLeq1770(int sampleRate, int channels, CMeteringIf::MeterTypes_t type);

protected:
    int InternPreProcess(float* buffer, int frames) override;
};

} // namespace dspMetering
