/*
 * Runs the dynamics engine. setparam and applyPreset fill the parameter fields, start clears the
 * running state, and process hands each block to either the AGC loop or the curve loop. Both loops
 * repeat the same steps for every frame: an envelope of L + R, a level from levelDb, a target gain
 * from gainTowards, then one geometric step of the gain by rideGain. The gain state (target,
 * previous target, step and gain) carries over from block to block, so a new step is worked out
 * only when the target changes.
 */
#include "dsp/effects/agc/effect_dynamics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Values at or below this many dB give a linear factor of 0.
constexpr float kSilentDb = -318.8f;
// Falling gains with a shorter attack jump at the next left zero crossing.
constexpr float kZeroCrossingAttackMs = 5.f;
// The limiter preset looks this many frames ahead within the block.
constexpr int kLookAheadFrames = 12;
// An AGC level that stays at or below the threshold for more than this many seconds sends the
// target back to unity.
constexpr float kQuietSeconds = 4.f;

// For example, -6 dB gives 10^-0.3, about 0.501.
float dbToFactor(float db) { return db <= kSilentDb ? 0.f : std::pow(10.f, db * 0.05f); }

} // namespace

CEffectDynamics::CEffectDynamics(void* owner, float sampleRate)
    : m_pOwner(owner)
    , m_fSampleRate(sampleRate)
{}

void CEffectDynamics::start()
{
    // The state is cleared first, so a restart never resumes with a stale gain or quiet count.
    clear();
    m_bRunning = true;
}

void CEffectDynamics::stop() { m_bRunning = false; }

void CEffectDynamics::clear()
{
    // With the target equal to the gain, rideGain does nothing until the first envelope moves the
    // target.
    m_dTarget = 1.0;
    m_dPrevTarget = 1.0;
    m_dGain = 1.0;
    m_dStep = 1.0;
    m_fEnvelope = 0.f;
    m_fPrevLeft = 0.f;
    m_iQuietFrames = 0;
}

void CEffectDynamics::setInputGain(float db)
{
    m_fInputGainDb = db;
    m_fInputGain = dbToFactor(db);
}

void CEffectDynamics::updateMakeUp()
{
    // b is the curve's output level for a 0 dB input, and the make-up is its inverse. With the
    // compressor preset (threshold -9, ratio 9), b = 9/9 - 9 = -8 dB, so the make-up is 10^0.4,
    // about 2.51.
    const float b = (0.f - m_fThresholdDb) / m_fRatio + m_fThresholdDb;
    m_fMakeUp = b <= kSilentDb ? std::numeric_limits<float>::infinity() : 1.f / std::pow(10.f, b * 0.05f);
}

void CEffectDynamics::applyPreset(int preset)
{
    struct PresetRow {
        float inputGainDb, thresholdDb, attackMs, releaseMs;
    };
    static constexpr PresetRow kRows[3] = {{6.f, -42.f, 5000.f, 35000.f}, {0.f, -9.f, 1.f, 300.f}, {0.f, -1.5f, 0.3f, 100.f}};
    // preset must be 0..2; setparam checks the range before calling.
    const PresetRow& row = kRows[preset];
    m_bAgc = preset == kAgc;
    m_bLookAhead = preset == kLimiter;
    setInputGain(row.inputGainDb);
    m_fThresholdDb = row.thresholdDb;
    m_fAttackMs = row.attackMs;
    m_fReleaseMs = row.releaseMs;
    // AGC keeps the current ratio. The limiter uses a fixed make-up of 1 instead of the computed
    // one.
    if (preset == kAgc) {
        m_fTargetDb = -12.f;
    } else if (preset == kCompressor) {
        m_fRatio = 9.f;
        updateMakeUp();
    } else {
        m_fRatio = 500.f;
        m_fMakeUp = 1.f;
    }
}

void CEffectDynamics::setparam(int id, int value)
{
    const float v = float(value);
    switch (id) {
    case kPreset:
        if (value >= kAgc && value <= kLimiter) {
            applyPreset(value);
        }
        break;
    case kAttackMs:
        m_fAttackMs = v;
        break;
    case kReleaseMs:
        m_fReleaseMs = v;
        break;
    case kInputGainDb:
        setInputGain(v);
        break;
    case kThresholdDb:
        m_fThresholdDb = v;
        // The AGC loop never reads the make-up, so in AGC mode it is left as it is.
        if (!m_bAgc) {
            updateMakeUp();
        }
        break;
    case kRatio:
        m_fRatio = v;
        if (!m_bAgc) {
            updateMakeUp();
        }
        break;
    case kTargetDb:
        m_fTargetDb = v;
        break;
    default:
        break;
    }
}

float CEffectDynamics::levelDb(float envelope)
{
    // The mantissa is forced into 1..2 with the sign kept. The polynomial is 1 at m = 1 and 2 at m
    // = 2, so exponent - 128 plus the polynomial estimates log2. Dividing by 3.3125 (near log2 10)
    // and multiplying by 20 gives dB. For example, 1.0 gives 0 dB, 0.5 gives -1/3.3125*20 = -6.04
    // dB, and 0 gives about -767 dB.
    const auto bits = std::bit_cast<std::uint32_t>(envelope);
    const int exponent = int((bits >> 23) & 0xffu) - 128;
    const float mantissa = std::bit_cast<float>((bits & 0x807fffffu) | 0x3f800000u);
    const float log2Estimate = float(exponent) + ((mantissa * -0.33333334f + 2.f) * mantissa - 0.6666667f);
    return log2Estimate / 3.3125f * 20.f;
}

double CEffectDynamics::gainTowards(float db, float envelope) const
{
    // db is the wanted output level, not the measured one.
    if (db <= kSilentDb) {
        return 0.0;
    }
    // An envelope of 0 or NaN keeps the current target instead of dividing by it.
    if (!(envelope > 0.f)) {
        return m_dTarget;
    }
    // For example, a target of -12 dB and an envelope of 0.5 give 0.251 / 0.5, about 0.502.
    return double(std::pow(10.f, db * 0.05f)) / double(envelope);
}

void CEffectDynamics::rideGain(float left, bool stepOneRises)
{
    // The step (target/gain)^(1/n) reaches the target in n frames. At 44100 Hz with a 300 ms
    // release, n = 13230, and a gain going from 0.5 to 1 steps by 2^(1/13230).
    if (m_dTarget != m_dPrevTarget) {
        m_dPrevTarget = m_dTarget;
        if (m_dGain > 0.0) {
            const float n = m_fSampleRate / 1000.f * (m_dTarget > m_dGain ? m_fReleaseMs : m_fAttackMs);
            m_dStep = double(std::pow(float(m_dTarget / m_dGain), 1.f / n));
        } else {
            // A gain of 0 has no geometric way back: it takes the target.
            m_dGain = m_dTarget;
        }
    }
    if (m_dGain == m_dTarget) {
        return;
    }
    m_dGain *= m_dStep;
    // In AGC a step of exactly 1 counts as rising and gets the clamp; in the curve loop it goes to
    // the falling branch.
    const bool rising = stepOneRises ? m_dStep >= 1.0 : m_dStep > 1.0;
    if (rising) {
        m_dGain = std::min(m_dGain, m_dTarget);
        return;
    }
    // The crossing is a left sample of exactly 0, or a change of sign from the previous frame's
    // left sample.
    const bool crossing = left == 0.f || (left < 0.f && m_fPrevLeft > 0.f) || (left > 0.f && m_fPrevLeft < 0.f);
    // A falling gain snaps to the target when it passes below it. With an attack under 5 ms it
    // also snaps at a left zero crossing.
    if ((m_fAttackMs < kZeroCrossingAttackMs && crossing) || m_dGain < m_dTarget) {
        m_dGain = m_dTarget;
    }
}

void CEffectDynamics::processAgc(float (*frames)[2], int count)
{
    // Counted in frames: 4 s at 44100 Hz is 176400.
    const float quietLimit = kQuietSeconds * m_fSampleRate;
    for (int i = 0; i < count; ++i) {
        const float left = frames[i][0] * m_fInputGain;
        const float right = frames[i][1] * m_fInputGain;
        // A steady |L+R| of a settles at e = 0.5e + 0.25a, that is a/2.
        m_fEnvelope = 0.5f * m_fEnvelope + 0.25f * std::fabs(left + right);
        m_fLevelDb = levelDb(m_fEnvelope);
        // A level above the threshold resets the quiet count and sets a new target; below it, the
        // target holds until the count passes the limit.
        if (m_fLevelDb > m_fThresholdDb) {
            m_iQuietFrames = 0;
            m_dTarget = gainTowards(m_fTargetDb, m_fEnvelope);
        } else if (float(++m_iQuietFrames) > quietLimit) {
            m_dTarget = 1.0;
            m_iQuietFrames = 0;
        }
        // This runs even below the threshold, so a level above the target always pulls the target
        // down, even when the threshold sits higher than the target.
        if (m_fLevelDb > m_fTargetDb) {
            m_dTarget = gainTowards(m_fTargetDb, m_fEnvelope);
        }
        rideGain(left, true);
        m_fPrevLeft = left;
        const float g = float(m_dGain);
        frames[i][0] = left * g;
        frames[i][1] = right * g;
    }
}

float CEffectDynamics::lookAheadEnvelope(float (*frames)[2], int index, int count) const
{
    // Near the end of a block the look-ahead stops at the last frame and never reads into the next
    // block. Frames at or after index are still unprocessed input.
    const int ahead = std::min(index + kLookAheadFrames, count - 1);
    // Half of |L+R|, the same scale as the smoothed envelope's steady state.
    return std::fabs(frames[ahead][0] + frames[ahead][1]) * m_fInputGain * 0.5f;
}

void CEffectDynamics::processCurve(float (*frames)[2], int count)
{
    for (int i = 0; i < count; ++i) {
        const float envelopeAhead = m_bLookAhead ? lookAheadEnvelope(frames, i, count) : 0.f;
        const float left = frames[i][0] * m_fInputGain;
        const float right = frames[i][1] * m_fInputGain;
        // The limiter uses the look-ahead value directly, without smoothing.
        m_fEnvelope = m_bLookAhead ? envelopeAhead : 0.5f * m_fEnvelope + 0.25f * std::fabs(left + right);
        m_fLevelDb = levelDb(m_fEnvelope);
        if (m_fLevelDb > m_fThresholdDb) {
            // For example, threshold -9 and ratio 9 map a 0 dB level to -8 dB.
            const float outDb = (m_fLevelDb - m_fThresholdDb) / m_fRatio + m_fThresholdDb;
            m_dTarget = gainTowards(outDb, m_fEnvelope);
        } else {
            m_dTarget = 1.0;
        }
        rideGain(left, false);
        m_fPrevLeft = left;
        const float g = float(m_dGain);
        // The make-up is applied on top of the ridden gain.
        frames[i][0] = m_fMakeUp * g * left;
        frames[i][1] = g * m_fMakeUp * right;
    }
}

void CEffectDynamics::process(float (*frames)[2], int count, float)
{
    // When stopped, or with null frames, the block is left untouched.
    if (!m_bRunning || frames == nullptr) {
        return;
    }
    if (m_bAgc) {
        processAgc(frames, count);
    } else {
        processCurve(frames, count);
    }
}
