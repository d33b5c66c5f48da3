/*
 * Runs the delay engine. Each channel's fractional delay line is read at a fixed tap and, when the
 * modulation range is nonzero, at a second tap swept by that channel's oscillator. The fixed tap
 * feeds the low-passed feedback, and after each frame every channel's sum is pushed together with
 * cross feedback. Parameters are checked against a range table plus two limits drawn from the
 * construction arguments and the stored modulation range. Lines are read before they are pushed,
 * as the line requires.
 */
#include "dsp/effects/delay/delay.h"

#include <algorithm>

namespace fxDelay {

namespace {

struct DelayRange {
    float min;
    float max;
};
// The bounds for each parameter index are inclusive; accepts adds the two further limits for the
// modulation range and the mean delay.
constexpr DelayRange kaafParamRange[CDelayIf::kNumOfParameters] = {
    {0.f, 1.f}, {0.f, 20.f}, {0.f, 60.f}, {0.f, 0.9999f}, {0.f, 1.f},
    {0.f, 1.f}, {0.f, 0.9999f}, {0.f, 1.f}, {0.f, 1.f},
};
// The start values are applied through SetParam in index order, so each one must pass accepts
// against the values already stored.
constexpr float kaStartValues[CDelayIf::kNumOfParameters] = {0.f,         0.1f, 0.3f, 0.f, 0.70710677f,
                                                            0.70710677f, 0.2f, 0.3f, 1.f};
// Used whenever maxDelaySeconds is not above 0, NaN included.
constexpr float kDefaultMaxDelay = 12.f;
// With this scale every noise entry lies within plus or minus 1e-20.
constexpr float kDelayNoiseScale = 1e-20f;

} // namespace

CDelay::CDelay(float sampleRate, int channels, float maxDelaySeconds, float maxModulationRange)
    : m_fSampleRate(sampleRate)
    , m_iChannels(channels)
    , m_fMaxDelay(maxDelaySeconds > 0.f ? maxDelaySeconds : kDefaultMaxDelay)
    , m_fMaxModulationRange(maxModulationRange < 0.f ? 1.f : std::min(maxModulationRange, 1.f))
{
    // On failure the constructor returns with m_bComplete false and no parameters applied.
    if (!m_lfos.Create(channels, sampleRate, kFxLfoNone) || !m_lines.Create(channels, sampleRate, m_fMaxDelay)) {
        return;
    }
    m_lfos.SetPhaseOffset(kFxPhase0);
    m_lfos.SetFreq(0.f);
    // The maximum delay becomes the line's real length, which the power-of-two capacity makes at
    // least the request. For example, 12 s at 48000 Hz asks for 576000 samples, gets a
    // 1048576-sample ring, and gives about 21.8 s.
    m_fMaxDelay = m_lines.Line(0).GetLength();
    fxpack::FillNoiseTable(m_afNoise, fxpack::kNoiseTableLength, kDelayNoiseScale);
    m_bComplete = true;
    // The lines come zeroed from Create, untouched: only the oscillators
    // start over (clearing the lines would make all their pages resident).
    m_lfos.Reset();
    for (int p = 0; p < kNumOfParameters; ++p) {
        SetParam(DelParameter_t(p), kaStartValues[p]);
    }
    SetBypass(false);
    SetAddDenormalNoise(true);
}

int CDelay::Process(float** in, float** out, int frames)
{
    const float* p = m_afParam;
    const float rate = m_fSampleRate;
    // Read(1) is the newest sample, hence the added 1. For example, 0.3 s at 48000 Hz gives a tap
    // of 14401.
    const float plainTap = p[kMeanDelay] * rate + 1.f;
    const bool modulated = p[kModulationRange] != 0.f;
    for (int i = 0; i < frames; ++i) {
        // The noise index wraps through a mask, which works because the table length is a power of
        // two. It starts from entry 0 on every call.
        const float noise = m_bAddNoise ? m_afNoise[i & (fxpack::kNoiseTableLength - 1)] : 0.f;
        for (int j = 0; j < m_iChannels; ++j) {
            fxpack::CFracDelay& line = m_lines.Line(j);
            const float v = line.Read(plainTap);
            // The oscillator advances on every frame, even when the range is 0, so its phase keeps
            // running.
            const float l = m_lfos[j].GetVal();
            // Without modulation the tap is the plain one: the same position, the same value.
            const float w = modulated ? line.Read(((l * p[kModulationRange]) + 1.f) * p[kMeanDelay] * rate + 1.f) : v;
            // The feedback takes the fixed tap, not the swept one: y = gain x (lowPass x previous
            // y + (1 - lowPass) x v).
            const float feedback = m_lines.Feed(j, v, p[kLowPass], p[kFeedback]);
            const float x = in[j][i];
            // Noise enters the sum that goes into the line, while x stays the clean input for the
            // output mix.
            const float sum = (m_bAddNoise ? x + noise : x) + feedback;
            m_lines.SetSum(j, sum);
            if (!m_bBypass) {
                // Wetness fades from the input x to dry x sum + wet x w. For example, wetness 1
                // with dry and wet at 0.7071 gives 0.7071 x (sum + w), and wetness 0 gives x.
                out[j][i] = ((sum * p[kDry] + w * p[kWet]) - x) * p[kWetness] + x;
            }
        }
        // The push waits until every channel's sum is set, because each channel also takes its
        // partner's sum.
        m_lines.PushCrossFed(p[kCrossFeedback]);
    }
    // Under bypass the lines, feedback and oscillators above still run; afterwards only the input
    // is copied out, and the copy is skipped when processing in place.
    if (m_bBypass && frames > 0) {
        for (int j = 0; j < m_iChannels; ++j) {
            if (in[j] != out[j]) {
                std::copy(in[j], in[j] + frames, out[j]);
            }
        }
    }
    return kOk;
}

// The new oscillators receive the stored modulation frequency.
int CDelay::SetLfoType(fxLfoType_t type) { return m_lfos.SetType(type, m_afParam[kModulationFreq]); }

int CDelay::SetLfoPhaseBetweenChannels(fxPhaseOffsetBetweenChannels_t offset) { return m_lfos.SetPhaseOffset(offset); }

bool CDelay::accepts(DelParameter_t parameter, float value) const
{
    if (parameter < 0 || parameter >= kNumOfParameters) {
        return false;
    }
    // Written so that a NaN is refused too.
    if (!(value >= kaafParamRange[parameter].min && value <= kaafParamRange[parameter].max)) {
        return false;
    }
    if (parameter == kModulationRange) {
        // The range must also stay within the maximum fixed at construction.
        return value <= m_fMaxModulationRange;
    }
    if (parameter == kMeanDelay) {
        // The mean delay may be at most (1 - range) x maximum delay. For example, range 0.5 with a
        // 21.8 s line allows about 10.9 s. A later change of range does not recheck the stored
        // mean delay.
        return value <= (1.f - m_afParam[kModulationRange]) * m_fMaxDelay;
    }
    return true;
}

int CDelay::SetParam(DelParameter_t parameter, float value)
{
    if (!accepts(parameter, value)) {
        return kBadArgument;
    }
    m_afParam[parameter] = value;
    // The frequency reaches every oscillator: for the saw this also clears its smoothed output,
    // and for the noise oscillator it restarts the generator.
    if (parameter == kModulationFreq) {
        m_lfos.SetFreq(value);
    }
    return kOk;
}

float CDelay::GetParam(DelParameter_t parameter) const
{
    // An index outside the parameter range reads as 0.
    return parameter >= 0 && parameter < kNumOfParameters ? m_afParam[parameter] : 0.f;
}

int CDelay::SetAddDenormalNoise(bool add)
{
    m_bAddNoise = add;
    return kOk;
}

int CDelay::SetBypass(bool bypass)
{
    m_bBypass = bypass;
    return kOk;
}

int CDelay::Reset()
{
    // Reset leaves the parameters, the bypass and the noise flag as they are.
    m_lfos.Reset();
    m_lines.Reset();
    return kOk;
}

} // namespace fxDelay
