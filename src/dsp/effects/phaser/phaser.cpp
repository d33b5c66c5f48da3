#include "dsp/effects/phaser/phaser.h"

#include "dsp/effects/common/sine_lfo.h"

#include <algorithm>

namespace fxPhaser {

// Stages with equal base frequency sit next to each other, so the chain loops compute one
// coefficient per run of equal entries. With ten stages that is three computations instead of ten.
const float kafFrequencies[CPhaserIf::kMaxStages] = {100.f, 100.f, 100.f, 100.f, 200.f,
                                                     200.f, 200.f, 200.f, 400.f, 400.f};

namespace {

struct PhaserRange {
    float min;
    float max;
};
// Indexed by PhParameter_t. The upper bounds of feedback and low-pass stop just below 1.
constexpr PhaserRange kaafParamRange[CPhaserIf::kNumOfParameters] = {
    {0.f, 1.f}, {0.f, 20.f}, {0.f, 0.9999f}, {0.f, 1.f}, {0.f, 1.f}, {0.f, 0.9999f}, {0.f, 1.f}, {0.f, 1.f}};
// The constructor applies these start values through SetParam, so the start modulation frequency
// also reaches the oscillators.
constexpr float kaPhaserStartValues[CPhaserIf::kNumOfParameters] = {0.5f, 1.f, 0.5f, 0.5f, 0.5f, 0.2f, 0.5f, 1.f};
constexpr float kPhaserNoiseScale = 1e-20f;
constexpr float kPhaserPi = 3.1415927f;
constexpr int kStartStages = 5;

// StageCoefficient with sampleRate / 400 computed once by the caller.
inline float stageCoefficient(float sampleRate, float rateOver400, int stage, float m)
{
    // Worked example: at 48000 Hz, stage 0 (100 Hz) and m = 0 give w = 100 pi / 48000 ≈ 0.00654
    // and a ≈ 0.987. With m = 1 the factor grows by rate/400 = 120 to 121, so w ≈ 0.792 and a ≈
    // 0.116.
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
    // If the oscillators or the channel memory are missing, setup stops early. CreateInstance then
    // deletes the engine without using it.
    m_bLfos = m_lfos.Create(channels, sampleRate, kFxLfoSine);
    m_pChannel = static_cast<Channel*>(dspAllocator::malloc(int(sizeof(Channel)) * channels, dspAlloc::kAlign16));
    if (!IsComplete()) {
        return;
    }
    for (int p = 0; p < kNumOfParameters; ++p) {
        SetParam(PhParameter_t(p), kaPhaserStartValues[p]);
    }
    fxpack::FillNoiseTable(m_afNoise, fxpack::kNoiseTableLength, kPhaserNoiseScale);
    // The engine starts with five stages; SetNumOfStages accepts 0 .. 10.
    SetNumOfStages(kStartStages);
    SetLfoPhaseBetweenChannels(kFxPhase90);
    SetBypass(false);
    SetAddDenormalNoise(true);
    // Reset zeroes the stage states and channel memory before first use and restarts the
    // oscillators.
    Reset();
}

CPhaser::~CPhaser() { dspAllocator::free(m_pChannel); }

float CPhaser::runChain(float x, fxpack::CLFO& lfo)
{
    const float v = lfo.GetVal();
    float y = x;
    if (m_iStages >= 1) {
        // Maps an oscillator value v of -1 .. 1 to the range 0 .. modulation range. For example, v
        // = 0 with range 0.5 gives m = 0.25.
        const float m = ((v + 1.f) * 0.5f) * m_afParam[kModulationRange];
        const float rateOver400 = m_fSampleRate / 400.f;
        float a = 0.f;
        for (int k = 0; k < m_iStages; ++k) {
            if (k == 0 || kafFrequencies[k] != kafFrequencies[k - 1]) {
                a = stageCoefficient(m_fSampleRate, rateOver400, k, m); // stages of one frequency share it
            }
            // Each stage is a first-order all-pass with one state: t = a s + y becomes the new
            // state, and the stage output is s - a t.
            const float s = m_afState[k];
            const float t = a * s + y;
            m_afState[k] = t;
            y = s - t * a;
        }
    }
    return y;
}

// Handles both channels of one block. Stages is a template argument, so the stage loop and its
// state array have a compile-time size. Sines decides whether oscillator values come from the
// stepped sine recursions or from the precomputed v.
template <int Stages, bool Sines>
void CPhaser::runStereo(float** in, float** out, int offset, int n, const float (*v)[kBlock])
{
    const float* p = m_afParam;
    const float range = p[kModulationRange];
    const float feedbackGain = p[kFeedback];
    const float lowPass = p[kLowPass];
    const float blend = p[kBlend];
    const float cross = p[kCrossChannel];
    const float feedforward = p[kFeedforward];
    const float wetness = p[kWetness];
    const float rate = m_fSampleRate;
    const float rateOver400 = m_fSampleRate / 400.f;
    const bool noiseOn = m_bAddNoise;
    const bool bypass = m_bBypass;
    // With two sines, each oscillator's recursion is copied into a local and stepped per sample.
    // Store writes it back at the end, so the CSineLFO objects themselves stay unchanged during
    // the loop.
    fxpack::CSineLFO* sine[2] = {nullptr, nullptr};
    fxpack::CSineLFO::Recursion lfo[2] = {};
    if constexpr (Sines) {
        for (int c = 0; c < 2; ++c) {
            sine[c] = static_cast<fxpack::CSineLFO*>(&m_lfos[c]);
            lfo[c] = sine[c]->GetRecursion();
        }
    }
    // Stage states are copied into a local array. The array has size 1 when Stages is 0, because a
    // zero-length array is not valid C++.
    float state[Stages > 0 ? Stages : 1];
    for (int k = 0; k < Stages; ++k) {
        state[k] = m_afState[k];
    }
    // Steps 1 to 4 of one channel; returns the chain input x.
    const auto chain = [&](float dry, float noise, float value, float& feedback, float& y) {
        float x = feedbackGain * feedback + dry;
        if (noiseOn) {
            x = x + noise;
        }
        y = x;
        if constexpr (Stages >= 1) {
            const float m = ((value + 1.f) * 0.5f) * range;
            float a = 0.f;
            for (int k = 0; k < Stages; ++k) {
                if (k == 0 || kafFrequencies[k] != kafFrequencies[k - 1]) {
                    a = stageCoefficient(rate, rateOver400, k, m);
                }
                const float s = state[k];
                const float t = a * s + y;
                state[k] = t;
                y = s - t * a;
            }
        }
        // One-pole smoothing of the feedback. lowPass 0 passes y straight through; with lowPass
        // 0.5, feedback 0 and y = 1, the new feedback is 0.5.
        feedback = (feedback - y) * lowPass + y;
        return x;
    };
    const float* in0 = in[0] + offset;
    const float* in1 = in[1] + offset;
    float* out0 = out[0] + offset;
    float* out1 = out[1] + offset;
    // Per-channel memories are loaded into locals. They are written back only when at least one
    // sample ran.
    float feedback0 = m_pChannel[0].feedback;
    float feedback1 = m_pChannel[1].feedback;
    float dry0 = m_pChannel[0].dry;
    float dry1 = m_pChannel[1].dry;
    float x0 = 0.f;
    float x1 = 0.f;
    float wet0 = m_pChannel[0].wet;
    float wet1 = m_pChannel[1].wet;
    for (int i = 0; i < n; ++i) {
        // The noise index counts from the block offset, so the table continues across the blocks
        // of one Process call. Both channels share the value, and the mask relies on
        // kNoiseTableLength being a power of two.
        const float noise = noiseOn ? m_afNoise[(offset + i) & (fxpack::kNoiseTableLength - 1)] : 0.f;
        float value0;
        float value1;
        if constexpr (Sines) {
            value0 = lfo[0].Step();
            value1 = lfo[1].Step();
        } else {
            value0 = v[0][i];
            value1 = v[1][i];
        }
        dry0 = in0[i];
        dry1 = in1[i];
        // Channel 0 runs first, so channel 1's chain continues from the shared stage states that
        // channel 0 just left.
        x0 = chain(dry0, noise, value0, feedback0, wet0);
        x1 = chain(dry1, noise, value1, feedback1, wet1);
        // Bypassed samples still run the chain and the feedback but leave the output untouched;
        // Process copies the input afterwards.
        if (bypass) {
            continue;
        }
        // Cross-channel mix: cross 0 keeps each channel's own chain output, cross 1 swaps the two,
        // and 0.5 averages them. Feedforward then scales the result.
        const float d0 = ((wet1 - wet0) * cross + wet0) * feedforward;
        const float d1 = ((wet0 - wet1) * cross + wet1) * feedforward;
        // Wetness fades from the dry input at 0 to d at 1, and the blended chain input is added on
        // top. For example, wetness 0.5, dry 1, d 0 and a blend term of 0.2 give 0.7.
        out0[i] = x0 * blend + ((d0 - dry0) * wetness + dry0);
        out1[i] = x1 * blend + ((d1 - dry1) * wetness + dry1);
    }
    for (int k = 0; k < Stages; ++k) {
        m_afState[k] = state[k];
    }
    if (n > 0) {
        // The stored blend term is x times blend, matching what the sample-by-sample path keeps in
        // Channel::blend.
        m_pChannel[0] = Channel{feedback0, wet0, x0 * blend, dry0};
        m_pChannel[1] = Channel{feedback1, wet1, x1 * blend, dry1};
    }
    if constexpr (Sines) {
        sine[0]->Store(lfo[0]);
        sine[1]->Store(lfo[1]);
    }
}

template <bool Sines>
void CPhaser::runStereoStages(float** in, float** out, int offset, int n, const float (*v)[kBlock])
{
    // Stage counts above 9 use the ten-stage instance; SetNumOfStages keeps m_iStages within 0 ..
    // 10.
    switch (m_iStages) {
    case 0: runStereo<0, Sines>(in, out, offset, n, v); break;
    case 1: runStereo<1, Sines>(in, out, offset, n, v); break;
    case 2: runStereo<2, Sines>(in, out, offset, n, v); break;
    case 3: runStereo<3, Sines>(in, out, offset, n, v); break;
    case 4: runStereo<4, Sines>(in, out, offset, n, v); break;
    case 5: runStereo<5, Sines>(in, out, offset, n, v); break;
    case 6: runStereo<6, Sines>(in, out, offset, n, v); break;
    case 7: runStereo<7, Sines>(in, out, offset, n, v); break;
    case 8: runStereo<8, Sines>(in, out, offset, n, v); break;
    case 9: runStereo<9, Sines>(in, out, offset, n, v); break;
    default: runStereo<10, Sines>(in, out, offset, n, v); break;
    }
}

void CPhaser::processStereo(float** in, float** out, int offset, int n)
{
    // The shape may differ between the channels only after a failed change.
    if (dynamic_cast<fxpack::CSineLFO*>(&m_lfos[0]) != nullptr && dynamic_cast<fxpack::CSineLFO*>(&m_lfos[1]) != nullptr) {
        runStereoStages<true>(in, out, offset, n, nullptr);
        return;
    }
    // Any other oscillator pair is read ahead into v, n values per channel, before the stage loops
    // run.
    float v[2][kBlock];
    for (int c = 0; c < 2; ++c) {
        fxpack::CLFO& lfo = m_lfos[c];
        for (int i = 0; i < n; ++i) {
            v[c][i] = lfo.GetVal();
        }
    }
    runStereoStages<false>(in, out, offset, n, v);
}

int CPhaser::Process(float** in, float** out, int count)
{
    const float* p = m_afParam;
    if (m_iChannels == 2) {
        // Stereo is split into blocks of at most kBlock samples because v holds one block. The
        // last block takes the remainder, so count 150 gives blocks of 64, 64 and 22.
        for (int done = 0; done < count; done += kBlock) {
            processStereo(in, out, done, std::min(kBlock, count - done));
        }
    }
    // This loop runs for any channel count other than two; its condition skips it for stereo.
    for (int i = 0; i < count && m_iChannels != 2; ++i) {
        // The noise index starts again at 0 on every call, and all channels of one sample share
        // the same noise value.
        const float noise = m_bAddNoise ? m_afNoise[i & (fxpack::kNoiseTableLength - 1)] : 0.f;
        for (int c = 0; c < m_iChannels; ++c) {
            Channel& ch = m_pChannel[c];
            ch.dry = in[c][i];
            float x = p[kFeedback] * ch.feedback + ch.dry;
            if (m_bAddNoise) {
                x = x + noise;
            }
            // runChain advances the shared stage states, so channel c starts from what channel c -
            // 1 left in the same sample.
            const float y = runChain(x, m_lfos[c]);
            ch.feedback = (ch.feedback - y) * p[kLowPass] + y;
            ch.blend = x * p[kBlend];
            ch.wet = y;
        }
        if (m_bBypass) {
            continue;
        }
        for (int c = 0; c < m_iChannels; ++c) {
            // The partner is the other channel of the pair: 0 with 1, 2 with 3. With an odd count
            // the last channel is clamped to itself (channel 2 of 3, or channel 0 in mono), so its
            // cross mix has no effect.
            const int partner = std::min((c & 1) == 0 ? c + 1 : c - 1, m_iChannels - 1);
            const Channel& ch = m_pChannel[c];
            const float d = ((m_pChannel[partner].wet - ch.wet) * p[kCrossChannel] + ch.wet) * p[kFeedforward];
            out[c][i] = ch.blend + ((d - ch.dry) * p[kWetness] + ch.dry);
        }
    }
    // The bypass copy runs after processing, so the chain, oscillators and feedback have already
    // consumed the input. It is skipped where input and output are the same array.
    if (m_bBypass && count > 0) {
        for (int c = 0; c < m_iChannels; ++c) {
            if (in[c] != out[c]) {
                std::copy(in[c], in[c] + count, out[c]);
            }
        }
    }
    return kOk;
}

// The current modulation frequency is passed along so that the oscillators of the new type run at
// the same rate.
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
    // The oscillators take the new frequency at once. Every other parameter is read from m_afParam
    // at the next sample or block.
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
    // Stages beyond the old count keep their stored states, so raising the count resumes those
    // stages where they stopped.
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
