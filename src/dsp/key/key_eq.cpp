/*
 * A second-order high-pass with Butterworth coefficients from the bilinear transform, applied per
 * channel to interleaved or planar audio. Each channel keeps its own two input and two output
 * values in m_pState. SetFilterParameter only stores values and marks them changed; both Process
 * overloads recompute the coefficients first, from the frequency and sample rate alone.
 * Frequencies below 0.005 of the rate, at or above half the rate, or NaN turn the filter into a
 * plain copy.
 */
#include "dsp/key/key_eq.h"

#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"
#include "dsp/key/engine_factory.h"

#include <cmath>

namespace dspKeyScan {
namespace {

// Keeps the recursion away from denormal numbers.
constexpr float kAntiDenormal = 1e-12f;
// At 44100 Hz, the filter is bypassed below 220.5 Hz.
constexpr float kBypassBelow = 0.005f;

} // namespace

int CEqIf::CreateInstance(CEqIf*& out, int sampleRate, int channels, CEqIf::_EQ_Modes type)
{
    out = nullptr;
    // Only the high-pass type is accepted.
    if (sampleRate <= 0 || channels < 1 || type != kHighPass) {
        return kDspErrInvalidArgument;
    }
    return AdoptInitialised(out, new CEQ(sampleRate, channels));
}

int CEqIf::DestroyInstance(CEqIf*& p)
{
    return dspDestroyObject(p);
}

CEQ::CEQ(int sampleRate, int channels) : m_fSampleRate(static_cast<float>(sampleRate)), m_iChannels(channels)
{
    dspVecLibDispatcher(-1);
}

CEQ::~CEQ()
{
    dspAllocator::free(m_pState);
}

int CEQ::Init()
{
    m_pState = static_cast<State*>(dspAllocator::malloc(static_cast<int>(sizeof(State)) * m_iChannels,
                                                        dspAlloc::kAlign16));
    if (!m_pState) {
        return kDspErrMemory;
    }
    Reset();
    return kDspOk;
}

void CEQ::Reset()
{
    for (int c = 0; c < m_iChannels; ++c) {
        m_pState[c] = State{0.f, 0.f, 0.f, 0.f};
    }
}

void CEQ::SetFilterParameter(float frequency, float gainDb, float quality)
{
    m_fFrequency = frequency;
    m_fGainDb = gainDb;
    m_fQuality = quality;
    // The coefficients follow on the next Process call, not here.
    m_bChanged = true;
}

void CEQ::GetFilterParameter(float* frequency, float* gainDb, float* quality) const
{
    if (frequency) {
        *frequency = m_fFrequency;
    }
    if (gainDb) {
        *gainDb = m_fGainDb;
    }
    if (quality) {
        *quality = m_fQuality;
    }
}

void CEQ::updateCoefficients()
{
    m_bChanged = false;
    const double a = static_cast<double>(m_fFrequency) / m_fSampleRate;
    // At 44100 Hz, 100 Hz gives a = 0.00227 and bypasses, while 500 Hz gives a = 0.0113 and
    // filters. The negated test also bypasses when a is NaN.
    m_bBypass = !(a >= kBypassBelow) || a >= 0.5;
    if (m_bBypass) {
        return;
    }
    // The tangent pre-warps the cutoff so that the digital -3 dB point lands on the set frequency.
    const double k = std::tan(M_PI * a);
    const double n = 1.0 / (1.0 + M_SQRT2 * k + k * k);
    m_b0 = static_cast<float>(n);
    m_b1 = static_cast<float>(-2.0 * n);
    m_b2 = static_cast<float>(n);
    m_a1 = static_cast<float>(2.0 * (k * k - 1.0) * n);
    m_a2 = static_cast<float>((1.0 - M_SQRT2 * k + k * k) * n);
}

float CEQ::step(State& s, float x, float offset) const
{
    const float y = m_b0 * x + m_b1 * s.x1 + m_b2 * s.x2 - m_a1 * s.y1 - m_a2 * s.y2;
    s.x2 = s.x1;
    s.x1 = x;
    // The offset goes into the stored output, keeping the recursion away from denormal values.
    s.y2 = s.y1 + offset;
    s.y1 = y;
    return y;
}

void CEQ::Process(const float* in, float* out, int frames)
{
    // The coefficient update runs before the argument check, so it happens even when the call
    // carries no data.
    if (m_bChanged) {
        updateCoefficients();
    }
    if (!in || !out || frames <= 0) {
        return;
    }
    const int n = frames * m_iChannels;
    if (m_bBypass) {
        if (out != in) {
            for (int i = 0; i < n; ++i) {
                out[i] = in[i];
            }
        }
        return;
    }
    for (int c = 0; c < m_iChannels; ++c) {
        // The filter runs on a local copy of the channel's state, which is written back after the
        // channel's samples.
        State s = m_pState[c];
        for (int i = c; i < n; i += m_iChannels) {
            out[i] = step(s, in[i], kAntiDenormal);
        }
        m_pState[c] = s;
    }
}

void CEQ::Process(const float** in, float** out, int frames)
{
    if (m_bChanged) {
        updateCoefficients();
    }
    if (!in || !out || frames <= 0) {
        return;
    }
    for (int c = 0; c < m_iChannels; ++c) {
        if (m_bBypass) {
            if (out[c] != in[c]) {
                for (int i = 0; i < frames; ++i) {
                    out[c][i] = in[c][i];
                }
            }
            continue;
        }
        State s = m_pState[c];
        for (int i = 0; i < frames; ++i) {
            // The planar path runs with no anti-denormal offset.
            out[c][i] = step(s, in[c][i], 0.f);
        }
        m_pState[c] = s;
    }
}

} // namespace dspKeyScan
