/*
 * Keeps, per channel, a shift-register history of the last m_iLength vectors and a running mean of
 * every vector seen. Init must run before Update or the getters, since it allocates the three
 * buffers and builds the window weights, normalised to sum 1. Update shifts each channel's history
 * left by one and appends the new value, so GetWindowed's dot product pairs the newest value with
 * the last weight.
 */
#include "dsp/key/moving_average.h"

#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"

namespace dspKeyScan {

CMovingAverage::CMovingAverage(int length, int channels, CMovingAverage::WindowShapes_t shape)
    : m_iLength(length), m_iChannels(channels), m_eShape(shape)
{
    dspVecLibDispatcher(-1);
}

CMovingAverage::~CMovingAverage()
{
    dspfFree(m_pfWeights);
    dspfFree(m_pfMean);
    dspfFree(m_pfHistory);
}

int CMovingAverage::Init()
{
    if (m_iLength < 1 || m_iChannels < 1) {
        return kDspErrInvalidArgument;
    }
    m_pfWeights = dspfMalloc(m_iLength);
    m_pfMean = dspfMalloc(m_iChannels);
    m_pfHistory = dspfMalloc(m_iLength * m_iChannels);
    // On a partial failure the buffers already taken stay held until the destructor frees them.
    if (!m_pfWeights || !m_pfMean || !m_pfHistory) {
        return kDspErrMemory;
    }
    fillWeights();
    Reset();
    return kDspOk;
}

void CMovingAverage::fillWeights()
{
    const int half = m_iLength / 2;
    float sum = 0.f;
    for (int k = 0; k < m_iLength; ++k) {
        float w = 1.f;
        if (m_eShape == kWindowTriangular) {
            // Example, length 4 (half 2): k = 0, 1, 2, 3 give 0, 2, 2, 0, sum 4, normalised to 0,
            // 0.5, 0.5, 0.
            w = static_cast<float>(2 * (k < half ? k : m_iLength - 1 - k));
        }
        m_pfWeights[k] = w;
        sum += w;
    }
    // A triangular window of length 1 or 2 gives all-zero weights (sum 0), so normalising is
    // skipped and the windowed output is 0.
    if (sum > 0.f) {
        dspfRealMulC_I(m_pfWeights, 1.f / sum, m_iLength);
    }
}

void CMovingAverage::Reset()
{
    dspfSetZero(m_pfMean, m_iChannels);
    dspfSetZero(m_pfHistory, m_iLength * m_iChannels);
    m_iFrames = 0;
}

void CMovingAverage::Update(const float* v)
{
    const float seen = static_cast<float>(m_iFrames);
    for (int i = 0; i < m_iChannels; ++i) {
        float* h = m_pfHistory + i * m_iLength;
        for (int k = 1; k < m_iLength; ++k) {
            h[k - 1] = h[k];
        }
        h[m_iLength - 1] = v[i];
        // Incremental mean: with 2 vectors seen and mean 3, a new value 6 gives (2 x 3 + 6) / 3 =
        // 4.
        m_pfMean[i] = (seen * m_pfMean[i] + v[i]) / (seen + 1.f);
    }
    ++m_iFrames;
}

void CMovingAverage::GetWindowed(float* out) const
{
    for (int i = 0; i < m_iChannels; ++i) {
        dspfRealDotProduct(m_pfHistory + i * m_iLength, m_pfWeights, &out[i], m_iLength);
    }
}

void CMovingAverage::GetMean(float* out) const
{
    for (int i = 0; i < m_iChannels; ++i) {
        out[i] = m_pfMean[i];
    }
}

} // namespace dspKeyScan
