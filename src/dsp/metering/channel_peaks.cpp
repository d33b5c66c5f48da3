/*
 * Storage and per-channel peak bookkeeping for the true-peak meters. Allocate builds the pointer
 * tables, the upsampled buffers and the peak arrays, and Release frees them and resets the counts.
 * BeginBlock readies the block peaks at the start of each call. AnalyseChunk rectifies part of a
 * channel's upsampled buffer in place and folds its maximum into the block peak, its position and
 * the running maximum. The header's ProcessInBlocks drives these steps in that order for each
 * call.
 */
#include "dsp/metering/channel_peaks.h"

#include "dsp/base/dsp_allocator.h"
#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"

#include <algorithm>

namespace dspMetering {

namespace {
template <typename T>
T* allocArray(int n)
{
    // The byte count is computed as an int. The block is 16-byte aligned and value-initialised, so
    // pointer tables start null and numbers start at 0.
    auto* p = static_cast<T*>(dspAllocator::malloc(static_cast<int>(sizeof(T)) * n, dspAlloc::kAlign16));
    if (p) {
        std::fill(p, p + n, T{});
    }
    return p;
}
} // namespace

int CheckTruePeakSetup(float inputRate, float outputRate, int channels, int blockSize)
{
    // The negated comparisons reject NaN rates as well as those not above 0.
    if (!(inputRate > 0.f) || !(outputRate > 0.f)) {
        return kDspErrSampleRate;
    }
    if (channels < 1) {
        return kDspErrChannels;
    }
    if (blockSize < 1) {
        return kDspErrInvalidArgument;
    }
    return kDspOk;
}

bool CChannelPeaks::Allocate(int channels, int length)
{
    Release();
    // m_iChannels is set before the buffers exist. If allocation fails part-way, Release walks
    // every channel slot, and slots not yet filled still hold the null that allocArray gave them.
    m_iChannels = channels;
    m_iLength = length;
    m_ppfUpsampled = allocArray<float*>(channels);
    m_ppfInView = allocArray<float*>(channels);
    m_ppfOutView = allocArray<float*>(channels);
    m_pfPeakLast = allocArray<float>(channels);
    m_pfMaxPeak = allocArray<float>(channels);
    m_piPeakPos = allocArray<int>(channels);
    if (!m_ppfUpsampled || !m_ppfInView || !m_ppfOutView || !m_pfPeakLast || !m_pfMaxPeak || !m_piPeakPos) {
        Release();
        return false;
    }
    for (int c = 0; c < channels; ++c) {
        m_ppfUpsampled[c] = dspfMalloc(length);
        if (!m_ppfUpsampled[c]) {
            Release();
            return false;
        }
        dspfSetZero(m_ppfUpsampled[c], length);
        m_piPeakPos[c] = -1;
    }
    return true;
}

void CChannelPeaks::Release()
{
    if (m_ppfUpsampled) {
        for (int c = 0; c < m_iChannels; ++c) {
            dspfFree(m_ppfUpsampled[c]);
        }
    }
    dspAllocator::free(m_ppfUpsampled);
    dspAllocator::free(m_ppfInView);
    dspAllocator::free(m_ppfOutView);
    dspAllocator::free(m_pfPeakLast);
    dspAllocator::free(m_pfMaxPeak);
    dspAllocator::free(m_piPeakPos);
    m_ppfUpsampled = m_ppfInView = m_ppfOutView = nullptr;
    m_pfPeakLast = m_pfMaxPeak = nullptr;
    m_piPeakPos = nullptr;
    m_iChannels = 0;
    m_iLength = 0;
    m_iChunkOffset = 0;
    m_iChunkLength = 0;
}

void CChannelPeaks::BeginBlock()
{
    for (int c = 0; c < m_iChannels; ++c) {
        // -1e37 lies below any rectified value, so the first non-empty chunk of a call always
        // replaces it, even an all-zero chunk with peak 0.
        m_pfPeakLast[c] = -1e37f;
        m_piPeakPos[c] = 0;
    }
}

void CChannelPeaks::AnalyseChunk(int c, int n, int offset)
{
    float* u = m_ppfUpsampled[c];
    // Rectifying in place leaves the buffer holding absolute values, which ProcessInBlocks then
    // shares out as per-frame peaks.
    dspfRealAbs_I(u, n);
    float peak = 0.f;
    int index = 0;
    dspfRealFindMax(u, &peak, &index, n);
    // The comparison is strict, so on a tie the earlier position is kept. offset + index turns a
    // chunk index into a call-wide upsampled index: offset 8192 and index 5 give 8197.
    if (peak > m_pfPeakLast[c]) {
        m_pfPeakLast[c] = peak;
        m_piPeakPos[c] = offset + index;
    }
    // Neither BeginBlock nor this method resets m_pfMaxPeak, so it accumulates across calls until
    // the next Allocate zeroes it.
    m_pfMaxPeak[c] = std::max(m_pfMaxPeak[c], peak);
}

} // namespace dspMetering
