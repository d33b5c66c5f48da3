/*
 * Implements the real FFT on single-precision FFTW. Construction allocates an aligned real array
 * of N floats and a complex array of N/2 + 1 bins, then plans a forward real-to-complex and an
 * inverse complex-to-real transform between them under a process-wide planner lock. The forward
 * transform windows and pads the block into the real array, or uses the caller's block directly,
 * executes, and unpacks FFTW's interleaved bins into the packed layout. The inverse packs the
 * other way and executes. The factory validates the sizes and discards any object whose
 * construction recorded an error.
 */
#include "dsp/base/dsp_fft_fftw.h"

#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_vecops.h"

#include <fftw3.h>

#include <cstring>
#include <mutex>

namespace {
// FFTW's planner is not thread-safe: every plan is made and destroyed under
// this lock (never inside a transform).
std::mutex& plannerMutex()
{
    static std::mutex m;
    return m;
}

bool isPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}
} // namespace

CdspfFFTFftw::CdspfFFTFftw(int blockLength, int zeroPadFactor, int windowType)
    : CdspfFFT_If(blockLength, zeroPadFactor, windowType)
{
    // Runs after the base constructor, so a window failure and a table failure both end up in
    // m_iError. A nonzero value makes the factory delete the object.
    m_iError |= BuildFFTTables();
}

CdspfFFTFftw::~CdspfFFTFftw()
{
    FreeFFTTables();
}

int CdspfFFTFftw::BuildFFTTables()
{
    const int n = m_iFFTLength;
    m_pfReal = fftwf_alloc_real(static_cast<size_t>(n));
    m_pfComplex = reinterpret_cast<float*>(fftwf_alloc_complex(static_cast<size_t>(m_iHalfLength + 1)));
    // Returns before planning and leaves the plans null; FreeFFTTables in the destructor then
    // releases whichever arrays were allocated.
    if (!m_pfReal || !m_pfComplex) {
        return kDspErrMemory;
    }
    auto* complex = reinterpret_cast<fftwf_complex*>(m_pfComplex);
    {
        std::lock_guard<std::mutex> lock(plannerMutex());
        m_pForward = fftwf_plan_dft_r2c_1d(n, m_pfReal, complex, FFTW_ESTIMATE);
        m_pInverse = fftwf_plan_dft_c2r_1d(n, complex, m_pfReal, FFTW_ESTIMATE);
    }
    return (m_pForward && m_pInverse) ? kDspOk : kDspErrMemory;
}

void CdspfFFTFftw::FreeFFTTables()
{
    if (m_pForward || m_pInverse) {
        std::lock_guard<std::mutex> lock(plannerMutex());
        if (m_pForward) {
            fftwf_destroy_plan(m_pForward);
        }
        if (m_pInverse) {
            fftwf_destroy_plan(m_pInverse);
        }
    }
    m_pForward = nullptr;
    m_pInverse = nullptr;
    fftwf_free(m_pfReal);
    fftwf_free(m_pfComplex);
    m_pfReal = nullptr;
    m_pfComplex = nullptr;
}

void CdspfFFTFftw::dspfFFT(float* out, const float* in)
{
    const int n = m_iFFTLength;
    const int block = m_iBlockLength;
    float* real = m_pfReal;
    auto* complex = reinterpret_cast<fftwf_complex*>(m_pfComplex);
    // FFTW's new-array execute needs the same alignment as the planned array, hence the check.
    // Otherwise the block is copied or windowed into the aligned work array.
    if (m_iWindowType == kWindowRectangular && n == block
        && fftwf_alignment_of(const_cast<float*>(in)) == fftwf_alignment_of(real)) {
        // Nothing to window or pad: transform the caller's block where it
        // lies (an out-of-place real-to-complex plan leaves its input intact).
        fftwf_execute_dft_r2c(m_pForward, const_cast<float*>(in), complex);
    } else {
        prepareInput(in);
        fftwf_execute_dft_r2c(m_pForward, real, complex);
    }
    // The spectrum is complete in the object's own complex array before out is written, which is
    // why out may equal in.
    unpackSpectrum(out);
}

void CdspfFFTFftw::prepareInput(const float* in)
{
    const int n = m_iFFTLength;
    const int block = m_iBlockLength;
    float* real = m_pfReal;
    if (m_iWindowType != kWindowRectangular) {
        const float* w = m_pfWindow;
        for (int i = 0; i < block; ++i) {
            real[i] = in[i] * w[i];
        }
    } else {
        std::memcpy(real, in, static_cast<size_t>(block) * sizeof(float));
    }
    if (n > block) {
        std::memset(real + block, 0, static_cast<size_t>(n - block) * sizeof(float));
    }
}

void CdspfFFTFftw::unpackSpectrum(float* out) const
{
    // Interleaved (re, im) of bins 0 .. N/2 into the packed layout.
    const int half = m_iHalfLength;
    const float* c = m_pfComplex;
    float* outIm = out + half;
    out[0] = c[0];
    for (int k = 1; k < half; ++k) {
        out[k] = c[2 * k];
        outIm[k] = c[2 * k + 1];
    }
    // The imaginary parts of bins 0 and N/2 (c[1] and c[N+1]) are dropped, since they are zero for
    // real input. For N = 8, out[0..3] = re0..re3, out[4] = re4 and out[5..7] = im1..im3.
    out[half] = c[2 * half];
}

void CdspfFFTFftw::dspfIFFT(float* out, const float* in)
{
    const int n = m_iFFTLength;
    const int half = m_iHalfLength;
    float* c = m_pfComplex;
    const float* inIm = in + half;
    c[0] = in[0];
    c[1] = 0.0f;
    for (int k = 1; k < half; ++k) {
        c[2 * k] = in[k];
        c[2 * k + 1] = inIm[k];
    }
    c[2 * half] = in[half];
    c[2 * half + 1] = 0.0f;
    // The complex-to-real plan overwrites its input, which is our own array.
    auto* complex = reinterpret_cast<fftwf_complex*>(c);
    // All of in has already been read into c, so out may equal in. The result is not scaled: it is
    // N times the original block.
    if (fftwf_alignment_of(out) == fftwf_alignment_of(m_pfReal)) {
        fftwf_execute_dft_c2r(m_pInverse, complex, out);
    } else {
        fftwf_execute_dft_c2r(m_pInverse, complex, m_pfReal);
        std::memcpy(out, m_pfReal, static_cast<size_t>(n) * sizeof(float));
    }
}

int dspfFFTCreateInstance_Fftw(CdspfFFT_If*& out, int blockLength, int zeroPadFactor,
                               CdspfFFT_If::_Fft_Windows_ window)
{
    // out is nulled first, so every rejected or failed creation leaves it null.
    out = nullptr;
    // The blockLength % 4 test also rejects blocks below 4. The product bound is checked by
    // division, so blockLength x zeroPadFactor cannot overflow; for example, 4096 x 4 = 16384
    // passes.
    if (!isPowerOfTwo(zeroPadFactor) || !isPowerOfTwo(blockLength) || blockLength % 4 != 0
        || blockLength > kDspMaxFFTLength / zeroPadFactor
        || window < CdspfFFT_If::kWindowRectangular || window > CdspfFFT_If::kWindowCustom) {
        return kDspErrInvalidArgument;
    }
    auto* fft = new CdspfFFTFftw(blockLength, zeroPadFactor, window);
    if (!fft) {
        return kDspErrMemory;
    }
    // The destructor frees whatever the constructor managed to allocate, so deleting a partly
    // built object is enough.
    if (fft->GetError() != 0) {
        delete fft;
        return kDspErrMemory;
    }
    out = fft;
    return kDspOk;
}

int dspfFFTDestroyInstance_Fftw(CdspfFFT_If*& p)
{
    // The dynamic_cast ensures that only objects of this class are deleted here; objects of other
    // CdspfFFT_If implementations are rejected.
    if (!p || !dynamic_cast<CdspfFFTFftw*>(p)) {
        return kDspErrInvalidArgument;
    }
    delete p;
    p = nullptr;
    return kDspOk;
}
