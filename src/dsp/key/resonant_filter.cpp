/*
 * Designs and runs the two-pole resonator. Design turns a centre frequency, a bandwidth and a rate
 * into coefficients; SetParameters stores them; Process runs the recursion over a block, carrying
 * the last two outputs between calls.
 */
#include "dsp/key/resonant_filter.h"

#include <cmath>

namespace dsp {

CResonantFilter::Coefficients CResonantFilter::Design(double frequency, double bandwidth, double sampleRate)
{
    // A bandwidth of 0 gives rho = 1, a pole on the unit circle; a wider bandwidth pulls the pole
    // inward.
    const double rho = std::exp(-M_PI * bandwidth / sampleRate);
    const double theta = 2.0 * M_PI * frequency / sampleRate;
    const double a = std::sin(theta) * (rho * rho - 1.0);
    const double b = (1.0 - rho) * (1.0 - rho) * std::cos(theta);
    Coefficients c;
    c.rho = static_cast<float>(rho);
    c.g = static_cast<float>(std::sqrt(a * a + b * b));
    c.c1 = static_cast<float>(2.0 * rho * std::cos(theta));
    c.c2 = static_cast<float>(rho * rho);
    return c;
}

void CResonantFilter::SetParameters(double frequency, double bandwidth, double sampleRate)
{
    const Coefficients c = Design(frequency, bandwidth, sampleRate);
    m_rho = c.rho;
    m_g = c.g;
    m_c1 = c.c1;
    m_c2 = c.c2;
}

void CResonantFilter::Process(const float* in, float* out, int n)
{
    // The loop works on local copies of the two previous outputs, which are written back
    // afterwards. Because each in[i] is read before out[i] is written, out may alias in.
    float y1 = m_y1;
    float y2 = m_y2;
    for (int i = 0; i < n; ++i) {
        const float y = m_g * in[i] + m_c1 * y1 - m_c2 * y2;
        y2 = y1;
        y1 = y;
        out[i] = y;
    }
    m_y1 = y1;
    m_y2 = y2;
}

} // namespace dsp
