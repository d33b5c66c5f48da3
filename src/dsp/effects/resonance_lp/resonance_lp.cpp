/*
 * Runs a resonant four-pole low-pass per channel whose cut-off an oscillator can sweep. Every
 * sample maps the oscillator value to a normalised frequency between m_fBase and m_fBase +
 * m_fSpan. A piecewise-linear table turns that frequency into a pole coefficient, and the
 * resonance feedback and input gain are derived from it. SetParam keeps m_fBase and m_fSpan in
 * step with the cut-off and depth in Hz, each divided by half the sample rate.
 */
#include "dsp/effects/resonance_lp/resonance_lp.h"

#include <algorithm>

namespace fxResonanceLp {

const float kafFreqTable[12] = {0.0015f, 0.27f,   0.4802f, 0.6495f, 0.7906f, 0.9018f,
                                0.9979f, 1.0765f, 1.1156f, 1.1378f, 1.16f,   0.f};

namespace {

struct ResonanceRange {
    float min;
    float max;
};
constexpr ResonanceRange kaafParamRange[CResonanceLpIf::kNumOfParameters] = {
    {20.f, 19980.f}, {0.f, 20.f}, {20.f, 20000.f}, {0.f, 4.f}};
constexpr float kResonanceNoiseScale = 1e-21f;
constexpr float kHighestStartCutOff = 20000.f;

} // namespace

// Linear interpolation in kafFreqTable in steps of 0.1. For example, f = 0.25 gives i = 2 and
// returns entry 2 plus half the difference to entry 3. f = 1 gives i = 10 and reads the last entry
// as well.
float WarpedCoefficient(float f)
{
    f = std::clamp(f, 0.f, 1.f);
    const int i = static_cast<int>(f * 10.f);
    return (f - static_cast<float>(i) / 10.f) * 10.f * (kafFreqTable[i + 1] - kafFreqTable[i]) + kafFreqTable[i];
}

CResonanceLp::CResonanceLp(float sampleRate, int channels)
    : m_fSampleRate(sampleRate)
    , m_fInvRate(1.f / sampleRate)
    , m_iChannels(channels)
{
    m_pState = static_cast<ChannelState*>(
        dspAllocator::malloc(int(sizeof(ChannelState)) * channels, dspAlloc::kAlign16));
    m_bLfos = m_lfos.Create(channels, sampleRate, kFxLfoNone);
    if (!IsComplete()) {
        return;
    }
    fxpack::FillNoiseTable(m_afNoise, fxpack::kNoiseTableLength, kResonanceNoiseScale);
    // Cut-off and base start where the engine can work at any rate, so that
    // the depth's span below never derives from unset fields.
    m_afParam[kCutOff] = std::min(kHighestStartCutOff, 0.5f * sampleRate);
    m_fBase = m_fInvRate * 2.f * m_afParam[kCutOff];
    // Depth is set before the cut-off because setting the cut-off re-derives the span from the
    // stored depth. At 48000 Hz the cut-off 20000 is accepted. Below 40000 Hz SetParam refuses it,
    // and the clamped start value stays.
    SetParam(kDepth, 20.f);
    SetParam(kModulationFreq, 0.f);
    SetParam(kCutOff, 20000.f);
    SetParam(kResonance, 0.f);
    Reset();
    SetBypass(false);
    SetAddDenormalNoise(true);
}

CResonanceLp::~CResonanceLp() { dspAllocator::free(m_pState); }

int CResonanceLp::Process(float** in, float** out, int count)
{
    if (in == nullptr || out == nullptr || count < 1) {
        return kBadArgument;
    }
    for (int c = 0; c < m_iChannels; ++c) {
        if (m_bBypass) {
            if (in[c] != out[c]) {
                std::copy(in[c], in[c] + count, out[c]);
            }
        } else {
            processChannel(in[c], out[c], count, c);
        }
    }
    return kOk;
}

void CResonanceLp::processChannel(const float* in, float* out, int count, int channel)
{
    ChannelState& s = m_pState[channel];
    fxpack::CLFO& lfo = m_lfos[channel];
    const float resonance = m_afParam[kResonance];
    for (int j = 0; j < count; ++j) {
        const float v = lfo.GetVal();
        // The clamp keeps f in 0 .. 1. At 48000 Hz, with cut-off 20000 and depth 20, base ≈ 0.833
        // and span ≈ -0.8325. So v = 1 gives f ≈ 0.0008 and v = -1 gives f ≈ 0.833, meaning the
        // sweep runs downward from the cut-off.
        s.f = std::clamp(((v + 1.f) * 0.5f) * m_fSpan + m_fBase, 0.f, 1.f);
        const float g = WarpedCoefficient(s.f);
        const float g4 = ((g * g) * g) * g;
        s.oneMinusG = 1.f - g;
        s.feedback = (resonance * 0.25f) * (g4 * -0.4f + 3.26f) + 1e-25f;
        s.gain = g4 * 0.350127f + 1e-25f;
        s.outGain = 1.f;
        // The feedback uses the previous sample's fourth-stage output, because y4 is only updated
        // below.
        float x = in[j] - s.feedback * s.y4;
        if (m_bAddNoise) {
            x = x + m_afNoise[j & (fxpack::kNoiseTableLength - 1)];
        }
        // The input gain is applied after the noise, so the noise is scaled along with the signal.
        x = x * s.gain;
        const float k = s.oneMinusG;
        // Four identical one-pole stages in series. Each adds 0.3 times its previous input to its
        // new input before applying the pole k.
        s.y1 = k * s.y1 + (s.x1 * 0.3f + x);
        s.x1 = x;
        s.y2 = k * s.y2 + (s.x2 * 0.3f + s.y1);
        s.x2 = s.y1;
        s.y3 = k * s.y3 + (s.x3 * 0.3f + s.y2);
        s.x3 = s.y2;
        s.y4 = k * s.y4 + (s.x4 * 0.3f + s.y3);
        s.x4 = s.y3;
        out[j] = (s.y4 * 0.9999f) * s.outGain;
    }
}

int CResonanceLp::SetLfoType(fxLfoType_t type) { return m_lfos.SetType(type, m_afParam[kModulationFreq]); }

int CResonanceLp::SetLfoPhaseBetweenChannels(fxPhaseOffsetBetweenChannels_t offset)
{
    return m_lfos.SetPhaseOffset(offset);
}

int CResonanceLp::SetParam(RlpParameter_t parameter, float value)
{
    if (parameter < 0 || parameter >= kNumOfParameters) {
        return kBadArgument;
    }
    // Written so that a NaN is refused too.
    if (!(value >= kaafParamRange[parameter].min && value <= kaafParamRange[parameter].max)) {
        return kBadArgument;
    }
    switch (parameter) {
    case kDepth:
        // Like the cut-off, the depth may not exceed half the sample rate, even inside its range.
        if (value > 0.5f * m_fSampleRate) {
            return kBadArgument;
        }
        m_afParam[kDepth] = value;
        // The span is depth minus cut-off, divided by half the rate, so it depends on the cut-off
        // stored at this moment.
        m_fSpan = (value - m_afParam[kCutOff]) * 2.f * m_fInvRate;
        break;
    case kModulationFreq:
        m_lfos.SetFreq(value);
        m_afParam[kModulationFreq] = value;
        break;
    case kCutOff:
        if (value > 0.5f * m_fSampleRate) {
            return kBadArgument;
        }
        m_afParam[kCutOff] = value;
        m_fBase = m_fInvRate * 2.f * value;
        // With no oscillator the span keeps the value derived when the depth
        // was last set (0 is refused by the depth's range).
        SetParam(kDepth, GetLfoType() != kFxLfoNone ? m_afParam[kDepth] : 0.f);
        break;
    default:
        m_afParam[parameter] = value;
        break;
    }
    return kOk;
}

float CResonanceLp::GetParam(RlpParameter_t parameter) const
{
    return parameter >= 0 && parameter < kNumOfParameters ? m_afParam[parameter] : 0.f;
}

int CResonanceLp::SetAddDenormalNoise(bool add)
{
    m_bAddNoise = add;
    return kOk;
}

int CResonanceLp::SetBypass(bool bypass)
{
    m_bBypass = bypass;
    return kOk;
}

int CResonanceLp::Reset()
{
    m_lfos.Reset();
    // ChannelState{} zeroes the filter memories and the per-sample derived values of every
    // channel.
    std::fill(m_pState, m_pState + m_iChannels, ChannelState{});
    return kOk;
}

} // namespace fxResonanceLp
