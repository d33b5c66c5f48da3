/*
 * A VU meter. The constructor derives low-pass biquad coefficients from the sample rate and
 * allocates per-channel double memories. Each InternProcess call picks either the biquad or the
 * base one-pole smoothing by the attack parameter. Both paths leave their level in m_pdW1, so a
 * switch between them carries on from the last level.
 */
#include "dsp/metering/vu.h"

#include "dsp/base/dsp_allocator.h"
#include "dsp/base/dsp_result.h"

#include <algorithm>
#include <cmath>

namespace dspMetering {

namespace {
constexpr float kVuIntegrationMs = 300.f;

double* allocDoubles(int n)
{
    auto* p = static_cast<double*>(dspAllocator::malloc(static_cast<int>(sizeof(double)) * n, dspAlloc::kAlign16));
    if (p) {
        std::fill(p, p + n, 0.0);
    }
    return p;
}
} // namespace

CVU::CVU(int sampleRate, int channels, CMeteringIf::MeterTypes_t type)
    : CMetering(sampleRate, channels, type)
{
    // w is 2π × 2.1 Hz over the sample rate, about 0.000275 rad at 48000 Hz. The coefficients
    // follow the biquad low-pass form with alpha = sin(w) / (2 × 0.62), all divided by a0 = 1 +
    // alpha, which gives a DC gain of exactly 1.
    const double w = 13.194689 / static_cast<float>(sampleRate);
    const double alpha = std::sin(w) / 1.24;
    const double g = 1.0 / (1.0 + alpha);
    m_fB0 = static_cast<float>(0.5 * (1.0 - std::cos(w)) * g);
    m_fB1 = static_cast<float>((1.0 - std::cos(w)) * g);
    m_fB2 = m_fB0;
    m_dNegA1 = 2.0 * std::cos(w) * g;
    m_dNegA2 = -(1.0 - alpha) * g;
    if (channels > 0) {
        m_pdW1 = allocDoubles(channels);
        m_pdW2 = allocDoubles(channels);
    }
    // With no channels nothing is allocated, so the meter is marked as failed.
    if (!m_pdW1 || !m_pdW2) {
        setInitError();
    }
}

CVU::~CVU()
{
    dspAllocator::free(m_pdW1);
    dspAllocator::free(m_pdW2);
}

int CVU::Reset(bool keepState)
{
    CMetering::Reset(keepState);
    if (!keepState) {
        std::fill(m_pdW1, m_pdW1 + m_iChannels, 0.0);
        std::fill(m_pdW2, m_pdW2 + m_iChannels, 0.0);
    }
    return kDspOk;
}

int CVU::InternProcess(float* buffer, int frames)
{
    // This is an exact float comparison: only an attack of exactly 300 ms selects the biquad, and
    // 299.9 ms goes to the one-pole path.
    if (m_afParam[kParamAttack] == kVuIntegrationMs) {
        processVuFilter(buffer, frames);
    } else {
        processOnePole(buffer, frames);
    }
    return kDspOk;
}

void CVU::processVuFilter(float* buffer, int frames)
{
    for (int c = 0; c < m_iChannels; ++c) {
        double w1 = m_pdW1[c];
        double w2 = m_pdW2[c];
        float* x = buffer + c;
        for (int f = 0; f < frames; ++f, x += m_iChannels) {
            const double w = *x + m_dNegA1 * w1 + m_dNegA2 * w2;
            // The output is clamped at 0 when it is written back, while the memories keep the
            // unclamped w.
            const double y = m_fB0 * w + m_fB1 * w1 + m_fB2 * w2;
            w2 = w1;
            w1 = w;
            *x = static_cast<float>(std::max(y, 0.0));
        }
        m_pdW1[c] = w1;
        m_pdW2[c] = w2;
    }
}

// The one-pole form also leaves its output in the filter's w[n-1].
void CVU::processOnePole(float* buffer, int frames)
{
    CMetering::InternProcess(buffer, frames);
    for (int c = 0; c < m_iChannels; ++c) {
        m_pdW1[c] = m_pfState[c];
    }
}

} // namespace dspMetering
