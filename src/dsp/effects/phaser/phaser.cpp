#include "dsp/effects/phaser/phaser.h"

#include <algorithm>

namespace fxPhaser {

const float kafFrequencies[CPhaserIf::kMaxStages] = {100.f, 100.f, 100.f, 100.f, 200.f,
                                                     200.f, 200.f, 200.f, 400.f, 400.f};

namespace {

struct PhaserRange {
    float min;
    float max;
};
constexpr PhaserRange kaafParamRange[CPhaserIf::kNumOfParameters] = {
    {0.f, 1.f}, {0.f, 20.f}, {0.f, 0.9999f}, {0.f, 1.f}, {0.f, 1.f}, {0.f, 0.9999f}, {0.f, 1.f}, {0.f, 1.f}};
constexpr float kaPhaserStartValues[CPhaserIf::kNumOfParameters] = {0.5f, 1.f, 0.5f, 0.5f, 0.5f, 0.2f, 0.5f, 1.f};
constexpr float kPhaserNoiseScale = 1e-20f;
constexpr float kPhaserPi = 3.1415927f;
constexpr int kStartStages = 5;

// StageCoefficient with sampleRate / 400 computed once by the caller.
inline float stageCoefficient(float sampleRate, float rateOver400, int stage, float m)
{
    const float w = ((rateOver400 * m + 1.f) * kafFrequencies[stage] * kPhaserPi) / sampleRate;
    return (1.f - w) / (1.f + w);
}

} // namespace

float StageCoefficient(float sampleRate, int stage, float m)
{
    return stageCoefficient(sampleRate, sampleRate / 400.f, stage, m);
}

CPhaser::CPhaser(float sampleRate, int channels)
    : m_fSampleRate(sampleRate)
    , m_iChannels(channels)
{
    m_bLfos = m_lfos.Create(channels, sampleRate, kFxLfoSine);
    m_pChannel = static_cast<Channel*>(dspAllocator::malloc(int(sizeof(Channel)) * channels, dspAlloc::kAlign16));
    if (!IsComplete()) {
        return;
    }
    for (int p = 0; p < kNumOfParameters; ++p) {
        SetParam(PhParameter_t(p), kaPhaserStartValues[p]);
    }
    fxpack::FillNoiseTable(m_afNoise, fxpack::kNoiseTableLength, kPhaserNoiseScale);
    SetNumOfStages(kStartStages);
    SetLfoPhaseBetweenChannels(kFxPhase90);
    SetBypass(false);
    SetAddDenormalNoise(true);
    Reset();
}

CPhaser::~CPhaser() { dspAllocator::free(m_pChannel); }

float CPhaser::runChain(float x, fxpack::CLFO& lfo)
{
    const float v = lfo.GetVal();
    float y = x;
    if (m_iStages >= 1) {
        const float m = ((v + 1.f) * 0.5f) * m_afParam[kModulationRange];
        const float rateOver400 = m_fSampleRate / 400.f;
        float a = 0.f;
        for (int k = 0; k < m_iStages; ++k) {
            if (k == 0 || kafFrequencies[k] != kafFrequencies[k - 1]) {
                a = stageCoefficient(m_fSampleRate, rateOver400, k, m); // stages of one frequency share it
            }
            const float s = m_afState[k];
            const float t = a * s + y;
            m_afState[k] = t;
            y = s - t * a;
        }
    }
    return y;
}

int CPhaser::Process(float** in, float** out, int count)
{
    const float* p = m_afParam;
    for (int i = 0; i < count; ++i) {
        const float noise = m_bAddNoise ? m_afNoise[i & (fxpack::kNoiseTableLength - 1)] : 0.f;
        for (int c = 0; c < m_iChannels; ++c) {
            Channel& ch = m_pChannel[c];
            ch.dry = in[c][i];
            float x = p[kFeedback] * ch.feedback + ch.dry;
            if (m_bAddNoise) {
                x = x + noise;
            }
            const float y = runChain(x, m_lfos[c]);
            ch.feedback = (ch.feedback - y) * p[kLowPass] + y;
            ch.blend = x * p[kBlend];
            ch.wet = y;
        }
        if (m_bBypass) {
            continue;
        }
        for (int c = 0; c < m_iChannels; ++c) {
            const int partner = std::min((c & 1) == 0 ? c + 1 : c - 1, m_iChannels - 1);
            const Channel& ch = m_pChannel[c];
            const float d = ((m_pChannel[partner].wet - ch.wet) * p[kCrossChannel] + ch.wet) * p[kFeedforward];
            out[c][i] = ch.blend + ((d - ch.dry) * p[kWetness] + ch.dry);
        }
    }
    if (m_bBypass && count > 0) {
        for (int c = 0; c < m_iChannels; ++c) {
            if (in[c] != out[c]) {
                std::copy(in[c], in[c] + count, out[c]);
            }
        }
    }
    return kOk;
}

int CPhaser::SetLfoType(fxLfoType_t type) { return m_lfos.SetType(type, m_afParam[kModulationFreq]); }

int CPhaser::SetLfoPhaseBetweenChannels(fxPhaseOffsetBetweenChannels_t offset) { return m_lfos.SetPhaseOffset(offset); }

int CPhaser::SetParam(PhParameter_t parameter, float value)
{
    if (parameter < 0 || parameter >= kNumOfParameters) {
        return kBadArgument;
    }
    // Written so that a NaN is refused too.
    if (!(value >= kaafParamRange[parameter].min && value <= kaafParamRange[parameter].max)) {
        return kBadArgument;
    }
    m_afParam[parameter] = value;
    if (parameter == kModulationFreq) {
        m_lfos.SetFreq(value);
    }
    return kOk;
}

float CPhaser::GetParam(PhParameter_t parameter) const
{
    return parameter >= 0 && parameter < kNumOfParameters ? m_afParam[parameter] : 0.f;
}

int CPhaser::SetNumOfStages(int stages)
{
    if (stages < 0 || stages > kMaxStages) {
        return kBadArgument;
    }
    m_iStages = stages;
    return kOk;
}

int CPhaser::SetAddDenormalNoise(bool add)
{
    m_bAddNoise = add;
    return kOk;
}

int CPhaser::SetBypass(bool bypass)
{
    m_bBypass = bypass;
    return kOk;
}

int CPhaser::Reset()
{
    std::fill(std::begin(m_afState), std::end(m_afState), 0.f);
    m_lfos.Reset();
    std::fill(m_pChannel, m_pChannel + m_iChannels, Channel{});
    return kOk;
}

} // namespace fxPhaser
