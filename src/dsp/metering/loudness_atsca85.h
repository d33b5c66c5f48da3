#pragma once
// The ATSC A/85 loudness meter: ungated loudness over everything measured
// while running, and the short-term loudness of a 3 s window with its maximum
// while running. It starts paused: Start begins the measurement (the window
// runs regardless). Momentary loudness and loudness range are not defined.
#include "dsp/metering/loudness_if.h"
#include "dsp/metering/simple_loudness_meter.h"
#include "dsp/metering/windowed_loudness_meter.h"

namespace dspMetering {

class CLoudnessATSCA85 : public CLoudnessIf {
public:
    // 5000003 for a rate, channel count or block size not above 0 (out not
    // written). Otherwise out is set and both meters configured; when either
    // fails the meter is destroyed, out becomes null and that meter's code is
    // returned. 0 on success.
    static int CreateInstance(CLoudnessATSCA85*& out, int sampleRate, int channels, int blockSize);
    // Destroys and nulls p when it is not null; 0.
    static int DestroyInstance(CLoudnessATSCA85*& p);

    void SetChannelConfig(const CLoudnessIf::ChannelType_t* types) override;
    int Process(const float* const* channels, int frames) override;
    float GetMomentaryLoudness() const override;
    float GetShortTermLoudness() const override;
    float GetMaximumMomentaryLoudness() const override;
    float GetMaximumShortTermLoudness() const override;
    float GetProgrammeLoudness() const override;
    float GetLoudnessRange() const override;
    float GetLoudnessRange(float& low, float& high) override;
    bool IsRunning() const override;
    void Reset() override;
    void Pause() override;
    void Start() override;
    void ResetInstance() override;

private:
    CLoudnessATSCA85() = default;

    CSimpleLoudnessMeter m_programme;
    CWindowedLoudnessMeter m_shortTerm;
    float m_fMaxShortTermLoudness = CLoudnessIf::kfUndefinedLUFS;
};

} // namespace dspMetering
