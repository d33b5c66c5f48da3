#pragma once
// Loudness over a sliding window (400 ms momentary, 3 s short-term): the
// K-weighted blocks feed a mean-square integrator per channel, and the energy
// is the weighted sum of the channels' mean squares over the last window (or
// over what has arrived while the window fills).
#include "dsp/metering/abstract_loudness_meter.h"

namespace dspMetering {

class CMovingWindowIntegrator;

class CWindowedLoudnessMeter : public CAbstractLoudnessMeter {
public:
    static constexpr float kfMomentary400ms = 400.f;
    static constexpr float kfShortTerm3s = 3000.f;

    CWindowedLoudnessMeter() = default;
    ~CWindowedLoudnessMeter() override;

    // Releases what the meter holds, configures the base (its code is
    // returned on failure) and creates the integrator over a window of
    // (int)(sampleRate x windowMs / 1000 + 0.5) frames. 5000003 when that is
    // not above 0 (the meter then has no integrator and reports 0);
    // 1000001 when memory could not be had.
    int Configure(int sampleRate, int channels, float windowMs, int blockSize);
    void TearDown();
    // Restarts the filter meter's maxima and empties the window; the
    // K-weighting state runs on.
    void ResetInstance();
    // Measures `frames` frames (longer blocks than the block size are split).
    // 0; 5000003 for null arrays or a negative count; 5000002 when unconfigured.
    int ProcessNextBlock(const float* const* channels, int frames);
    // The same for frames [offset, offset + frames) of the arrays.
    int ProcessFrames(const float* const* channels, int offset, int frames);
    float GetCurrentEnergySum() const override;
    // The integrator's window in frames, 0 without one.
    int GetWindowSize() const;
    const CMovingWindowIntegrator* GetIntegrator() const { return m_pIntegrator; }

    // The window of windowMs at sampleRate in frames, as Configure computes it.
    static int WindowFrames(int sampleRate, float windowMs);

private:
    void destroyIntegrator();

    CMovingWindowIntegrator* m_pIntegrator = nullptr;
};

} // namespace dspMetering
