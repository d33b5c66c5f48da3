#pragma once
// Peak programme meters (types 0, 1 and 2; the true-peak adapters build on it
// as type 7).
//  - Types 0, 7, 8: s = max(x - s, 0) * attack + s * (1 - release), the decay
//    term in double and the sum rounded to float.
//  - Types 1, 2: s rises towards x with the attack coefficient and otherwise
//    falls by the release factor (24 dB in the release time); their scale is
//    calibrated so that a steady full-scale 1 kHz sine reads 1.0 (0 dB).
#include "dsp/metering/metering.h"

namespace dspMetering {

class CPPM : public CMetering {
public:
    CPPM(int sampleRate, int channels, CMeteringIf::MeterTypes_t type);

    // The base parameters, then, for types 1 and 2, a new calibration of the
    // scale (a run over a long test signal: never on the audio thread).
    int SetParam(CMeteringIf::Parameters_t param, float value) override;

    // Runs the meter's rectification and smoothing over a full-scale 1 kHz
    // sine of ScaleCorrectionLength() frames (channel 0; the other channels
    // silent) and returns 1 / the largest reading among the first
    // ScaleCorrectionLength() interleaved samples. Resets the meter
    // (Reset(false)) before and after.
    float GetScaleCorrectionFactor();

    // The test length in frames: the sample rate x 250 of the first meter
    // that calibrates in this process; later meters keep it.
    static int ScaleCorrectionLength(int sampleRate);

protected:
    int InternProcess(float* buffer, int frames) override;

private:
    void correctScale();
    void processRiseAndDecay(float* buffer, int frames);
    void processAttackAndFall(float* buffer, int frames);
};

} // namespace dspMetering
