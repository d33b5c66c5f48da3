/*
 * Accumulates per-channel sums of squared K-weighted samples and a frame count;
 * GetCurrentEnergySum turns them into the channel-weighted mean square. Configure tears down,
 * configures the base and then allocates the sums. ProcessNextBlock weights every piece through
 * the base but adds it only while measuring.
 */
#include "dsp/metering/simple_loudness_meter.h"

#include "dsp/base/dsp_allocator.h"
#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"
#include "dsp/metering/loudness_conversion.h"
#include "dsp/metering/metering_if.h"

#include <algorithm>

namespace dspMetering {

CSimpleLoudnessMeter::~CSimpleLoudnessMeter()
{
    freeSums();
}

void CSimpleLoudnessMeter::freeSums()
{
    dspAllocator::free(m_pdSums);
    m_pdSums = nullptr;
    m_ullFrames = 0;
}

void CSimpleLoudnessMeter::TearDown()
{
    freeSums();
    CAbstractLoudnessMeter::TearDown();
}

int CSimpleLoudnessMeter::Configure(int sampleRate, int channels, int blockSize)
{
    // Releasing first means a Configure that fails leaves nothing of the previous setup behind.
    TearDown();
    m_bIsMeasuring = false;
    const int result = CAbstractLoudnessMeter::Configure(sampleRate, channels, blockSize);
    if (result != kDspOk) {
        return result;
    }
    m_pdSums = static_cast<double*>(
        dspAllocator::malloc(static_cast<int>(sizeof(double)) * channels, dspAlloc::kAlign16));
    if (!m_pdSums) {
        // Also releases the base setup, so the meter is not left half configured.
        TearDown();
        return kDspErrMemory;
    }
    m_pFilterMeter->Reset(true);
    std::fill(m_pdSums, m_pdSums + channels, 0.0);
    m_ullFrames = 0;
    return kDspOk;
}

void CSimpleLoudnessMeter::ResetInstance()
{
    CAbstractLoudnessMeter::ResetInstance();
    if (m_pdSums) {
        std::fill(m_pdSums, m_pdSums + m_iChannels, 0.0);
    }
    m_ullFrames = 0;
}

int CSimpleLoudnessMeter::ProcessNextBlock(const float* const* channels, int frames)
{
    if (frames < 0 || !ValidChannels(channels)) {
        return kDspErrInvalidArgument;
    }
    if (!IsConfigured()) {
        return kDspErrNotApplicable;
    }
    const int n = m_iChannels;
    for (int done = 0; done < frames;) {
        const int piece = std::min(m_iBlockSize, frames - done);
        float* y = WeightBlock(channels, done, piece);
        done += piece;
        if (!m_bIsMeasuring) {
            // Pieces that are not measured still pass through the filter, so its state stays
            // continuous when measuring starts.
            continue;
        }
        dspfRealMul_I(y, y, piece * n);
        for (int c = 0; c < n; ++c) {
            // Each piece is summed in double before it joins the running total, which limits float
            // rounding over long measurements.
            double sum = 0.0;
            for (int f = 0; f < piece; ++f) {
                sum += static_cast<double>(y[f * n + c]);
            }
            m_pdSums[c] += sum;
        }
        m_ullFrames += static_cast<uint64_t>(piece);
    }
    return kDspOk;
}

float CSimpleLoudnessMeter::GetCurrentEnergySum() const
{
    if (m_ullFrames == 0 || m_iChannels <= 0 || !m_pdSums || !m_pfWeights) {
        return 0.f;
    }
    const double frames = static_cast<double>(m_ullFrames);
    double total = 0.0;
    for (int c = 0; c < m_iChannels; ++c) {
        // Weights 1 and 1 with mean squares 0.01 and 0.02 give a total of 0.03.
        total += static_cast<double>(m_pfWeights[c]) * m_pdSums[c] / frames;
    }
    if (total < static_cast<double>(kfMinNormalEnergy)) {
        return 0.f;
    }
    return static_cast<float>(total);
}

} // namespace dspMetering
