#pragma once
// Cross-correlation through the real FFT. Created and destroyed through the
// table slots dspfCCFCreateInstance / dspfCCFDestroyInstance.
#include "dsp/base/dsp_allocator.h"

#include <cstddef>

class CdspfFFT_If;

class CdspfCcf_If : public dspAllocated {
public:
    virtual ~CdspfCcf_If();
    CdspfCcf_If(const CdspfCcf_If&) = delete;
    CdspfCcf_If& operator=(const CdspfCcf_If&) = delete;

    // Cross-correlation c(k) = sum_n x[n + k] y[n] of x (lengths[0] values)
    // and y (lengths[1] values), both 1 .. maxLength. When out is not null it
    // receives GetCcfLength(lengths) values: lags -(lengths[1] - 1) .. lengths[0] - 1.
    // With normalise set the result is divided by min(a, b) * std(x) * std(y).
    // Returns 0, or 5000003 (nothing computed) for lengths out of range.
    int dspfCcf(float* out, const float* x, const float* y, const int* lengths);
    // lengths[0] + lengths[1] - 1.
    static int GetCcfLength(const int* lengths);

    int GetMaxLength() const { return m_iMaxLength; }

private:
    friend int dspfCcfCreateInstance(CdspfCcf_If*& out, int maxLength, int normalise);
    CdspfCcf_If(int fftLength, int maxLength, int normalise);

    int m_iFFTLength;          // M: power of two >= 2 x maxLength
    float* m_pfBuffer1 = nullptr;
    float* m_pfBuffer2 = nullptr;
    CdspfFFT_If* m_pFFT = nullptr;
    int m_iNormalise;
    int m_iMaxLength;
};

// out set to null first; 5000003 when maxLength <= 0 (or above 2^28),
// 1000001 when memory could not be had, else 0.
int dspfCcfCreateInstance(CdspfCcf_If*& out, int maxLength, int normalise);
// 5000003 for null; else destroys, sets p to null, returns 0.
int dspfCcfDestroyInstance(CdspfCcf_If*& p);
