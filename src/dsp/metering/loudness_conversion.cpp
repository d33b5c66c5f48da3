/*
 * Converts between LUFS and energy with the natural exp and log, scaled by ln 10 and log10 e, and
 * applies the K-weighting offset of 0.691.
 */
#include "dsp/metering/loudness_conversion.h"

#include <cmath>

namespace dspMetering {

namespace {
constexpr float kLn10 = 2.3025851f;
constexpr float kLog10e = 0.4342945f;
constexpr float kKWeightingOffset = 0.691f;
} // namespace

float LUFS2Energy(float lufs)
{
    return std::exp((lufs + kKWeightingOffset) / 10.f * kLn10);
}

float Energy2LUFS(float energy)
{
    return std::log(energy + kfMinNormalEnergy) * kLog10e * 10.f - kKWeightingOffset;
}

} // namespace dspMetering
