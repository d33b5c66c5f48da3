#pragma once
// Level meter of type 7: every frame becomes its true peak through the
// cubic Hermite interpolation at x4.13, followed by the peak programme
// ballistics with an instant attack and a 300 ms release. The meter part is
// built as type 7. Calls of any length are metered in blocks of 32768 frames.
#include "dsp/metering/ppm.h"

namespace dspMetering {

class CFastTruePeakMeter;

class CFastTruePeakMeteringAdapter : public CPPM {
public:
    static constexpr int kBlockSize = 32768;

    CFastTruePeakMeteringAdapter(int sampleRate, int channels, CMeteringIf::MeterTypes_t type);
    ~CFastTruePeakMeteringAdapter() override;

    const CFastTruePeakMeter* Meter() const { return m_pMeter; }

protected:
    int InternPreProcess(float* buffer, int frames) override;

private:
    CFastTruePeakMeter* m_pMeter = nullptr;
    int m_iBlockSize = kBlockSize;
    float** m_ppfBuffers = nullptr;   // one block of floats per channel
};

} // namespace dspMetering
