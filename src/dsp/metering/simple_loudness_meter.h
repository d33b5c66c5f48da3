#pragma once
// Ungated loudness of everything measured: the K-weighted blocks are squared
// and summed per channel while the measuring flag is on, and the energy is the
// weighted sum of the channels' mean squares. The flag is off after
// construction and after Configure; the filter runs whether it is on or not.
#include "dsp/metering/abstract_loudness_meter.h"

#include <cstdint>

namespace dspMetering {

class CSimpleLoudnessMeter : public CAbstractLoudnessMeter {
public:
    CSimpleLoudnessMeter() = default;
    ~CSimpleLoudnessMeter() override;

    // Releases what the meter holds, configures the base (its code is
    // returned on failure), allocates the sums (1000001 when that fails) and
    // clears the measurement.
    int Configure(int sampleRate, int channels, int blockSize);
    void TearDown();
    // Clears the measurement and the filter meter's maxima; the measuring flag
    // and the K-weighting state stay.
    void ResetInstance();
    bool IsMeasuring() const { return m_bIsMeasuring; }
    void SetIsMeasuring(bool on) { m_bIsMeasuring = on; }
    // Measures `frames` frames (longer blocks than the block size are split).
    // 0; 5000003 for null arrays or a negative count; 5000002 when unconfigured.
    int ProcessNextBlock(const float* const* channels, int frames);
    // 0 before anything was measured; else the weighted mean-square energy.
    float GetCurrentEnergySum() const override;
    uint64_t GetNumFramesMeasured() const { return m_ullFrames; }

private:
    void freeSums();

    bool m_bIsMeasuring = false;
    double* m_pdSums = nullptr;
    uint64_t m_ullFrames = 0;
};

} // namespace dspMetering
