#pragma once
// Level meters of types 7 and 8: every frame becomes its true peak, followed
// by the peak programme ballistics with an instant attack and a 300 ms
// release. The meter part is built as type 7. Calls of any length are metered
// in blocks of 32768 frames.
//
// CTruePeakMeteringAdapter (type 8) takes the true peaks through the
// polyphase FIR upsampler (x4, x6 below 44100 Hz); CFastTruePeakMeteringAdapter
// (type 7, fast_true_peak_metering_adapter.h) through the cubic Hermite
// interpolation at x4.13.
#include "dsp/metering/ppm.h"

namespace dspMetering {

class CSimpleTruePeakMeter;

// The adapter around one true-peak meter class; built for CSimpleTruePeakMeter
// and CFastTruePeakMeter.
template <typename TruePeakMeter>
class CTruePeakAdapter : public CPPM {
public:
    static constexpr int kBlockSize = 32768;

    CTruePeakAdapter(int sampleRate, int channels, CMeteringIf::MeterTypes_t type);
    ~CTruePeakAdapter() override;

    const TruePeakMeter* Meter() const { return m_pMeter; }

protected:
    int InternPreProcess(float* buffer, int frames) override;

private:
    TruePeakMeter* m_pMeter = nullptr;
    int m_iBlockSize = kBlockSize;
    float** m_ppfBuffers = nullptr;   // one block of floats per channel
};

extern template class CTruePeakAdapter<CSimpleTruePeakMeter>;

class CTruePeakMeteringAdapter : public CTruePeakAdapter<CSimpleTruePeakMeter> {
public:
    using CTruePeakAdapter::CTruePeakAdapter;
};

} // namespace dspMetering
