/*
 * Holds what every real FFT object shares: the lengths derived from the block length and
 * zero-padding factor, and an analysis window of block length that the derived transform
 * multiplies into the block before transforming. The constructor allocates the window and fills it
 * through CalculateWindow. A failed allocation sets m_iError and leaves the window null, and the
 * window methods then do nothing.
 */
#include "dsp/base/dsp_fft.h"

#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_vecops.h"

#include <cmath>
#include <cstring>

namespace {
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

// Builds a linear ramp from 0 towards 1 and mirrors it about the centre. For length 8, half is
// 3.5, so the first half is 0, 0.286, 0.571 and 0.857, and the second half repeats it in reverse.
void fillTriangular(float* w, int length)
{
    const float half = static_cast<float>(length - 1) / 2.0f;
    for (int i = 0; i < length / 2; ++i) {
        const float v = static_cast<float>(i) / half;
        w[i] = v;
        w[length - 1 - i] = v;
    }
}
} // namespace

// The lengths are fixed here. For example, block 1024 with factor 2 gives N = 2048, log2 of 11 and
// half of 1024.
CdspfFFT_If::CdspfFFT_If(int blockLength, int zeroPadFactor, int windowType)
    : m_iFFTLength(blockLength * zeroPadFactor),
      m_iBlockLength(blockLength),
      m_iLog2Length(Log2(blockLength * zeroPadFactor)),
      m_iHalfLength(blockLength * zeroPadFactor / 2),
      m_iWindowType(windowType)
{
    m_pfWindow = dspvec::Malloc(blockLength);
    if (!m_pfWindow) {
        m_iError |= kDspErrMemory;
        return;
    }
    CalculateWindow(windowType);
}

CdspfFFT_If::~CdspfFFT_If()
{
    dspvec::Free(m_pfWindow);
}

// Returns the length even when dst is null, so a caller can ask for the size before copying.
int CdspfFFT_If::dspfGetWindow(float* dst) const
{
    if (dst && m_pfWindow) {
        std::memcpy(dst, m_pfWindow, static_cast<size_t>(m_iBlockLength) * sizeof(float));
    }
    return m_iBlockLength;
}

void CdspfFFT_If::dspfSetWindow(const float* src)
{
    if (!m_pfWindow) {
        return;
    }
    if (src) {
        std::memcpy(m_pfWindow, src, static_cast<size_t>(m_iBlockLength) * sizeof(float));
    } else {
        dspvec::SetZero(m_pfWindow, m_iBlockLength);
    }
}

void CdspfFFT_If::CalculateWindow(int type)
{
    // Type 7 (custom) is accepted and zeroes the window, so the owner must then set it through
    // dspfSetWindow.
    if (!m_pfWindow || type < 0 || type > kWindowCustom) {
        return;
    }
    float* w = m_pfWindow;
    const int length = m_iBlockLength;
    const float lengthPlusOne = static_cast<float>(length + 1);
    const float lengthMinusOne = static_cast<float>(length - 1);
    switch (type) {
    case kWindowRectangular:
        for (int i = 0; i < length; ++i) {
            w[i] = 1.0f;
        }
        break;
    // Sine and Hann divide by L + 1 and start at i + 1, so neither end is zero. For L = 3, Hann
    // gives 0.5, 1, 0.5.
    case kWindowSine:
        for (int i = 0; i < length; ++i) {
            w[i] = std::sin(static_cast<float>(i + 1) * kPi / lengthPlusOne);
        }
        break;
    case kWindowHann:
        for (int i = 0; i < length; ++i) {
            w[i] = 0.5f * (1.0f - std::cos(static_cast<float>(i + 1) * kTwoPi / lengthPlusOne));
        }
        break;
    // Hamming and Blackman divide by L - 1, so both ends take the same value: 0.08 for Hamming and
    // 0 for Blackman.
    case kWindowHamming:
        for (int i = 0; i < length; ++i) {
            w[i] = 0.54f - 0.46f * std::cos(static_cast<float>(i) * kTwoPi / lengthMinusOne);
        }
        break;
    case kWindowBlackman:
        for (int i = 0; i < length; ++i) {
            const float x = static_cast<float>(i) * kTwoPi / lengthMinusOne;
            w[i] = 0.42f - 0.5f * std::cos(x) + 0.08f * std::cos(2.0f * x);
        }
        break;
    case kWindowTriangular:
        fillTriangular(w, length);
        break;
    case kWindowTriangularSquared:
        fillTriangular(w, length);
        for (int i = 0; i < length; ++i) {
            w[i] *= w[i];
        }
        break;
    case kWindowCustom:
        dspvec::SetZero(w, length);
        break;
    }
}

// Counts the significant bits and subtracts one only for an exact power of two. For example, 8 has
// 4 bits and gives 3, and 6 has 3 bits and also gives 3.
int CdspfFFT_If::Log2(int n)
{
    if (n <= 1) {
        return 0;
    }
    const unsigned int u = static_cast<unsigned int>(n);
    int bits = 0;
    for (unsigned int v = u; v != 0; v >>= 1) {
        ++bits;
    }
    return (u & (u - 1)) == 0 ? bits - 1 : bits;
}
