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
    m_afNegA1[0] = static_cast<float>(-stage1.a1);
    m_afNegA1[1] = static_cast<float>(-stage1.a2);
    m_afB2[0] = static_cast<float>(stage2.b0);
    m_afB2[1] = static_cast<float>(stage2.b1);
    m_afB2[2] = static_cast<float>(stage2.b2);
    m_afNegA2[0] = static_cast<float>(-stage2.a1);
    m_afNegA2[1] = static_cast<float>(-stage2.a2);
}

void CWeightingFilter::Process(float* buffer, int frames)
{
    for (int c = 0; c < m_iChannels; ++c) {
        float w11 = m_apfState[0][c];
        float w12 = m_apfState[1][c];
        float w21 = m_apfState[2][c];
        float w22 = m_apfState[3][c];
        float* x = buffer + c;
        for (int f = 0; f < frames; ++f, x += m_iChannels) {
            const float w1 = *x + m_afNegA1[0] * w11 + m_afNegA1[1] * w12;
            const float y1 = m_afB1[0] * w1 + m_afB1[1] * w11 + m_afB1[2] * w12;
            w12 = w11;
            w11 = w1;
            const float w2 = y1 + m_afNegA2[0] * w21 + m_afNegA2[1] * w22;
            *x = m_afB2[0] * w2 + m_afB2[1] * w21 + m_afB2[2] * w22;
            w22 = w21;
            w21 = w2;
        }
        m_apfState[0][c] = w11;
        m_apfState[1][c] = w12;
        m_apfState[2][c] = w21;
        m_apfState[3][c] = w22;
    }
}

void CWeightingFilter::KWeighting(double fs, BiquadCoeffs& stage1, BiquadCoeffs& stage2)
{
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
    const double b0 = 1.1614486 * band.b0;
    stage1 = {b0, 0.0, -b0, band.a1, band.a2};
    const rt::BiquadCoefficients high = rt::designHighPass(fs, 120.0, {0.0, std::numbers::sqrt2 / 2.0});
    stage2 = {high.b0, high.b1, high.b2, high.a1, high.a2};
}

} // namespace dspMetering
