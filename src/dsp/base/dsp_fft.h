#pragma once
// Real FFT of the signal-processing engines: transforms a block of samples,
// optionally windowed and zero-padded, into the packed spectrum (see
// dsp_veclib.h) and back. Created and destroyed through the table slots
// dspfFFTCreateInstance / dspfFFTDestroyInstance after dspVecLibDispatcher(-1).
//
// Forward: X[k] = sum x[n] e^(-2 pi i k n / N) (plain DFT, no scaling).
// Inverse: sum X[k] e^(+2 pi i k n / N), without 1/N: inverse(forward(x)) = N x.
// One object is used by one thread at a time; transforms allocate nothing.
#include "dsp/base/dsp_allocator.h"

#include <cstddef>

class CdspfFFT_If : public dspAllocated {
public:
    enum _Fft_Windows_ : int {
        kWindowRectangular = 0,      // all 1.0, the transform skips the multiplication
        kWindowSine = 1,             // sin((i + 1) pi / (L + 1))
        kWindowHann = 2,             // 0.5 (1 - cos((i + 1) 2 pi / (L + 1)))
        kWindowHamming = 3,          // 0.54 - 0.46 cos(i 2 pi / (L - 1))
        kWindowBlackman = 4,         // 0.42 - 0.5 cos(i 2 pi / (L - 1)) + 0.08 cos(2 i 2 pi / (L - 1))
        kWindowTriangular = 5,       // zero at both ends
        kWindowTriangularSquared = 6,
        kWindowCustom = 7,           // all zeros, set by the owner through dspfSetWindow
    };

    virtual ~CdspfFFT_If();
    CdspfFFT_If(const CdspfFFT_If&) = delete;
    CdspfFFT_If& operator=(const CdspfFFT_If&) = delete;

    // in: blockLength samples; out: N floats, the packed spectrum. out may equal in.
    virtual void dspfFFT(float* out, const float* in) = 0;
    // in: a packed spectrum of N floats; out: N samples. out may equal in;
    // otherwise in is left intact.
    virtual void dspfIFFT(float* out, const float* in) = 0;

    // Copies the window (blockLength floats) into dst when not null; returns blockLength.
    int dspfGetWindow(float* dst) const;
    // Copies blockLength floats into the window; null clears it. Used by the
    // transform only when the object was created with a window type other than 0.
    void dspfSetWindow(const float* src);
    // Fills the window of the given type; a type above 7 leaves it untouched.
    void CalculateWindow(int type);

    // Base-2 logarithm rounded up (0 for n <= 1).
    static int Log2(int n);

    int GetFFTLength() const { return m_iFFTLength; }
    int GetBlockLength() const { return m_iBlockLength; }
    int GetWindowType() const { return m_iWindowType; }

protected:
    CdspfFFT_If(int blockLength, int zeroPadFactor, int windowType);

    int m_iFFTLength;     // N = block length x zero-padding factor
    int m_iBlockLength;   // samples taken and windowed
    float* m_pfWindow = nullptr;
    int m_iError = 0;     // 0, or the failed creation steps' codes or-ed together
    int m_iLog2Length;
    int m_iStride = 1;
    int m_iHalfLength;    // N/2
    int m_iWindowType;
};

inline constexpr int kDspMaxFFTLength = 1 << 28;
