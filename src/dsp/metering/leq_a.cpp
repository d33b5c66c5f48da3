#include "dsp/metering/leq_a.h"

#include "dsp/base/dsp_result.h"

#include <cmath>

namespace dspMetering {

CLEQA::CLEQA(int sampleRate, int channels, CMeteringIf::MeterTypes_t type)
    : CMetering(sampleRate, channels, type)
{
    BiquadCoeffs stage1{};
    BiquadCoeffs stage2{};
    CWeightingFilter::AWeighting(static_cast<float>(sampleRate), stage1, stage2);
    m_filter.SetCoeffs(stage1, stage2);
    if (channels > 0 && !m_filter.Init(channels)) {
        setInitError();
    }
}

int CLEQA::ApplyFilterFunction(float* in, float* out, int frames)
{
    CMetering::ApplyFilterFunction(in, out, frames);
    if (frames > 0 && in && out) {
        m_filter.Process(out, frames);
    }
    return kDspOk;
}

int CLEQA::Reset(bool keepState)
{
    CMetering::Reset(keepState);
    if (!keepState) {
        m_filter.ClearState();
    }
    return kDspOk;
}

int CLEQA::InternPreProcess(float* buffer, int frames)
{
    m_filter.Process(buffer, frames);
    const int n = frames * m_iChannels;
    for (int i = 0; i < n; ++i) {
        const float a = std::fabs(buffer[i]) + 1e-17f;
        buffer[i] = a * a;
    }
    return kDspOk;
}

int CLEQA::InternPostProcess(float* buffer, int frames)
{
    return PostProcessPower(buffer, frames);
}

} // namespace dspMetering
