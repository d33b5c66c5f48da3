#include "dsp/effects/dynamics/dynamics.h"

#include <algorithm>
#include <cmath>

namespace fxDynamics {

namespace {

// Accepted range of each parameter, bounds included.
const float kaafParamRange[CDynamicsIf::kNumOfParameters][2] = {
    {-120.f, 0.f}, {1.f, 100.f}, {1e-12f, 0.1f}, {0.001f, 4.f}, {-80.f, 80.f}, {0.f, 0.01f},
};

constexpr float kTiny = 1e-24f;
constexpr float kLn10 = 2.3025851f;
constexpr float kLog10E = 0.4342945f;
constexpr float kGateFloor = -6.f; // -120 dB in log10 units
constexpr float kDetectorTime = 0.05f;
constexpr float kLongestLookAhead = 0.01f;

float pow10(float x) { return std::exp(x * kLn10); }
float log10Of(float x) { return std::log(x) * kLog10E; }

// Whole samples of `seconds` at `sampleRate`, within 0 .. limit (an
// unusable rate gives 0).
int wholeSamples(float sampleRate, float seconds, int limit)
{
    const float samples = sampleRate * seconds;
    if (!(samples >= 0.f)) {
        return 0;
    }
    return samples >= float(limit) ? limit : int(samples);
}

// The delay lines hold the longest look-ahead (at most 65536 samples, 10 ms
// at 6.5 MHz, far above any device's rate).
int delayLineLength(float sampleRate) { return wholeSamples(sampleRate, kLongestLookAhead, 1 << 16) + 2; }

} // namespace

float GetPoleFromTime(float sampleRate, float seconds) { return 1.f - std::exp(-2.2f / (sampleRate * seconds)); }

CDynamics::CDynamics(float sampleRate, int channels)
    : m_fSampleRate(sampleRate)
    , m_iNumChannels(channels)
{
    m_pState = static_cast<ChannelState*>(dspAllocator::malloc(int(sizeof(ChannelState)) * channels, dspAlloc::kAlign16));
    m_ppDelay = static_cast<CRingBuffer<float>**>(
        dspAllocator::malloc(int(sizeof(CRingBuffer<float>*)) * channels, dspAlloc::kAlign4));
    if (m_ppDelay != nullptr) {
        const int length = delayLineLength(sampleRate);
        for (int c = 0; c < channels; ++c) {
            CRingBuffer<float>::CreateInstance(m_ppDelay[c], unsigned(length));
        }
        m_iMaxDelay = m_ppDelay[0] != nullptr ? m_ppDelay[0]->m_iCapacity - 1 : 0;
    }
    m_fInvSqrtN = 1.f / std::sqrt(float(channels));
    m_fC50 = GetPoleFromTime(sampleRate, kDetectorTime);
    m_fOneMinusC50 = 1.f - m_fC50;
    m_fAttack = GetPoleFromTime(sampleRate, m_afParam[kAttackTime]);
    m_fRelease = GetPoleFromTime(sampleRate, m_afParam[kReleaseTime]);
    m_fOneMinusAttack = 1.f - m_fAttack;
    m_fOneMinusRelease = 1.f - m_fRelease;
    Reset();
    SetBypass(false);
}

CDynamics::~CDynamics()
{
    if (m_ppDelay != nullptr) {
        for (int c = 0; c < m_iNumChannels; ++c) {
            if (m_ppDelay[c] != nullptr) {
                CRingBuffer<float>::DestroyInstance(m_ppDelay[c]);
            }
        }
    }
    dspAllocator::free(m_ppDelay);
    dspAllocator::free(m_pState);
}

bool CDynamics::IsComplete() const
{
    if (m_pState == nullptr || m_ppDelay == nullptr) {
        return false;
    }
    return std::all_of(m_ppDelay, m_ppDelay + m_iNumChannels, [](const CRingBuffer<float>* line) { return line != nullptr; });
}

int CDynamics::SetMode(DynMode_t mode)
{
    m_eMode = mode;
    return kOk;
}

int CDynamics::SetChannelLink(bool link)
{
    m_bLink = link;
    return kOk;
}

int CDynamics::SetParam(DynParameter_t parameter, float value)
{
    if (parameter < 0 || parameter >= kNumOfParameters) {
        return kBadArgument;
    }
    if (!(value >= kaafParamRange[parameter][0] && value <= kaafParamRange[parameter][1])) {
        return kBadArgument;
    }
    m_afParam[parameter] = value;
    m_bParamsChanged = true;
    return kOk;
}

float CDynamics::GetParam(DynParameter_t parameter) const
{
    return parameter >= 0 && parameter < kNumOfParameters ? m_afParam[parameter] : 0.f;
}

int CDynamics::SetBypass(bool bypass)
{
    m_bBypass = bypass;
    return kOk;
}

int CDynamics::Reset()
{
    if (m_pState != nullptr) {
        std::fill(m_pState, m_pState + m_iNumChannels, ChannelState{0.f, 0.f, -1.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f});
    }
    return kOk;
}

int CDynamics::GetCurrentLevels(int channel, float& gainChangeDb, float& rmsDb) const
{
    if (channel < 0 || channel >= m_iNumChannels) {
        return kBadArgument;
    }
    gainChangeDb = m_pState[channel].gainMeter;
    rmsDb = m_pState[channel].rmsMeter;
    return kOk;
}

void CDynamics::updateDerived()
{
    m_bParamsChanged = false;
    m_fAttack = GetPoleFromTime(m_fSampleRate, m_afParam[kAttackTime]);
    m_fRelease = GetPoleFromTime(m_fSampleRate, m_afParam[kReleaseTime]);
    m_fOneMinusAttack = 1.f - m_fAttack;
    m_fOneMinusRelease = 1.f - m_fRelease;
    m_fT = m_afParam[kThreshold] * 0.05f;
    m_fR = 1.f - 1.f / m_afParam[kRatio];
    m_fP = m_afParam[kPostGain] * 0.05f;
    m_iDelay = wholeSamples(m_fSampleRate, m_afParam[kLookAhead], m_iMaxDelay);
}

void CDynamics::startBlock()
{
    for (int c = 0; c < m_iNumChannels; ++c) {
        m_pState[c].gainMeter = 0.f;
        m_pState[c].rmsMeter = -1e24f;
    }
}

float CDynamics::delayed(int channel, float x)
{
    CRingBuffer<float>& line = *m_ppDelay[channel];
    line.Push(x);
    return line.Tap(m_iDelay);
}

void CDynamics::bypassBlock(float** in, float** out, int frames)
{
    for (int c = 0; c < m_iNumChannels; ++c) {
        ChannelState& s = m_pState[c];
        s.gainMeter = 0.f;
        s.rmsMeter = 0.f;
        s.dir = (0.f - s.prev) * m_fC50 + m_fOneMinusC50 * s.dir + kTiny;
        const float oneMinus = s.dir < 0.f ? m_fOneMinusAttack : m_fOneMinusRelease;
        s.g = oneMinus * s.g + kTiny;
        s.prev = 0.f;
        for (int j = 0; j < frames; ++j) {
            out[c][j] = delayed(c, in[c][j]);
        }
    }
}

void CDynamics::detect(ChannelState& s, float x) const
{
    const float e = std::fabs(x) - s.env;
    s.env = e > 0.f ? s.env + e * m_fAttack : s.env * m_fOneMinusRelease;
    s.ms = x * x * m_fC50 + m_fOneMinusC50 * s.ms + kTiny;
    s.peakLog = log10Of(s.env + kTiny);
    s.rmsLog = 0.5f * log10Of(s.ms * 1.4142135f + kTiny);
    s.rmsMeter = std::max(s.rmsMeter, 20.f * s.rmsLog);
}

void CDynamics::detectLinked(float** detector, int j)
{
    ChannelState& s = m_pState[0];
    float peak = 0.f;
    float sum = 0.f;
    for (int c = 0; c < m_iNumChannels; ++c) {
        const float x = detector[c][j];
        peak = std::max(peak, std::fabs(x));
        sum += x;
    }
    const float e = peak - s.env;
    s.env = e > 0.f ? s.env + e * m_fAttack : s.env * m_fOneMinusRelease;
    s.peakLog = log10Of(s.env + kTiny);
    if (m_eMode == kLimiter) {
        s.rmsLog = 0.f;
    } else {
        const float x = sum * m_fInvSqrtN;
        s.ms = x * x * m_fC50 + m_fOneMinusC50 * s.ms + kTiny;
        s.rmsLog = 0.5f * log10Of(s.ms * 1.4142135f + kTiny);
    }
    s.rmsMeter = std::max(s.rmsMeter, 20.f * s.rmsLog);
}

float CDynamics::targetGain(const ChannelState& s, float& meterDb) const
{
    float red = 0.f;
    switch (m_eMode) {
    case kCompressor:
        red = m_fR * std::max(0.f, std::max(s.peakLog, s.rmsLog) - m_fT);
        break;
    case kLimiter:
        red = std::max(0.f, s.peakLog - m_fT);
        break;
    case kExpander:
        red = m_fR * std::max(0.f, m_fT - s.rmsLog);
        break;
    default: {
        const float b = s.rmsLog > m_fT ? 0.f : std::max((m_fT - s.rmsLog) * -1e24f, kGateFloor);
        meterDb = 20.f * b;
        return pow10(m_fP + b);
    }
    }
    meterDb = -20.f * red;
    return pow10(m_fP - red);
}

float CDynamics::smoothedGain(ChannelState& s, float target) const
{
    if (m_eMode == kLimiter) {
        return target;
    }
    s.dir = (target - s.prev) * m_fC50 + m_fOneMinusC50 * s.dir + kTiny;
    const bool attack = m_eMode == kCompressor ? s.dir < 0.f : s.dir > 0.f;
    const float k = attack ? m_fAttack : m_fRelease;
    s.g = k * target + (1.f - k) * s.g + kTiny;
    s.prev = target;
    return s.g;
}

int CDynamics::Process(float** in, float** sideChain, float** out, int frames)
{
    if (m_bParamsChanged) {
        updateDerived();
    }
    startBlock();
    if (m_bBypass) {
        bypassBlock(in, out, frames);
        return kOk;
    }
    if (m_eMode < kCompressor || m_eMode > kNoiseGate) {
        return kOk;
    }
    float** detector = sideChain != nullptr ? sideChain : in;
    const bool clip = m_bClipOutput && m_eMode == kLimiter;
    for (int j = 0; j < frames; ++j) {
        if (m_bLink) {
            detectLinked(detector, j);
        }
        float linkedGain = 0.f;
        for (int c = 0; c < m_iNumChannels; ++c) {
            ChannelState& s = m_pState[c];
            float gain = linkedGain;
            if (!m_bLink || c == 0) {
                if (!m_bLink) {
                    detect(s, detector[c][j]);
                }
                float meterDb = 0.f;
                gain = smoothedGain(s, targetGain(s, meterDb));
                s.gainMeter = std::min(s.gainMeter, meterDb);
                linkedGain = gain;
            }
            float y = delayed(c, in[c][j]) * gain;
            if (clip) {
                y = std::clamp(y, -1.f, 1.f);
            }
            out[c][j] = y;
        }
    }
    if (m_bLink) {
        std::fill(m_pState + 1, m_pState + m_iNumChannels, m_pState[0]);
    }
    return kOk;
}

} // namespace fxDynamics
