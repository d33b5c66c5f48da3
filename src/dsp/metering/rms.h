#pragma once
// RMS meter (type 3): squares every sample, smooths with the one-pole
// integration time, and reads 10 log10 of the mean square or its square root.
#include "dsp/metering/metering.h"

namespace dspMetering {

class CRMS : public CMetering {
public:
    CRMS(int sampleRate, int channels, CMeteringIf::MeterTypes_t type);

protected:
    int InternPreProcess(float* buffer, int frames) override;
    int InternPostProcess(float* buffer, int frames) override;
};

} // namespace dspMetering
