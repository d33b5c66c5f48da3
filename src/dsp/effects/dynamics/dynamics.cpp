/*
 * Runs the dynamics engine block by block. A changed parameter first rebuilds the coefficients and
 * the meters restart, then the block takes either the bypass path or a walk over 64-frame chunks.
 * For each chunk a detector fills the shared peak and mean-square arrays, targetGains turns them
 * into linear gains, smoothChunk smooths them, and the look-ahead-delayed input is multiplied by
 * them. These steps must finish for one chunk before the next detector overwrites the arrays.
 */
#include "dsp/effects/dynamics/dynamics.h"

#include "dsp/base/dsp_vecmath.h"

#include <algorithm>
#include <cmath>

namespace fxDynamics {

namespace {

// Accepted range of each parameter, bounds included.
const float kaafParamRange[CDynamicsIf::kNumOfParameters][2] = {
    {-120.f, 0.f}, {1.f, 100.f}, {1e-12f, 0.1f}, {0.001f, 4.f}, {-80.f, 80.f}, {0.f, 0.01f},
};

// Added into every recursive state update and into each level, so no filter settles at exactly
// zero and no logarithm is taken of zero.
constexpr float kTiny = 1e-24f;
constexpr float kLn10 = 2.3025851f;
constexpr float kLog10E = 0.4342945f;
constexpr float kGateFloor = -6.f; // -120 dB in log10 units
// The 50 ms time of the mean-square detector and of the gain-direction smoother.
constexpr float kDetectorTime = 0.05f;
constexpr float kLongestLookAhead = 0.01f;
constexpr float kSqrt2 = 1.4142135f;
// The margin of the threshold tests on linear levels: far wider than the
// error of the logarithm, so a chunk inside it takes the full computation.
constexpr float kMargin = 1e-4f;

float pow10(float x) { return std::exp(x * kLn10); }
float log10Of(float x) { return std::log(x) * kLog10E; }

// Whole samples of `seconds` at `sampleRate`, within 0 .. limit (an
// unusable rate gives 0).
int wholeSamples(float sampleRate, float seconds, int limit)
{
    // For example, 0.005 s at 48000 Hz gives 240. The negated test also sends NaN to 0, and the
    // cast truncates.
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

// At 48000 Hz, 50 ms gives 1 - exp(-2.2 / 2400), about 0.00092, and 1 ms gives about 0.045.
float GetPoleFromTime(float sampleRate, float seconds) { return 1.f - std::exp(-2.2f / (sampleRate * seconds)); }

CDynamics::CDynamics(float sampleRate, int channels)
    : m_fSampleRate(sampleRate)
    , m_iNumChannels(channels)
{
    // Allocation failures are not reported here: a pointer left null makes IsComplete false, and
    // CreateInstance then deletes the engine.
    m_pState = static_cast<ChannelState*>(dspAllocator::malloc(int(sizeof(ChannelState)) * channels, dspAlloc::kAlign16));
    m_ppDelay = static_cast<CRingBuffer<float>**>(
        dspAllocator::malloc(int(sizeof(CRingBuffer<float>*)) * channels, dspAlloc::kAlign4));
    if (m_ppDelay != nullptr) {
        const int length = delayLineLength(sampleRate);
        for (int c = 0; c < channels; ++c) {
            CRingBuffer<float>::CreateInstance(m_ppDelay[c], unsigned(length));
        }
        // The look-ahead is capped at one less than channel 0's capacity; the cap stays 0 when
        // that line was not created.
        m_iMaxDelay = m_ppDelay[0] != nullptr ? m_ppDelay[0]->m_iCapacity - 1 : 0;
    }
    // 1 / sqrt(N) scales the linked channels' sum: two equal channels x give sqrt(2) x, not 2 x.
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
    // The negated comparison also refuses NaN. An accepted value only sets the flag; the
    // coefficients change at the next Process.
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
        // dir starts at -1 and g at 0, so the output fades in from silence. The compressor's first
        // steps take the attack coefficient, because the smoothed direction stays negative.
        std::fill(m_pState, m_pState + m_iNumChannels, ChannelState{0.f, 0.f, -1.f, 0.f, 0.f, 0.f, 0.f, 0.f});
    }
    return kOk;
}

int CDynamics::GetCurrentLevels(int channel, float& gainChangeDb, float& rmsDb) const
{
    if (channel < 0 || channel >= m_iNumChannels) {
        return kBadArgument;
    }
    // With the link on, Process copies channel 0's state to every channel, so all channels report
    // the same meters.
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
    m_afPole[0] = m_fRelease;
    m_afPole[1] = m_fAttack;
    // dB to log10 units: -6 dB gives m_fT = -0.3, and a ratio of 2 gives m_fR = 0.5.
    m_fT = m_afParam[kThreshold] * 0.05f;
    m_fR = 1.f - 1.f / m_afParam[kRatio];
    m_fP = m_afParam[kPostGain] * 0.05f;
    m_fFlatGain = pow10(m_fP);
    // With a -6 dB threshold the skip limits are about 0.501 for peaks and 0.251 for squared
    // levels, each lowered by kMargin.
    const float threshold = pow10(m_fT);
    m_fPeakBelow = threshold * (1.f - kMargin);
    m_fSquareBelow = threshold * threshold * (1.f - kMargin);
    // Look-ahead in whole samples, capped at the line: 5 ms at 48000 Hz gives 240.
    m_iDelay = wholeSamples(m_fSampleRate, m_afParam[kLookAhead], m_iMaxDelay);
}

void CDynamics::startBlock()
{
    for (int c = 0; c < m_iNumChannels; ++c) {
        m_pState[c].gainMeter = 0.f;
        m_pState[c].rmsMeter = -1e24f;
        m_pState[c].msPeak = 0.f;
    }
}

void CDynamics::finishMeters()
{
    for (int c = 0; c < m_iNumChannels; ++c) {
        ChannelState& s = m_pState[c];
        if (m_bLink && m_eMode == kLimiter) {
            s.rmsMeter = 0.f; // the linked limiter has no RMS detector
        } else {
            // 10 log10 of the block's highest scaled mean square: 0.01 gives 20 x 0.5 x -2 = -20
            // dB.
            s.rmsMeter = std::max(s.rmsMeter, 20.f * (0.5f * log10Of(s.msPeak)));
        }
    }
}

inline float CDynamics::delayed(int channel, float x)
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
        // Bypass steps the direction and the gain once per block, not per sample, with a target of
        // 0. The gain decays by the attack factor when the direction is negative, else by the
        // release factor.
        s.dir = (0.f - s.prev) * m_fC50 + m_fOneMinusC50 * s.dir + kTiny;
        const float oneMinus = s.dir < 0.f ? m_fOneMinusAttack : m_fOneMinusRelease;
        s.g = oneMinus * s.g + kTiny;
        s.prev = 0.f;
        for (int j = 0; j < frames; ++j) {
            out[c][j] = delayed(c, in[c][j]);
        }
    }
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
    // The envelope rises by the attack fraction of its gap to the peak; otherwise it falls by the
    // release factor toward zero, not toward the peak.
    s.env = e > 0.f ? s.env + e * m_fAttack : s.env * m_fOneMinusRelease;
    if (m_eMode != kLimiter) {
        const float x = sum * m_fInvSqrtN;
        s.ms = x * x * m_fC50 + m_fOneMinusC50 * s.ms + kTiny;
        s.msPeak = std::max(s.msPeak, s.ms * kSqrt2 + kTiny);
    }
}

void CDynamics::targetGains(int n, float& gainMeter)
{
    float* level = m_afLevel;
    float* target = m_afTarget;
    const float* peak = m_afPeak;
    const float* square = m_afSquare;
    const float t = m_fT;
    const float r = m_fR;
    float meter = gainMeter;
    // The gate is either open or closed. Above the threshold b is 0. Below it, the huge negative
    // slope is clamped to kGateFloor: a -40 dB threshold (t -2) with an RMS of -60 dB gives -6,
    // that is -120 dB.
    if (m_eMode == kNoiseGate) {
        dspVecLog10(square, level, n);
        for (int j = 0; j < n; ++j) {
            const float rmsLog = 0.5f * level[j];
            const float b = rmsLog > t ? 0.f : std::max((t - rmsLog) * -1e24f, kGateFloor);
            meter = std::min(meter, 20.f * b);
            level[j] = m_fP + b;
        }
        dspVecPow10(level, target, n);
        for (int j = 0; j < n; ++j) {
            target[j] = level[j] == m_fP ? m_fFlatGain : target[j];
        }
        gainMeter = meter;
        return;
    }
    float loudest = 0.f;
    switch (m_eMode) {
    case kCompressor:
        // log10 of the larger of the peak and the RMS level, in one logarithm
        for (int j = 0; j < n; ++j) {
            level[j] = std::max(peak[j] * peak[j], square[j]);
            loudest = std::max(loudest, level[j]);
        }
        // This early return leaves gainMeter as it was, so a chunk under the threshold adds no
        // reduction.
        if (loudest < m_fSquareBelow) {
            std::fill(target, target + n, m_fFlatGain);  // the whole chunk below the threshold
            return;
        }
        dspVecLog10(level, level, n);
        for (int j = 0; j < n; ++j) {
            // The excess over the threshold is scaled by 1 - 1/ratio. Peak 1 (log 0), threshold -6
            // dB (t -0.3) and ratio 2 give 0.5 x 0.3 = 0.15, a gain of -3 dB.
            level[j] = r * std::max(0.f, 0.5f * level[j] - t);
        }
        break;
    case kLimiter:
        for (int j = 0; j < n; ++j) {
            loudest = std::max(loudest, peak[j]);
        }
        if (loudest < m_fPeakBelow) {
            std::fill(target, target + n, m_fFlatGain);
            return;
        }
        dspVecLog10(peak, level, n);
        for (int j = 0; j < n; ++j) {
            // The limiter ignores the ratio and removes the whole excess: peak 1 over a -6 dB
            // threshold gets 0.3, a gain of -6 dB.
            level[j] = std::max(0.f, level[j] - t);
        }
        break;
    default: // expander
        dspVecLog10(square, level, n);
        for (int j = 0; j < n; ++j) {
            // The expander reduces below the threshold: an RMS of -60 dB (log -3) under -40 dB (t
            // -2) at ratio 2 gives 0.5, a gain of -10 dB.
            level[j] = r * std::max(0.f, t - 0.5f * level[j]);
        }
        break;
    }
    // level now holds the reduction (log10 units, >= 0)
    for (int j = 0; j < n; ++j) {
        meter = std::min(meter, -20.f * level[j]);
        target[j] = m_fP - level[j];
    }
    dspVecPow10(target, target, n);
    for (int j = 0; j < n; ++j) {
        target[j] = level[j] == 0.f ? m_fFlatGain : target[j];
    }
    gainMeter = meter;
}

void CDynamics::detectChunk(ChannelState& s, const float* x, int n)
{
    // The state in locals: the stores to the chunk arrays could alias it.
    float env = s.env;
    float ms = s.ms;
    float msPeak = s.msPeak;
    const float attack = m_fAttack;
    const float oneMinusRelease = m_fOneMinusRelease;
    const float c50 = m_fC50;
    const float oneMinusC50 = m_fOneMinusC50;
    for (int j = 0; j < n; ++j) {
        const float v = x[j];
        const float e = std::fabs(v) - env;
        env = e > 0.f ? env + e * attack : env * oneMinusRelease;
        // This detector runs in every mode, so the unlinked limiter still feeds msPeak and has an
        // RMS meter.
        ms = v * v * c50 + oneMinusC50 * ms + kTiny;
        const float square = ms * kSqrt2 + kTiny;
        msPeak = std::max(msPeak, square);
        m_afPeak[j] = env + kTiny;
        m_afSquare[j] = square;
    }
    s.env = env;
    s.ms = ms;
    s.msPeak = msPeak;
}

void CDynamics::smoothChunk(ChannelState& s, int n)
{
    if (m_eMode == kLimiter) {
        // The limiter leaves dir, g and prev untouched, so after a mode change the smoothing
        // resumes from their older values.
        return; // the limiter applies its target directly
    }
    float dir = s.dir;
    float g = s.g;
    float prev = s.prev;
    const bool compressor = m_eMode == kCompressor;
    const float c50 = m_fC50;
    const float oneMinusC50 = m_fOneMinusC50;
    for (int j = 0; j < n; ++j) {
        const float target = m_afTarget[j];
        // dir is the 50 ms smoothed change of the target. The compressor attacks when the gain
        // falls; the expander and the gate attack when it rises.
        dir = (target - prev) * c50 + oneMinusC50 * dir + kTiny;
        const bool attack = compressor ? dir < 0.f : dir > 0.f;
        const float k = m_afPole[attack ? 1 : 0];
        g = k * target + (1.f - k) * g + kTiny;
        prev = target;
        m_afTarget[j] = g;
    }
    s.dir = dir;
    s.g = g;
    s.prev = prev;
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
    // A mode outside the four returns here, before any output or delay-line write, and the meters
    // keep the values set by startBlock.
    if (m_eMode < kCompressor || m_eMode > kNoiseGate) {
        return kOk;
    }
    // Levels come from the side chain when one is given, but the gains are always applied to the
    // delayed input.
    float** detector = sideChain != nullptr ? sideChain : in;
    const bool clip = m_bClipOutput && m_eMode == kLimiter;
    // When linked, one detector on channel 0's state drives every output channel; when unlinked,
    // each channel has its own.
    const int detectors = m_bLink ? 1 : m_iNumChannels;
    // Chunks of 64 frames: for example, 150 frames run as 64, 64 and 22.
    for (int start = 0; start < frames; start += kChunk) {
        const int n = std::min(kChunk, frames - start);
        for (int c = 0; c < detectors; ++c) {
            ChannelState& s = m_pState[c];
            // levels of the chunk, then its target gains, then the smoothing
            if (m_bLink) {
                for (int j = 0; j < n; ++j) {
                    detectLinked(detector, start + j);
                    m_afPeak[j] = s.env + kTiny;
                    m_afSquare[j] = s.ms * kSqrt2 + kTiny;
                }
            } else {
                detectChunk(s, detector[c] + start, n);
            }
            targetGains(n, s.gainMeter);
            smoothChunk(s, n);
            for (int o = m_bLink ? 0 : c; o < (m_bLink ? m_iNumChannels : c + 1); ++o) {
                for (int j = 0; j < n; ++j) {
                    // Each input sample is read before its output is written, which is why in and
                    // out may be the same arrays.
                    float y = delayed(o, in[o][start + j]) * m_afTarget[j];
                    if (clip) {
                        y = std::clamp(y, -1.f, 1.f);
                    }
                    out[o][start + j] = y;
                }
            }
        }
    }
    if (frames > 0) {
        finishMeters();
    }
    if (m_bLink) {
        // Every channel's state becomes channel 0's. This makes the meters agree, and a later
        // unlinked block starts each channel from the linked state.
        std::fill(m_pState + 1, m_pState + m_iNumChannels, m_pState[0]);
    }
    return kOk;
}

} // namespace fxDynamics
