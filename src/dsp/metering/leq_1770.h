#pragma once
// K-weighted Leq meter of ITU-R BS.1770 (type 6): the K-weighting filter (a
// high shelf and a high pass), squaring, one-pole integration, 10 log10 or
// square root. The loudness meters use only its ApplyFilterFunction.
#include "dsp/metering/metering.h"
#include "dsp/metering/weighting_filter.h"

namespace dspMetering {

class CLeq1770 : public CMetering {
public:
    CLeq1770(int sampleRate, int channels, CMeteringIf::MeterTypes_t type);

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
