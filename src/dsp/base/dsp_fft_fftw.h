#pragma once
// The FFT implementation behind the table's factory slots, on FFTW (single
// precision, real-to-complex, planned with FFTW_ESTIMATE on the object's own
// aligned arrays). Engines use the slots and CdspfFFT_If, not this class.
#include "dsp/base/dsp_fft.h"

struct fftwf_plan_s;

class CdspfFFTFftw final : public CdspfFFT_If {
public:
    CdspfFFTFftw(int blockLength, int zeroPadFactor, int windowType);
    ~CdspfFFTFftw() override;

    void dspfFFT(float* out, const float* in) override;
    void dspfIFFT(float* out, const float* in) override;

    // 0 when the error state is clear after construction.
    int GetError() const { return m_iError; }

private:
    int BuildFFTTables();
    void FreeFFTTables();
    // Block into the work array: copied or windowed, then zero-padded to N.
    void prepareInput(const float* in);
    // FFTW's interleaved bins 0 .. N/2 into the packed layout.
    void unpackSpectrum(float* out) const;

    float* m_pfReal = nullptr;     // N samples (FFTW aligned)
    float* m_pfComplex = nullptr;  // N/2 + 1 interleaved complex values (FFTW aligned)
    fftwf_plan_s* m_pForward = nullptr;
    fftwf_plan_s* m_pInverse = nullptr;
};

int dspfFFTCreateInstance_Fftw(CdspfFFT_If*& out, int blockLength, int zeroPadFactor,
                               CdspfFFT_If::_Fft_Windows_ window);
int dspfFFTDestroyInstance_Fftw(CdspfFFT_If*& p);
