#pragma once
// Base of the weighted Leq meters: a two-stage weighting filter ahead of the
// level meter's squaring, one-pole integration and 10 log10 or square root.
// The derived meter chooses the filter design and the squaring.
#include "dsp/metering/metering.h"
#include "dsp/metering/weighting_filter.h"

namespace dspMetering {

class CWeightedLeq : public CMetering {
public:
    // Fills the two filter stages for a sample rate.
    using Design_t = void (*)(int sampleRate, BiquadCoeffs& stage1, BiquadCoeffs& stage2);

    int ApplyFilterFunction(float* in, float* out, int frames) override;
    int Reset(bool keepState) override;
    const CWeightingFilter& Filter() const { return m_filter; }

protected:
    CWeightedLeq(int sampleRate, int channels, CMeteringIf::MeterTypes_t type, Design_t design);

    // Filters frames x channels interleaved floats in place.
    void Weight(float* buffer, int frames) { m_filter.Process(buffer, frames); }
    int InternPostProcess(float* buffer, int frames) override;

private:
    CWeightingFilter m_filter;
};

} // namespace dspMetering
