#pragma once
// The detector's block analysis at rate R with blocks of B samples:
// - tuning: per sub-block of 256 samples a bank of 72 resonators (lower,
//   centre and upper of 24 semitones from A3) feeds the concert-pitch
//   tracker of the base;
// - chroma: the block behind the previous one (2B samples, Hann window) is
//   transformed; the log-compressed magnitudes are weighted over 12 x octaves
//   triangular semitone bands from A2 (1 Hz per bin at R = 8192, B = 4096);
//   each band's peak goes to its pitch class; the 12 values, normalised to
//   sum 1, enter a 15-block moving average.
#include "dsp/base/dsp_fft.h"
#include "dsp/key/key_analysis_if.h"
#include "dsp/key/resonator_bank.h"

namespace dspKeyScan {

class CMovingAverage;

class CKeyAnalysisV2 : public CKeyAnalysisIf {
public:
    static constexpr int kSubBlock = 256;
    static constexpr int kChromaWindow = 15;

    enum NormModes_t : int {
        kNormSum = 0,        // to sum 1
        kNormEuclidean = 1,  // to Euclidean length 1
    };

    CKeyAnalysisV2(int rate, int blockSize, int octaves, float concertPitch);
    ~CKeyAnalysisV2() override;

    int Init();
    float Process(const float* block, int frames, float* chroma) override;
    void GetRtResult(float* chroma) const override;
    void GetOverallResult(float* chroma) const override;
    float GetOverallEnergy() const override;
    // blockSize x (15 / 2 + 1) / rate.
    float GetPitchLatency() const override;
    void SetFilterFrequencies() override;

    // The chroma of the spectrum magnitudes `mag` (bins 0 .. fftSize/2 - 1,
    // changed in place) before averaging, not normalised.
    void ChromaOfMagnitudes(float* mag, float* chroma) const;
    // Scales the 12 values to sum 1 or to length 1; unchanged when the sum
    // (or the length) is 0.
    static void NormPitchResults(float* pitch12, CKeyAnalysisV2::NormModes_t mode);
    int GetNumBands() const { return m_iBands; }
    // Centre of band i in FFT bins.
    float GetBandCentre(int i) const { return m_pfBandCentre[i]; }

    // The two stages of Process: the resonator bank with the concert-pitch
    // tracker, then the chroma of the block (windowed chroma out).
    void TrackTuning(const float* block, int frames);
    void ChromaOfBlock(const float* block, int frames, float* chroma);

private:
    // The band's weighted peak, or 0 when it leans on a larger neighbour.
    float bandPeak(float* mag, int band) const;

    const int m_iRate;
    const int m_iBlockSize;
    const int m_iFftSize;
    const int m_iBands;
    CdspfFFT_If* m_pFFT = nullptr;
    float* m_pfFftBuffer = nullptr;  // previous block, then current block
    float* m_pfSpectrum = nullptr;   // fftSize floats
    float* m_pfMagnitude = nullptr;  // fftSize / 2 floats
    float* m_pfBandCentre = nullptr; // bands
    CMovingAverage* m_pChroma = nullptr;
    dsp::CResonatorBank m_resonators{kResonators};  // each with its magnitude smoother
};

} // namespace dspKeyScan
