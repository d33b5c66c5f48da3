#pragma once
// Level meter of type 8: every frame becomes its true peak through the
// polyphase FIR upsampler (x4, x6 below 44100 Hz), followed by the peak programme
// ballistics with an instant attack and a 300 ms release. The meter part is
// built as type 7. Calls of any length are metered in blocks of 32768 frames.
#include "dsp/metering/ppm.h"

namespace dspMetering {

class CSimpleTruePeakMeter;

class CTruePeakMeteringAdapter : public CPPM {
public:
    static constexpr int kBlockSize = 32768;

    CTruePeakMeteringAdapter(int sampleRate, int channels, CMeteringIf::MeterTypes_t type);
    ~CTruePeakMeteringAdapter() override;

    const CSimpleTruePeakMeter* Meter() const { return m_pMeter; }

protected:
    int InternPreProcess(float* buffer, int frames) override;

private:
    CSimpleTruePeakMeter* m_pMeter = nullptr;
    int m_iBlockSize = kBlockSize;
    float** m_ppfBuffers = nullptr;   // one block of floats per channel
};

} // namespace dspMetering
