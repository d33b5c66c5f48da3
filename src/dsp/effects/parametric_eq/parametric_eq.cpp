/*
 * Runs the parametric equaliser. Setters check and store the type or parameters and mark the
 * coefficients stale. The next Process call designs them once, then filters every channel with
 * that channel's own two-value state. Bypass copies input to output and leaves the state alone.
 * GetMagnitudeInDb designs a fresh section from the current settings instead of reading the cached
 * coefficients.
 */
#include "dsp/effects/parametric_eq/parametric_eq.h"

#include <algorithm>

namespace fxParamEQ {

namespace {

struct Range {
    float min;
    float max;
};
// Indexed by EqParameter_t: frequency 10 .. 20000 Hz, Q 0.1 .. 24, gain -24 .. 24 dB. SetParam
// accepts both bounds.
constexpr Range kaafParamRange[CParametricEqIf::kNumOfParameters] = {{10.f, 20000.f}, {0.1f, 24.f}, {-24.f, 24.f}};

constexpr float kNoiseScale = 1e-20f;

} // namespace

CParametricEq::CParametricEq(float sampleRate, int channels)
    : m_fSampleRate(sampleRate)
    , m_iNumChannels(channels)
{
    // The state pointer stays null when allocation fails. Reset handles that case, and IsComplete
    // lets CreateInstance discard such an engine.
    m_pState = static_cast<ChannelState*>(
        dspAllocator::malloc(int(sizeof(ChannelState)) * channels, dspAlloc::kAlign16));
    fxpack::FillNoiseTable(m_afNoise, fxpack::kNoiseTableLength, kNoiseScale);
    Reset();
    SetBypass(false);
    SetAddDenormalNoise(true);
}

CParametricEq::~CParametricEq() { dspAllocator::free(m_pState); }

EqCoefficients CParametricEq::design() const
{
    return DesignSection(m_eType, m_fSampleRate, m_afParam[kFrequency], m_afParam[kQ], m_afParam[kGain]);
}

int CParametricEq::Process(float** in, float** out, int frames)
{
    // The redesign runs before the argument check, so even a refused call brings the cached
    // coefficients up to date.
    if (m_bStale) {
        m_coeffs = design();
        m_bStale = false;
    }
    if (in == nullptr || out == nullptr || frames < 1) {
        return kBadArgument;
    }
    for (int c = 0; c < m_iNumChannels; ++c) {
        if (m_bBypass) {
            if (in[c] != out[c]) {
                std::copy(in[c], in[c] + frames, out[c]);
            }
        } else {
            processChannel(in[c], out[c], frames, m_pState[c]);
        }
    }
    return kOk;
}

void CParametricEq::processChannel(const float* in, float* out, int frames, ChannelState& state) const
{
    // Coefficients and state are copied into locals for the loop, and the state is written back
    // once at the end.
    const EqCoefficients k = m_coeffs;
    float s0 = state.s0;
    float s1 = state.s1;
    for (int j = 0; j < frames; ++j) {
        float x = in[j];
        if (m_bAddNoise) {
            // The noise table repeats every kNoiseTableLength samples and starts again at index 0
            // in each block.
            x += m_afNoise[j % fxpack::kNoiseTableLength];
        }
        const float y = k.b0 * x + s0;
        s0 = k.f1 * y + k.b1 * x + s1;
        s1 = k.b2 * x + k.f2 * y;
        out[j] = y;
    }
    state.s0 = s0;
    state.s1 = s1;
}

int CParametricEq::SetType(EqType_t type)
{
    if (type < 0 || type >= kNumOfTypes) {
        return kBadArgument;
    }
    m_eType = type;
    m_bStale = true;
    return kOk;
}

int CParametricEq::SetParam(EqParameter_t parameter, float value)
{
    if (parameter < 0 || parameter >= kNumOfParameters) {
        return kBadArgument;
    }
    // Written so that a NaN is refused too.
    if (!(value >= kaafParamRange[parameter].min && value <= kaafParamRange[parameter].max)) {
        return kBadArgument;
    }
    m_afParam[parameter] = value;
    m_bStale = true;
    return kOk;
}

float CParametricEq::GetParam(EqParameter_t parameter) const
{
    if (parameter < 0 || parameter >= kNumOfParameters) {
        return 0.f;
    }
    return m_afParam[parameter];
}

float CParametricEq::GetMagnitudeInDb(float frequency) const
{
    return MagnitudeInDb(design(), m_fSampleRate, frequency);
}

int CParametricEq::SetAddDenormalNoise(bool add)
{
    m_bAddNoise = add;
    return kOk;
}

int CParametricEq::SetBypass(bool bypass)
{
    m_bBypass = bypass;
    return kOk;
}

int CParametricEq::Reset()
{
    std::fill(m_pState, m_pState + (m_pState ? m_iNumChannels : 0), ChannelState{0.f, 0.f});
    m_bStale = true;
    return kOk;
}

} // namespace fxParamEQ
