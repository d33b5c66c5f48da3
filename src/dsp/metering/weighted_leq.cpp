/*
 * A weighted level meter. The constructor takes both biquad stages from the design function and
 * sets up the per-channel filter. ApplyFilterFunction runs the base step and then weights its
 * output in place. Reset clears the filter memory only when the state is not kept.
 */
#include "dsp/metering/weighted_leq.h"

#include "dsp/base/dsp_result.h"

namespace dspMetering {

CWeightedLeq::CWeightedLeq(int sampleRate, int channels, CMeteringIf::MeterTypes_t type, Design_t design)
    : CMetering(sampleRate, channels, type)
{
    BiquadCoeffs stage1{};
    BiquadCoeffs stage2{};
    // design is called unconditionally, so it must not be null.
    design(sampleRate, stage1, stage2);
    m_filter.SetCoeffs(stage1, stage2);
    if (channels > 0 && !m_filter.Init(channels)) {
        setInitError();
    }
}

int CWeightedLeq::ApplyFilterFunction(float* in, float* out, int frames)
{
    CMetering::ApplyFilterFunction(in, out, frames);
    if (frames > 0 && in && out) {
        m_filter.Process(out, frames);
    }
    return kDspOk;
}

int CWeightedLeq::Reset(bool keepState)
{
    CMetering::Reset(keepState);
    if (!keepState) {
        m_filter.ClearState();
    }
    return kDspOk;
}

int CWeightedLeq::InternPostProcess(float* buffer, int frames)
{
    return PostProcessPower(buffer, frames);
}

} // namespace dspMetering
