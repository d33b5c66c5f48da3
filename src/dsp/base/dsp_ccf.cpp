/*
 * Cross-correlates two signals by zero-padding both into FFT-length buffers, transforming them,
 * multiplying one spectrum by the conjugate of the other and transforming back.
 * dspfCcfCreateInstance sizes the two buffers and the FFT once for a maximum length, so each
 * dspfCcf call reuses them in place and allocates nothing.
 */
#include "dsp/base/dsp_ccf.h"

#include "dsp/base/dsp_fft_fftw.h"
#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_vecops.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kMaxCcfLength = kDspMaxFFTLength / 2;

// Returns the smallest power of two that is at least 4 and at least 2 * maxLength. Example:
// maxLength 100 gives 256, since 128 < 200. That length holds all a + b - 1 lags without wrapping
// them onto each other.
int fftLengthFor(int maxLength)
{
    int m = 4;
    while (m < 2 * maxLength) {
        m *= 2;
    }
    return m;
}
} // namespace

CdspfCcf_If::CdspfCcf_If(int fftLength, int maxLength, int normalise)
    : m_iFFTLength(fftLength), m_iNormalise(normalise), m_iMaxLength(maxLength)
{
}

CdspfCcf_If::~CdspfCcf_If()
{
    dspvec::Free(m_pfBuffer1);
    dspvec::Free(m_pfBuffer2);
    if (m_pFFT) {
        dspfFFTDestroyInstance_Fftw(m_pFFT);
    }
}

int CdspfCcf_If::GetCcfLength(const int* lengths)
{
    return lengths[0] + lengths[1] - 1;
}

int CdspfCcf_If::dspfCcf(float* out, const float* x, const float* y, const int* lengths)
{
    const int a = lengths[0];
    const int b = lengths[1];
    if (a <= 0 || b <= 0 || a > m_iMaxLength || b > m_iMaxLength) {
        return kDspErrInvalidArgument;
    }
    const int m = m_iFFTLength;
    float* p1 = m_pfBuffer1;
    float* p2 = m_pfBuffer2;
    // The buffers are reused and transformed in place, so the tail beyond each input must be
    // zeroed again on every call.
    dspvec::SetZero(p1, m);
    dspvec::SetZero(p2, m);
    std::memcpy(p1, x, static_cast<size_t>(a) * sizeof(float));
    std::memcpy(p2, y, static_cast<size_t>(b) * sizeof(float));

    float sx = 0.0f;
    float sy = 0.0f;
    if (m_iNormalise) {
        // The standard deviations come from the caller's x and y, because the buffers are
        // overwritten by the transforms that follow.
        dspvec::RealCalcStd(x, &sx, a);
        dspvec::RealCalcStd(y, &sy, b);
    }
    m_pFFT->dspfFFT(p1, p1);
    m_pFFT->dspfFFT(p2, p2);
    // Conjugating y's spectrum yields correlation rather than convolution.
    dspvec::CompConj_I(p2, m);
    dspvec::CompMul_I(p1, p2, m / 2);
    // The 1/m factor and, when normalise is set, the divisor are folded into one scale applied
    // before the inverse transform.
    float scale = 1.0f / static_cast<float>(m);
    if (m_iNormalise) {
        scale *= 1.0f / (static_cast<float>(std::min(a, b)) * sx * sy);
    }
    dspvec::RealMulC_I(p1, scale, m);
    m_pFFT->dspfIFFT(p1, p1);

    // Position k holds lag k, negative lags at m + k. All non-zero lags of the
    // pair are written: -(b - 1) .. -1, then 0 .. a - 1.
    if (out) {
        // Example with b = 3: lags -2 and -1 are read from p1[m - 2] and p1[m - 1], then lags 0 ..
        // a - 1 follow.
        std::memcpy(out, p1 + m - (b - 1), static_cast<size_t>(b - 1) * sizeof(float));
        std::memcpy(out + (b - 1), p1, static_cast<size_t>(a) * sizeof(float));
    }
    return kDspOk;
}

int dspfCcfCreateInstance(CdspfCcf_If*& out, int maxLength, int normalise)
{
    out = nullptr;
    if (maxLength <= 0 || maxLength > kMaxCcfLength) {
        return kDspErrInvalidArgument;
    }
    const int m = fftLengthFor(maxLength);
    auto* ccf = new CdspfCcf_If(m, maxLength, normalise);
    // dspAllocated's new yields null instead of throwing when memory could not be had.
    if (!ccf) {
        return kDspErrMemory;
    }
    ccf->m_pfBuffer1 = dspvec::Malloc(m);
    ccf->m_pfBuffer2 = dspvec::Malloc(m);
    const int fftResult = dspfFFTCreateInstance_Fftw(ccf->m_pFFT, m, 1, CdspfFFT_If::kWindowRectangular);
    // On a partial failure, delete runs the destructor, which releases whichever buffers and FFT
    // were obtained.
    if (!ccf->m_pfBuffer1 || !ccf->m_pfBuffer2 || fftResult != kDspOk) {
        delete ccf;
        return kDspErrMemory;
    }
    out = ccf;
    return kDspOk;
}

int dspfCcfDestroyInstance(CdspfCcf_If*& p)
{
    if (!p) {
        return kDspErrInvalidArgument;
    }
    delete p;
    p = nullptr;
    return kDspOk;
}
