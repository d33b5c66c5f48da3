#include "dsp/metering/weighting_filter.h"

#include "dsp/base/dsp_veclib.h"

#include <cmath>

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
    {
        // Band pass at 2 pi x 2700 Hz.
        const float w = 16964.6015625f / fs;
        const float A = 2.f * std::sin(w);
        const float g = 1.f / (1.f + A);
        const float b0 = 1.1614486f * A * g;
        stage1 = {b0, 0.0, -b0, -2.f * std::cos(w) * g, (1.f - A) * g};
    }
    {
        // High pass at 2 pi x 120 Hz.
        const float w = 753.98224f / fs;
        const float alpha = std::sin(w) / 1.4142135f;
        const float g = 1.f / (1.f + alpha);
        const float cw = std::cos(w);
        const float b0 = 0.5f * (1.f + cw) * g;
        stage2 = {b0, -(1.f + cw) * g, b0, -2.f * cw * g, (1.f - alpha) * g};
    }
}

} // namespace dspMetering
