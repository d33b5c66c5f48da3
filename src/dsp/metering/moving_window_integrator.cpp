/*
 * Keeps, per channel, a ring of the last window-size values and a running double sum of them.
 * Process trims a block longer than the window down to its last window of frames and passes it to
 * ProcessPiece. ProcessPiece first subtracts from the sum and skips the oldest values that would
 * overflow the window, then writes the new values, squared for kMeanSquare, while adding them to
 * the sum. m_iSamplesInWindow therefore never exceeds the window size. GetIntegrationResult
 * divides the sum by it for the mean methods.
 */
#include "dsp/metering/moving_window_integrator.h"

#include "dsp/base/dsp_allocator.h"
#include "dsp/base/dsp_result.h"
#include "dsp/metering/loudness_conversion.h"

#include <algorithm>

namespace dspMetering {

namespace {

// Sum of count contiguous values, with four partial sums so that the
// additions overlap.
double blockSum(const double* data, int count)
{
    // Four independent accumulators allow the additions to overlap. The order of summation, and so
    // the rounding, differs from a plain loop.
    double s[4] = {0.0, 0.0, 0.0, 0.0};
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        for (int k = 0; k < 4; ++k) {
            s[k] += data[i + k];
        }
    }
    for (; i < count; ++i) {
        s[0] += data[i];
    }
    return (s[0] + s[1]) + (s[2] + s[3]);
}

// Sum of values[from .. from + count) of a ring of mask + 1 values.
double ringSum(const double* data, int mask, int from, int count)
{
    // Splits the range at the end of the ring. For example, with mask 7 (8 values), from 6 and
    // count 5, first is 2: data[6..7] is summed, then data[0..2].
    const int first = std::min(count, mask + 1 - from);
    return blockSum(data + from, first) + blockSum(data, count - first);
}

// Copies `count` values of one channel of interleaved frames to dst
// (squared when asked) and returns their sum.
template <bool Square>
double putBlock(double* dst, const float* x, int stride, int count)
{
    double s[4] = {0.0, 0.0, 0.0, 0.0};
    int f = 0;
    for (; f + 4 <= count; f += 4) {
        for (int k = 0; k < 4; ++k) {
            // Channel samples are stride floats apart in the interleaved input, so x must already
            // point at the channel's first sample.
            double v = static_cast<double>(x[(f + k) * stride]);
            if constexpr (Square) {
                v *= v;
            }
            dst[f + k] = v;
            s[k] += v;
        }
    }
    for (; f < count; ++f) {
        double v = static_cast<double>(x[f * stride]);
        if constexpr (Square) {
            v *= v;
        }
        dst[f] = v;
        s[0] += v;
    }
    return (s[0] + s[1]) + (s[2] + s[3]);
}

// Writes `frames` values of channel c of interleaved frames into a ring of
// mask + 1 values from `to` and returns their sum.
template <bool Square>
double putChannel(double* data, int mask, int to, const float* x, int stride, int frames)
{
    // The write uses the same split as ringSum: the part up to the ring's end goes at `to`, and
    // the rest wraps to index 0 with the source advanced by that many frames.
    const int first = std::min(frames, mask + 1 - to);
    return putBlock<Square>(data + to, x, stride, first)
        + putBlock<Square>(data, x + static_cast<std::ptrdiff_t>(first) * stride, stride, frames - first);
}

} // namespace

CMovingWindowIntegrator::CMovingWindowIntegrator(IntegrationMethod_t method, int windowSize, int channels)
    : m_eMethod(method)
    , m_iWindowSize(windowSize)
    , m_iChannels(channels)
{
    // Channels are set to 0 so that the destructor's loop touches no ring.
    if (windowSize <= 0 || channels <= 0) {
        m_iInitError = kDspErrInvalidArgument;
        m_iChannels = 0;
        return;
    }
    const int pointerBytes = static_cast<int>(sizeof(CRingBuffer<double>*)) * channels;
    const int sumBytes = static_cast<int>(sizeof(double)) * channels;
    m_ppRings = static_cast<CRingBuffer<double>**>(dspAllocator::malloc(pointerBytes, dspAlloc::kAlign16));
    m_pdSums = static_cast<double*>(dspAllocator::malloc(sumBytes, dspAlloc::kAlign16));
    if (!m_ppRings || !m_pdSums) {
        m_iInitError = kDspErrMemory;
        return;
    }
    // The rings are nulled before any creation, so after a failure partway through, the destructor
    // skips the slots that were never created.
    std::fill(m_ppRings, m_ppRings + channels, nullptr);
    std::fill(m_pdSums, m_pdSums + channels, 0.0);
    for (int c = 0; c < channels; ++c) {
        const int result = CRingBuffer<double>::CreateInstance(m_ppRings[c], static_cast<unsigned int>(windowSize));
        if (result != kDspOk) {
            m_iInitError = result;
            return;
        }
    }
}

CMovingWindowIntegrator::~CMovingWindowIntegrator()
{
    if (m_ppRings) {
        for (int c = 0; c < m_iChannels; ++c) {
            if (m_ppRings[c]) {
                CRingBuffer<double>::DestroyInstance(m_ppRings[c]);
            }
        }
    }
    dspAllocator::free(m_ppRings);
    dspAllocator::free(m_pdSums);
}

void CMovingWindowIntegrator::ResetInstance()
{
    // Without this guard the loop would dereference rings that may not exist.
    if (m_iInitError != kDspOk) {
        return;
    }
    m_iSamplesInWindow = 0;
    for (int c = 0; c < m_iChannels; ++c) {
        m_pdSums[c] = 0.0;
        m_ppRings[c]->Reset();
    }
}

void CMovingWindowIntegrator::Process(const float* interleaved, int frames)
{
    if (m_iInitError != kDspOk || !interleaved || frames <= 0) {
        return;
    }
    // For example, with a window of 100 and 250 frames, the first 150 frames are skipped and only
    // the last 100 are written.
    if (frames > m_iWindowSize) {
        // Only the last window of values can stay in the window.
        interleaved += static_cast<std::ptrdiff_t>(frames - m_iWindowSize) * m_iChannels;
        frames = m_iWindowSize;
    }
    ProcessPiece(interleaved, frames);
}

void CMovingWindowIntegrator::ProcessPiece(const float* interleaved, int frames)
{
    // Values that must leave the window to make room. For example, with a window of 100, 80 values
    // held and 30 arriving, 10 leave and the window ends at 100.
    const int excess = std::max(0, frames + m_iSamplesInWindow - m_iWindowSize);
    for (int c = 0; c < m_iChannels; ++c) {
        CRingBuffer<double>& ring = *m_ppRings[c];
        double sum = m_pdSums[c];
        if (excess > 0) {
            // The leaving values are subtracted before the read index passes them, while they are
            // still in the ring.
            sum -= ringSum(ring.m_pData, ring.m_iMask, ring.m_iReadIdx, excess);
            ring.m_iReadIdx = (ring.m_iReadIdx + excess) & ring.m_iMask;
        }
        // Squares are never negative, so a negative sum can only come from rounding in the
        // subtractions. It is clamped to 0.
        if (m_eMethod == kMeanSquare && sum < 0.0) {
            sum = 0.0;
        }
        const double added = m_eMethod == kMeanSquare
            ? putChannel<true>(ring.m_pData, ring.m_iMask, ring.m_iWriteIdx, interleaved + c, m_iChannels, frames)
            : putChannel<false>(ring.m_pData, ring.m_iMask, ring.m_iWriteIdx, interleaved + c, m_iChannels, frames);
        // Records where this block's first value was written.
        ring.m_iPrevIdx = ring.m_iWriteIdx;
        ring.m_iWriteIdx = (ring.m_iWriteIdx + frames) & ring.m_iMask;
        m_pdSums[c] = sum + added;
    }
    m_iSamplesInWindow = frames + m_iSamplesInWindow - excess;
}

float CMovingWindowIntegrator::GetIntegrationResult(int channel) const
{
    if (m_iSamplesInWindow == 0 || channel < 0 || channel >= m_iChannels) {
        return 0.f;
    }
    double result = m_pdSums[channel];
    // kSum returns the raw sum without dividing.
    if (m_eMethod == kMean || m_eMethod == kMeanSquare) {
        result /= static_cast<double>(m_iSamplesInWindow);
    }
    // Tiny results are returned as 0, and so are negative ones, which can only arise for kMean and
    // kSum.
    if (result < static_cast<double>(kfMinNormalEnergy)) {
        return 0.f;
    }
    return static_cast<float>(result);
}

} // namespace dspMetering
