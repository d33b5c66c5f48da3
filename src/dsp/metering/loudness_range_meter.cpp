/*
 * Computes the loudness range of a stream from the short-term gating blocks of the integrated
 * loudness meter. Configure sets up 3 s windows with an overlap of 0.95 through the base class.
 * GetLoudnessRange first applies the absolute gate, then a relative gate derived from the gated
 * mean. It sorts the block energies above the relative gate and reads two fixed positions in that
 * order.
 */
#include "dsp/metering/loudness_range_meter.h"

#include "dsp/metering/loudness_conversion.h"
#include "dsp/metering/loudness_if.h"

#include <algorithm>
#include <vector>

namespace dspMetering {

namespace {
constexpr float kAbsoluteGate = -70.f;
constexpr float kRelativeGateOffset = -20.f;
// The relative gate when no block passes the absolute gate.
constexpr float kRelativeGateWithoutBlocks = -90.f;
// Fraction of each 3 s window shared with the next block, passed to the base Configure.
constexpr float kOverlap = 0.95f;
} // namespace

int CLoudnessRangeMeter::Configure(int sampleRate, int channels, unsigned long long lengthInFrames, int blockSize)
{
    return CIntegratedLoudnessMeter::Configure(sampleRate, channels, CWindowedLoudnessMeter::kfShortTerm3s, kOverlap,
                                               lengthInFrames, blockSize);
}

float CLoudnessRangeMeter::GetLoudnessRange(float& low, float& high) const
{
    const int count = GetCurrentGatingBlock();
    int used = 0;
    const float absoluteGated = CalculateMeanGatedLoudness(kAbsoluteGate, kAbsoluteGate, count, used);
    // When no block passes -70 LUFS, the fixed -90 LUFS gate is used instead of one relative to a
    // mean.
    const float relativeGate = used > 0 ? absoluteGated + kRelativeGateOffset : kRelativeGateWithoutBlocks;
    std::vector<float> selected;
    FindEnergiesAboveThreshold(selected, relativeGate, count);
    if (selected.empty()) {
        low = CLoudnessIf::kfUndefinedLUFS;
        high = CLoudnessIf::kfUndefinedLUFS;
        return CLoudnessIf::kfUndefinedLUFS;
    }
    // The energies are sorted ascending so that the positions below are percentiles. For example,
    // with 20 selected blocks low reads index 2 and high reads index 19.
    std::sort(selected.begin(), selected.end());
    const size_t m = selected.size();
    low = Energy2LUFS(selected[m / 10]);
    // m * 19 / 20 is always below m, so the index stays in range. With a single block both bounds
    // read index 0 and the range is 0.
    high = Energy2LUFS(selected[m * 19 / 20]);
    return high - low;
}

float CLoudnessRangeMeter::GetLoudnessRange() const
{
    float low = 0.f;
    float high = 0.f;
    return GetLoudnessRange(low, high);
}

} // namespace dspMetering
