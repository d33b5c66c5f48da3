/*
 * Converts sample rates by four-point interpolation. Init gives every channel one block with
 * kHistory floats in front of it. ProcessData copies the input behind any carried frames, and
 * convert steps a double position through them. The frames the next output needs are then moved in
 * front of the block, and the position is shifted by the same whole number, so its fraction and mu
 * carry over between calls.
 */
#include "dsp/resample/fast_resample.h"

#include "dsp/base/dsp_allocator.h"
#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

CFastResample::CFastResample(int channels, int blockSize, CFastResample::InterpolationType_t type)
    : m_iChannels(channels)
    , m_iBlockSize(blockSize)
    , m_bHermite(type == kInterpolationHermite)
{
    dspVecLibDispatcher(-1);
}

CFastResample::~CFastResample()
{
    DeInit();
}

int CFastResample::Init(int blockSize)
{
    m_iBlockSize = blockSize;
    return Init();
}

int CFastResample::Init()
{
    DeInit();
    if (m_iChannels < 1 || m_iBlockSize < 1) {
        return kDspErrInvalidArgument;
    }
    const int bytes = static_cast<int>(sizeof(float*)) * m_iChannels;
    m_ppfBuffer = static_cast<float**>(dspAllocator::malloc(bytes, dspAlloc::kAlign4));
    if (!m_ppfBuffer) {
        return kDspErrMemory;
    }
    // Every pointer is nulled first, so DeInit after a failed allocation frees only the blocks
    // that exist.
    for (int c = 0; c < m_iChannels; ++c) {
        m_ppfBuffer[c] = nullptr;
    }
    for (int c = 0; c < m_iChannels; ++c) {
        float* block = dspfMalloc(m_iBlockSize + kHistory);
        if (!block) {
            DeInit();
            return kDspErrMemory;
        }
        dspfSetZero(block, m_iBlockSize + kHistory);
        m_ppfBuffer[c] = block + kHistory;
    }
    Reset();
    return kDspOk;
}

void CFastResample::DeInit()
{
    if (!m_ppfBuffer) {
        return;
    }
    for (int c = 0; c < m_iChannels; ++c) {
        if (m_ppfBuffer[c]) {
            float* block = m_ppfBuffer[c] - kHistory;
            dspfFree(block);
        }
    }
    dspAllocator::free(m_ppfBuffer);
    m_ppfBuffer = nullptr;
}

void CFastResample::Reset()
{
    std::fill(std::begin(m_afBasis), std::end(m_afBasis), 0.f);
    m_fMu = m_fMu2 = m_fMu3 = 0.f;
    m_iIndex = 0;
    m_dPosition = 0.0;
    m_iCarriedFrames = 0;
    if (m_ppfBuffer) {
        for (int c = 0; c < m_iChannels; ++c) {
            // Positions -4 to 0 are zeroed: the history and the first block slot.
            dspfSetZero(m_ppfBuffer[c] - kHistory, kHistory + 1);
        }
    }
}

int CFastResample::GetFramesNeeded(int outFrames, float step) const
{
    // For 100 outputs at step 0.25 this is (int)(25 + 1) = 26 frames, minus those already carried.
    return static_cast<int>(static_cast<float>(outFrames) * step + 1.f) - m_iCarriedFrames;
}

int CFastResample::ProcessData(float** in, int frames, float** out, float step)
{
    return ProcessData(in, frames, out, INT_MAX, step);
}

int CFastResample::ProcessData(float** in, int frames, float** out, int maxOut, float step)
{
    // An invalid step returns 0 and leaves the buffers and the position untouched.
    if (!m_ppfBuffer || !(step > 0.f) || !std::isfinite(step)) {
        return 0;
    }
    // The input goes behind the frames an earlier limited call left unread;
    // whatever would not fit into the block is not read.
    frames = std::clamp(frames, 0, m_iBlockSize - m_iCarriedFrames);
    const int total = m_iCarriedFrames + frames;
    for (int c = 0; c < m_iChannels; ++c) {
        if (frames > 0) {
            std::memcpy(m_ppfBuffer[c] + m_iCarriedFrames, in[c], sizeof(float) * static_cast<size_t>(frames));
        }
    }
    const int produced = convert(out, total, maxOut, step);
    if (m_iIndex >= total) {
        // Everything was read: the last three frames are the history of the next call.
        m_dPosition -= total;
        // Frames total-3 to total-1 move to -3..-1. At the next call's index 0, interpolate reads
        // them as y0..y2, with the first new frame as y3, which gives the two-frame lag.
        keepHistory(total - 3, 3);
        m_iCarriedFrames = 0;
    } else {
        // Stopped by maxOut: the unread frames and the three before them stay.
        m_iCarriedFrames = total - m_iIndex;
        m_dPosition -= m_iIndex;
        // For example, with total 100 and index 90, 10 frames are carried, frames 87 to 99 move to
        // -3..9, and the next call appends at 10.
        keepHistory(m_iIndex - 3, m_iCarriedFrames + 3);
    }
    m_iIndex = static_cast<int>(m_dPosition);
    return produced;
}

int CFastResample::convert(float** out, int available, int maxOut, float step)
{
    int produced = 0;
    // An output is made only while its newest sample p[0] lies within the available frames.
    while (m_iIndex < available && produced < maxOut) {
        if (m_bHermite) {
            computeBasis();
        }
        for (int c = 0; c < m_iChannels; ++c) {
            out[c][produced] = interpolate(m_ppfBuffer[c] + m_iIndex);
        }
        ++produced;
        m_dPosition += step;
        m_iIndex = static_cast<int>(m_dPosition);
        // mu is the fraction of the position; for example, 2.75 gives index 2 and mu 0.75.
        m_fMu = static_cast<float>(m_dPosition - m_iIndex);
        m_fMu2 = m_fMu * m_fMu;
        m_fMu3 = m_fMu2 * m_fMu;
    }
    return produced;
}

void CFastResample::computeBasis()
{
    m_afBasis[0] = 2.f * m_fMu3 - 3.f * m_fMu2 + 1.f; // h00
    m_afBasis[1] = m_fMu3 - 2.f * m_fMu2 + m_fMu;     // h10
    m_afBasis[2] = m_fMu3 - m_fMu2;                   // h11
    m_afBasis[3] = -2.f * m_fMu3 + 3.f * m_fMu2;      // h01
}

// p points at the newest of the four samples y0 .. y3 (p[-3] .. p[0]); the
// result interpolates between y1 and y2 at the fraction mu.
float CFastResample::interpolate(const float* p) const
{
    const float y0 = p[-3];
    const float y1 = p[-2];
    const float y2 = p[-1];
    const float y3 = p[0];
    if (m_bHermite) {
        // The tangents are half of y2 - y0 and half of y3 - y1. At mu 0 the basis is 1, 0, 0, 0
        // and the result is y1; at mu 1 the result is y2.
        const float m0 = ((y1 - y0) + (y2 - y1)) * 0.5f;
        const float m1 = ((y2 - y1) + (y3 - y2)) * 0.5f;
        return m_afBasis[3] * y2 + (m_afBasis[0] * y1 + m0 * m_afBasis[1] + m1 * m_afBasis[2]);
    }
    // At mu 0 this gives a3 = y1; at mu 1 it gives a0 + a1 + a2 + a3 = y2.
    const float a0 = y3 - y2 - y0 + y1;
    const float a1 = y0 - y1 - a0;
    const float a2 = y2 - y0;
    const float a3 = y1;
    return a2 * m_fMu + (a0 * m_fMu * m_fMu2 + a1 * m_fMu2) + a3;
}

// Moves `count` frames starting at block position `from` to position -3.
void CFastResample::keepHistory(int from, int count)
{
    for (int c = 0; c < m_iChannels; ++c) {
        std::memmove(m_ppfBuffer[c] - 3, m_ppfBuffer[c] + from, sizeof(float) * static_cast<size_t>(count));
    }
}
