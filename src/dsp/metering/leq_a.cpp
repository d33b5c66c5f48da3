/*
 * A-weighted Leq: the base class builds its filter from the A-weighting coefficients, and
 * InternPreProcess weights and then squares each value in place.
 */
#include "dsp/metering/leq_a.h"

#include "dsp/base/dsp_result.h"

#include <cmath>

namespace dspMetering {

CLEQA::CLEQA(int sampleRate, int channels, CMeteringIf::MeterTypes_t type)
    : CWeightedLeq(sampleRate, channels, type, [](int rate, BiquadCoeffs& stage1, BiquadCoeffs& stage2) {
          CWeightingFilter::AWeighting(static_cast<float>(rate), stage1, stage2);
      })
{
}

int CLEQA::InternPreProcess(float* buffer, int frames)
{
    Weight(buffer, frames);
    const int n = frames * m_iChannels;
    for (int i = 0; i < n; ++i) {
        // The offset keeps every squared value at 1e-34 or more, never 0.
        const float a = std::fabs(buffer[i]) + 1e-17f;
        buffer[i] = a * a;
    }
    return kDspOk;
}

} // namespace dspMetering
