/*
 * Squares the interleaved samples in place before the base smoothing, so the meter averages power,
 * and hands the smoothed result to the base power post-processing.
 */
#include "dsp/metering/rms.h"

#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"

namespace dspMetering {

CRMS::CRMS(int sampleRate, int channels, CMeteringIf::MeterTypes_t type)
    : CMetering(sampleRate, channels, type)
{
}

int CRMS::InternPreProcess(float* buffer, int frames)
{
    dspfRealMul_I(buffer, buffer, frames * m_iChannels);
    return kDspOk;
}

int CRMS::InternPostProcess(float* buffer, int frames)
{
    return PostProcessPower(buffer, frames);
}

} // namespace dspMetering
