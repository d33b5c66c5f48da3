#pragma once
// The short-term stage of the R128 meter (3 s blocks every 150 ms) and the
// loudness range over its blocks.
#include "dsp/metering/integrated_loudness_meter.h"

namespace dspMetering {

class CLoudnessRangeMeter : public CIntegratedLoudnessMeter {
public:
    // The integrated Configure with a 3000 ms window and an overlap of 0.95.
    int Configure(int sampleRate, int channels, unsigned long long lengthInFrames, int blockSize);
    // Loudness range in LU with its bounds in LUFS. The blocks above a
    // relative gate 20 LU below the mean of the blocks above -70 LUFS (-90
    // LUFS when there are none) are sorted; of M of them, low is the loudness
    // of the one at index M / 10, high of the one at M x 19 / 20. Without a
    // selected block both bounds and the result are undefined.
    float GetLoudnessRange(float& low, float& high) const;
    float GetLoudnessRange() const;
};

} // namespace dspMetering
