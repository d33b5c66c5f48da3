#pragma once
// The momentary stage of the R128 meter (400 ms blocks every 100 ms) and the
// gated programme loudness over its blocks.
#include "dsp/metering/integrated_loudness_meter.h"

namespace dspMetering {

class CProgrammeLoudnessMeter : public CIntegratedLoudnessMeter {
public:
    // The integrated Configure with a 400 ms window and an overlap of 0.75.
    int Configure(int sampleRate, int channels, unsigned long long lengthInFrames, int blockSize);
    // Integrated loudness: the mean of the blocks above -70 LUFS sets a
    // relative gate 10 LU below it; the result is the loudness of the mean of
    // the blocks above both gates. Undefined without blocks, kfMinLUFS when
    // none passes.
    float GetProgrammeLoudness() const;
};

} // namespace dspMetering
