#include "dsp/metering/leq_1770.h"

#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"

namespace dspMetering {

CLeq1770::CLeq1770(int sampleRate, int channels, CMeteringIf::MeterTypes_t type)
    : CMetering(sampleRate, channels, type)
{
    BiquadCoeffs stage1{};
    BiquadCoeffs stage2{};
    CWeightingFilter::KWeighting(static_cast<double>(static_cast<float>(sampleRate)), stage1, stage2);
    m_filter.SetCoeffs(stage1, stage2);
    if (channels > 0 && !m_filter.Init(channels)) {
        setInitError();
    }
}

int CLeq1770::ApplyFilterFunction(float* in, float* out, int frames)
{
    CMetering::ApplyFilterFunction(in, out, frames);
    if (frames > 0 && in && out) {
        m_filter.Process(out, frames);
    }
    return kDspOk;
}

int CLeq1770::Reset(bool keepState)
{
    CMetering::Reset(keepState);
    if (!keepState) {
        m_filter.ClearState();
    }
    return kDspOk;
}

int CLeq1770::InternPreProcess(float* buffer, int frames)
{
    m_filter.Process(buffer, frames);
    dspfRealMul_I(buffer, buffer, frames * m_iChannels);
    return kDspOk;
}

int CLeq1770::InternPostProcess(float* buffer, int frames)
{
    return PostProcessPower(buffer, frames);
}

} // namespace dspMetering
