#pragma once
// The EBU R128 loudness meter: a momentary stage (400 ms blocks every 100 ms)
// that gives the momentary and the programme loudness, followed by a
// short-term stage (3 s blocks every 150 ms) that gives the short-term
// loudness and the loudness range. Both stages measure from creation.
#include "dsp/metering/loudness_if.h"
#include "dsp/metering/loudness_range_meter.h"
#include "dsp/metering/programme_loudness_meter.h"

namespace dspMetering {

class CLoudnessEBUR128 : public CLoudnessIf {
public:
    // 5000003 for a rate, channel count, length or block size not above 0
    // (out not written). Otherwise out is set and both stages configured; when
    // either fails the meter is destroyed, out becomes null and that stage's
    // code is returned. 0 on success.
    static int CreateInstance(CLoudnessEBUR128*& out, int sampleRate, int channels,
                              unsigned long long lengthInFrames, int blockSize);
    // Destroys and nulls p when it is not null; 0.
    static int DestroyInstance(CLoudnessEBUR128*& p);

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

    const CProgrammeLoudnessMeter& MomentaryStage() const { return m_momentary; }
    const CLoudnessRangeMeter& ShortTermStage() const { return m_shortTerm; }

private:
    CLoudnessEBUR128() = default;

    CProgrammeLoudnessMeter m_momentary;
    CLoudnessRangeMeter m_shortTerm;
};

} // namespace dspMetering
