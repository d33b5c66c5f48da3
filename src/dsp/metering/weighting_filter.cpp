/*
 * Runs two biquad stages in cascade over interleaved channels. SetCoeffs stores the coefficients
 * as float with the feedback negated, and Init allocates four per-channel memory arrays. Process
 * copies each channel's memories into a local struct, filters all frames and writes the memories
 * back. KWeighting and AWeighting only fill coefficient pairs for SetCoeffs.
 */
#include "dsp/metering/weighting_filter.h"

#include "dsp/base/dsp_veclib.h"
#include "rt/biquad_design.h"

#include <cmath>
#include <numbers>

namespace dspMetering {

CWeightingFilter::~CWeightingFilter()
{
    for (float*& state : m_apfState) {
        dspfFree(state);
    }
}

bool CWeightingFilter::Init(int channels)
{
    m_iChannels = channels;
    for (float*& state : m_apfState) {
        // If one of the four allocations fails, false is returned at once; arrays allocated before
        // it stay and the destructor frees them.
        state = dspfMalloc(channels);
        if (!state) {
            return false;
        }
    }
    ClearState();
    return true;
}

void CWeightingFilter::ClearState()
{
    // Null arrays, as before Init or after a failed Init, are skipped.
    for (float* state : m_apfState) {
        if (state) {
            dspfSetZero(state, m_iChannels);
        }
    }
}

void CWeightingFilter::SetCoeffs(const BiquadCoeffs& stage1, const BiquadCoeffs& stage2)
{
    m_afB1[0] = static_cast<float>(stage1.b0);
    m_afB1[1] = static_cast<float>(stage1.b1);
    m_afB1[2] = static_cast<float>(stage1.b2);
    // The feedback is stored negated so that the recursion in Process only adds: w = x + (-a1) w1
    // + (-a2) w2.
    m_afNegA1[0] = static_cast<float>(-stage1.a1);
    m_afNegA1[1] = static_cast<float>(-stage1.a2);
    m_afB2[0] = static_cast<float>(stage2.b0);
    m_afB2[1] = static_cast<float>(stage2.b1);
    m_afB2[2] = static_cast<float>(stage2.b2);
    m_afNegA2[0] = static_cast<float>(-stage2.a1);
    m_afNegA2[1] = static_cast<float>(-stage2.a2);
}

CWeightingFilter::Memory CWeightingFilter::memoryOf(int c) const
{
    return {m_apfState[0][c], m_apfState[1][c], m_apfState[2][c], m_apfState[3][c]};
}

void CWeightingFilter::keep(int c, const Memory& m)
{
    m_apfState[0][c] = m.w11;
    m_apfState[1][c] = m.w12;
    m_apfState[2][c] = m.w21;
    m_apfState[3][c] = m.w22;
}

// Channels go through in pairs: the two recursions are independent, so the
// processor overlaps them, and each channel's arithmetic stays as it is.
// The coefficients and memories are copied to locals, out of reach of the
// buffer's writes, so they stay in registers.
void CWeightingFilter::Process(float* buffer, int frames)
{
    const float b10 = m_afB1[0], b11 = m_afB1[1], b12 = m_afB1[2], a10 = m_afNegA1[0], a11 = m_afNegA1[1];
    const float b20 = m_afB2[0], b21 = m_afB2[1], b22 = m_afB2[2], a20 = m_afNegA2[0], a21 = m_afNegA2[1];
    // One sample through both stages.
    const auto step = [=](Memory& m, float x) {
        // Stage 1 forms w from the input and its two memories, then y1 from w and the same
        // memories before they shift.
        const float w1 = x + a10 * m.w11 + a11 * m.w12;
        const float y1 = b10 * w1 + b11 * m.w11 + b12 * m.w12;
        m.w12 = m.w11;
        m.w11 = w1;
        const float w2 = y1 + a20 * m.w21 + a21 * m.w22;
        const float y = b20 * w2 + b21 * m.w21 + b22 * m.w22;
        m.w22 = m.w21;
        m.w21 = w2;
        return y;
    };
    const int stride = m_iChannels;
    int c = 0;
    // Channels go as pairs (0,1), (2,3) and so on. With five channels, channel 4 is left for the
    // single-channel loop below; with one channel, only that loop runs.
    for (; c + 1 < m_iChannels; c += 2) {
        Memory a = memoryOf(c);
        Memory b = memoryOf(c + 1);
        float* x = buffer + c;
        for (int f = 0; f < frames; ++f, x += stride) {
            const float left = step(a, x[0]);
            const float right = step(b, x[1]);
            x[0] = left;
            x[1] = right;
        }
        keep(c, a);
        keep(c + 1, b);
    }
    if (c < m_iChannels) {
        Memory a = memoryOf(c);
        float* x = buffer + c;
        for (int f = 0; f < frames; ++f, x += stride) {
            *x = step(a, *x);
        }
        keep(c, a);
    }
}

void CWeightingFilter::KWeighting(double fs, BiquadCoeffs& stage1, BiquadCoeffs& stage2)
{
    // Only exactly 48000.0 takes the table; any other rate, even 47999.9, is computed.
    if (fs == 48000.0) {
        stage1 = {1.5351249, -2.6916962, 1.1983929, -1.6906593, 0.73248076};
        stage2 = {1.0, -2.0, 1.0, -1.9900475, 0.99007225};
        return;
    }
    {
        // High shelf.
        const double K = std::tan(5284.0787256905105 / fs);
        const double Q = 0.7071752369554196;
        const double Vh = 1.584864701130855;
        const double Vb = 1.258720930232562;
        // a0 divides every coefficient, so the stored feedback assumes a leading 1.
        const double a0 = 1.0 + K / Q + K * K;
        stage1.b0 = (Vh + Vb * K / Q + K * K) / a0;
        stage1.b1 = 2.0 * (K * K - Vh) / a0;
        stage1.b2 = (Vh - Vb * K / Q + K * K) / a0;
        stage1.a1 = 2.0 * (K * K - 1.0) / a0;
        stage1.a2 = (1.0 - K / Q + K * K) / a0;
    }
    {
        // High pass; the numerator is not normalised.
        const double K = std::tan(119.80611847921479 / fs);
        const double Q = 0.5003270373238773;
        const double a0 = 1.0 + K / Q + K * K;
        // The numerator 1, -2, 1 sums to 0, so a constant input is removed.
        stage2.b0 = 1.0;
        stage2.b1 = -2.0;
        stage2.b2 = 1.0;
        stage2.a1 = 2.0 * (K * K - 1.0) / a0;
        stage2.a2 = (1.0 - K / Q + K * K) / a0;
    }
}

void CWeightingFilter::AWeighting(float fs, BiquadCoeffs& stage1, BiquadCoeffs& stage2)
{
    // A band pass at 2700 Hz (Q 0.25) with a gain of 1.1614486, then a
    // Butterworth high pass at 120 Hz.
    const rt::BiquadCoefficients band = rt::designBandPass(fs, 2700.0, {0.0, 0.25});
    // The gain is folded into b0, and the numerator is rebuilt as b0, 0, -b0 from the band pass's
    // b0 alone.
    const double b0 = 1.1614486 * band.b0;
    stage1 = {b0, 0.0, -b0, band.a1, band.a2};
    const rt::BiquadCoefficients high = rt::designHighPass(fs, 120.0, {0.0, std::numbers::sqrt2 / 2.0});
    stage2 = {high.b0, high.b1, high.b2, high.a1, high.a2};
}

} // namespace dspMetering
