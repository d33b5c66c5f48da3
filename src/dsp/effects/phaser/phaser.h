#pragma once
// The phaser engine: sample after sample, channel after channel through the
// one shared set of stage states, then the cross-channel mix of the chain
// outputs. Stage k's coefficient follows the oscillator every sample:
// w = pi x F[k] x (1 / rate + m / 400), a = (1 - w) / (1 + w).
#include "dsp/base/dsp_allocator.h"
#include "dsp/effects/common/channel_lfos.h"
#include "dsp/effects/common/denormal_noise.h"
#include "dsp/effects/phaser/phaser_if.h"

namespace fxPhaser {

// Base frequency of each stage, Hz; a chain of n stages uses the first n.
extern const float kafFrequencies[CPhaserIf::kMaxStages];

// The all-pass coefficient of stage `stage` at `sampleRate` for the sweep
// position m (0 .. the modulation range).
float StageCoefficient(float sampleRate, int stage, float m);

class CPhaser : public CPhaserIf, public dspAllocated {
public:
    CPhaser(float sampleRate, int channels);
    ~CPhaser() override;
    CPhaser(const CPhaser&) = delete;
    CPhaser& operator=(const CPhaser&) = delete;

    bool IsComplete() const { return m_pChannel != nullptr && m_bLfos; }

    int Process(float** in, float** out, int count) override;
    int SetLfoType(fxLfoType_t type) override;
    fxLfoType_t GetLfoType() const override { return m_lfos.GetType(); }
    int SetLfoPhaseBetweenChannels(fxPhaseOffsetBetweenChannels_t offset) override;
    fxPhaseOffsetBetweenChannels_t GetLfoPhaseBetweenChannels() const override { return m_lfos.GetPhaseOffset(); }
    int SetParam(PhParameter_t parameter, float value) override;
    float GetParam(PhParameter_t parameter) const override;
    int SetNumOfStages(int stages) override;
    int GetNumOfStages() const override { return m_iStages; }
    int SetAddDenormalNoise(bool add) override;
    bool GetAddDenormalNoise() const override { return m_bAddNoise; }
    int SetBypass(bool bypass) override;
    bool GetBypass() const override { return m_bBypass; }
    int Reset() override;

private:
    struct Channel {
        float feedback; // low-passed chain output of the previous sample
        float wet;      // chain output of the current sample
        float blend;    // blend term of the current sample
        float dry;      // input of the current sample
    };
    // Steps 1 to 4 for one channel: the chain output y of input x.
    float runChain(float x, fxpack::CLFO& lfo);

    // The two-channel engine in blocks of at most kBlock samples with the
    // stage states, feedback memories and (for two sines) the oscillators in
    // locals; each sample's arithmetic as Process's. Without sines the
    // oscillator values v[channel][sample] of the block come first.
    static constexpr int kBlock = 64;
    template <int Stages, bool Sines>
    void runStereo(float** in, float** out, int offset, int n, const float (*v)[kBlock]);
    template <bool Sines>
    void runStereoStages(float** in, float** out, int offset, int n, const float (*v)[kBlock]);
    void processStereo(float** in, float** out, int offset, int n);

    float m_fSampleRate;
    int m_iChannels;
    bool m_bBypass = false;
    bool m_bAddNoise = true;
    float m_afParam[kNumOfParameters] = {};
    Channel* m_pChannel = nullptr;
    float m_afNoise[fxpack::kNoiseTableLength];
    int m_iStages = 0;
    float m_afState[kMaxStages] = {};
    fxpack::CChannelLfos m_lfos;
    bool m_bLfos = false;
};

} // namespace fxPhaser
