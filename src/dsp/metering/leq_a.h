#pragma once
// A-weighted Leq meter (type 5): an approximation of the A-weighting curve
// (a band pass at 2700 Hz and a high pass at 120 Hz), then (|x| + 1e-17)^2,
// one-pole integration, 10 log10 or square root.
#include "dsp/metering/metering.h"
#include "dsp/metering/weighting_filter.h"

namespace dspMetering {

class CLEQA : public CMetering {
public:
    CLEQA(int sampleRate, int channels, CMeteringIf::MeterTypes_t type);

    int ApplyFilterFunction(float* in, float* out, int frames) override;
    int Reset(bool keepState) override;
    const CWeightingFilter& Filter() const { return m_filter; }

protected:
    int InternPreProcess(float* buffer, int frames) override;
    int InternPostProcess(float* buffer, int frames) override;

private:
    CWeightingFilter m_filter;
};

} // namespace dspMetering
