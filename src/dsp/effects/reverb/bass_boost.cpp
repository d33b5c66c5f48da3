/*
 * Derives the low shelf's biquad coefficients from corner, gain and rate with a tan-prewarped
 * bilinear transform. A cut swaps the boost's numerator and denominator, so equal boost and cut
 * invert each other.
 */
#include "dsp/effects/reverb/bass_boost.h"

#include <cmath>

namespace fxreverb {

void CBassBoost::CalcCoeff()
{
    // This is 10^(|G| / 20) written as an exponential. The default 3 dB gives about 1.413.
    const float v = std::exp(std::fabs(m_fGain) / 20.f * 2.3025851f);
    const float k = static_cast<float>(std::tan(static_cast<double>(m_fCorner / m_fSampleRate * 3.1415927f)));
    const float r = 1.4142135f;
    const float s = std::sqrt(2.f * v);
    const float kk = k * k;
    if (m_fGain > 0.f) {
        const float n = 1.f / (1.f + r * k + kk);
        m_fB0 = (1.f + s * k + v * kk) * n;
        m_fB1 = 2.f * (v * kk - 1.f) * n;
        m_fB2 = (1.f - s * k + v * kk) * n;
        m_fA1 = -2.f * (kk - 1.f) * n;
        m_fA2 = -(1.f - r * k + kk) * n;
    } else {
        // At 0 dB, v = 1 and s = r, so b0 = 1 and the b and a terms cancel, which gives the
        // identity.
        const float n = 1.f / (1.f + s * k + v * kk);
        m_fB0 = (1.f + r * k + kk) * n;
        m_fB1 = 2.f * (kk - 1.f) * n;
        m_fB2 = (1.f - r * k + kk) * n;
        m_fA1 = -2.f * (v * kk - 1.f) * n;
        m_fA2 = -(1.f - s * k + v * kk) * n;
    }
    m_iCoeffsDue = 0;
}

} // namespace fxreverb
