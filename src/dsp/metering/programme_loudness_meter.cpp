/*
 * Configures the integrated meter for overlapping 400 ms blocks. It then computes a two-pass gated
 * loudness from the block loudnesses that meter has collected.
 */
#include "dsp/metering/programme_loudness_meter.h"

#include "dsp/metering/loudness_if.h"

namespace dspMetering {

namespace {
constexpr float kAbsoluteGate = -70.f;
constexpr float kRelativeGateOffset = -10.f;
// The relative gate when no block passes the absolute gate.
constexpr float kRelativeGateWithoutBlocks = -80.f;
constexpr float kOverlap = 0.75f;
} // namespace

int CProgrammeLoudnessMeter::Configure(int sampleRate, int channels, unsigned long long lengthInFrames,
                                       int blockSize)
{
    return CIntegratedLoudnessMeter::Configure(sampleRate, channels, CWindowedLoudnessMeter::kfMomentary400ms,
                                               kOverlap, lengthInFrames, blockSize);
}

float CProgrammeLoudnessMeter::GetProgrammeLoudness() const
{
    const int count = GetCurrentGatingBlock();
    if (count <= 0) {
        return CLoudnessIf::kfUndefinedLUFS;
    }
    int used = 0;
    // In the first pass both gates are -70, so only the absolute gate acts; used receives the
    // number of blocks that passed it.
    const float absoluteGated = CalculateMeanGatedLoudness(kAbsoluteGate, kAbsoluteGate, count, used);
    // For example, a mean of -23 LUFS over the passing blocks puts the relative gate at -33.
    const float relativeGate = used > 0 ? absoluteGated + kRelativeGateOffset : kRelativeGateWithoutBlocks;
    const float gated = CalculateMeanGatedLoudness(kAbsoluteGate, relativeGate, count, used);
    return used > 0 ? gated : CLoudnessIf::kfMinLUFS;
}

} // namespace dspMetering
