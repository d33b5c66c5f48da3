/*
 * K-weighted Leq: the base class builds its filter from the K-weighting coefficients, and
 * InternPreProcess weights and then squares each value in place.
 */
#include "dsp/metering/leq_1770.h"

#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"

namespace dspMetering {

CLeq1770::CLeq1770(int sampleRate, int channels, CMeteringIf::MeterTypes_t type)
    : CWeightedLeq(sampleRate, channels, type, [](int rate, BiquadCoeffs& stage1, BiquadCoeffs& stage2) {
          CWeightingFilter::KWeighting(static_cast<double>(static_cast<float>(rate)), stage1, stage2);
      })
{
}

int CLeq1770::InternPreProcess(float* buffer, int frames)
{
    Weight(buffer, frames);
    dspfRealMul_I(buffer, buffer, frames * m_iChannels);
    return kDspOk;
}

} // namespace dspMetering
