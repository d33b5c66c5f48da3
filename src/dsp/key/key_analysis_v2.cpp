/*
 * Analyses each block in two stages that share the concert pitch. TrackTuning runs the resonator
 * bank on whole 256-sample sub-blocks and lets the base adapt the pitch after each one.
 * ChromaOfBlock then transforms the previous and current block together and folds each semitone
 * band's peak into its pitch class. SetFilterFrequencies places both the bands and the resonators
 * from the current pitch. The chroma moving average is the source of the windowed, overall and
 * energy results.
 */
#include "dsp/key/key_analysis_v2.h"

#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"
#include "dsp/key/key_names.h"
#include "dsp/key/moving_average.h"

#include <algorithm>
#include <cmath>

namespace dspKeyScan {
namespace {

// A block quieter than -80 dBFS RMS (the analysed band of 16-bit dither lies
// near -100) is too quiet to analyse: its chroma is all zero.
constexpr float kSilentMeanSquare = 1e-8f;
// Before dspfRealLn_I, the magnitudes are scaled so that the largest bin becomes 15.
constexpr float kPeakScale = 15.f;
constexpr float kSilentPeak = 1e-37f;
constexpr double kResonatorBase = 220.0;   // A3 at 440 Hz
constexpr double kResonatorSpread = 1.6;   // Hz at A3, growing with the semitone
constexpr double kLowestBand = 0.25;       // A2 = concert pitch / 4

double semitone(int k)
{
    return std::exp2(k / 12.0);
}

} // namespace

// The FFT spans two blocks: the previous block followed by the current one.
CKeyAnalysisV2::CKeyAnalysisV2(int rate, int blockSize, int octaves, float concertPitch)
    : CKeyAnalysisIf(concertPitch), m_iRate(rate), m_iBlockSize(blockSize), m_iFftSize(2 * blockSize),
      m_iBands(octaves * kNumPitchClasses)
{
    dspVecLibDispatcher(-1);
}

CKeyAnalysisV2::~CKeyAnalysisV2()
{
    // Init can stop partway through; AdoptInitialised then deletes the object, and this releases
    // whatever had been made, since every member starts null.
    if (m_pFFT) {
        dspfFFTDestroyInstance(m_pFFT);
    }
    dspfFree(m_pfFftBuffer);
    dspfFree(m_pfSpectrum);
    dspfFree(m_pfMagnitude);
    dspfFree(m_pfBandCentre);
    delete m_pChroma;
}

int CKeyAnalysisV2::Init()
{
    if (dspfFFTCreateInstance(m_pFFT, m_iFftSize, 1, CdspfFFT_If::kWindowHann) != kDspOk) {
        m_pFFT = nullptr;
        return kDspErrMemory;
    }
    m_pfFftBuffer = dspfMalloc(m_iFftSize);
    m_pfSpectrum = dspfMalloc(m_iFftSize);
    m_pfMagnitude = dspfMalloc(m_iFftSize / 2);
    m_pfBandCentre = dspfMalloc(m_iBands);
    m_pChroma = new CMovingAverage(kChromaWindow, kNumPitchClasses, CMovingAverage::kWindowUniform);
    // The early return does no cleanup of its own; the destructor releases the partial allocations
    // once the factory deletes the object.
    if (!m_pfFftBuffer || !m_pfSpectrum || !m_pfMagnitude || !m_pfBandCentre || !m_pChroma ||
        m_pChroma->Init() != kDspOk) {
        return kDspErrMemory;
    }
    // Zeroing makes the "previous block" half silent for the very first block.
    dspfSetZero(m_pfFftBuffer, m_iFftSize);
    // This must come after m_pfBandCentre exists, because it writes into that array.
    SetFilterFrequencies();
    return kDspOk;
}

void CKeyAnalysisV2::SetFilterFrequencies()
{
    const double pitch = m_fConcertPitch;
    // At rate 8192 with B = 4096, the FFT size is 8192, which gives exactly 1 bin per Hz.
    const double binsPerHz = static_cast<double>(m_iFftSize) / m_iRate;
    for (int i = 0; i < m_iBands; ++i) {
        // At 440 Hz, band 0 lies at 110 Hz (bin 110) and band 12 at 220 Hz; with 4 octaves, band
        // 47 lies near 1661 Hz.
        m_pfBandCentre[i] = static_cast<float>(pitch * kLowestBand * semitone(i) * binsPerHz);
    }
    for (int k = 0; k < kSemitones; ++k) {
        // At 440 Hz, semitone 0 has resonators at 218.4, 220 and 221.6 Hz; semitone 23 is centred
        // near 830.6 Hz, with a spread of about 6.04 Hz.
        const double centre = pitch / 440.0 * kResonatorBase * semitone(k);
        const double spread = kResonatorSpread * semitone(k);
        for (int j = 0; j < 3; ++j) {
            // Index 3k + j puts lower, centre and upper in the same order that UpdateConcertPitch
            // reads them.
            m_resonators.SetParameters(3 * k + j, centre + (j - 1) * spread, spread, m_iRate);
        }
    }
}

float CKeyAnalysisV2::Process(const float* block, int frames, float* chroma)
{
    // Frames beyond the block size are ignored.
    frames = std::min(frames, m_iBlockSize);
    TrackTuning(block, frames);
    ChromaOfBlock(block, frames, chroma);
    return m_fConcertPitch;
}

void CKeyAnalysisV2::TrackTuning(const float* block, int frames)
{
    // Only whole sub-blocks are used: 4096 frames give 16 pitch updates, while 4000 frames give 15
    // and leave 160 samples untracked.
    for (int start = 0; start + kSubBlock <= frames; start += kSubBlock) {
        m_resonators.Process(block + start, kSubBlock);
        for (int r = 0; r < kResonators; ++r) {
            m_afEnergy[r] = m_resonators.GetEnergy(r);
        }
        UpdateConcertPitch(kSubBlock, 1.f);
    }
}

void CKeyAnalysisV2::ChromaOfBlock(const float* block, int frames, float* chroma)
{
    // The second half of the buffer takes the current block, zero-padded when frames < B; the
    // first half still holds the previous block.
    float* current = m_pfFftBuffer + m_iBlockSize;
    std::copy(block, block + frames, current);
    std::fill(current + frames, current + m_iBlockSize, 0.f);

    float frame[kNumPitchClasses] = {};
    float meanSquare = 0.f;
    // The loudness test covers both halves, so a quiet block that follows a loud one can still be
    // analysed.
    dspfRealDotProduct(m_pfFftBuffer, m_pfFftBuffer, &meanSquare, m_iFftSize);
    meanSquare /= static_cast<float>(m_iFftSize);
    // A silent block leaves an all-zero frame, which still enters the moving average and lowers
    // the overall energy.
    if (meanSquare >= kSilentMeanSquare) {
        m_pFFT->dspfFFT(m_pfSpectrum, m_pfFftBuffer);
        dspfCompAbs(m_pfMagnitude, m_pfSpectrum, m_iFftSize / 2);
        ChromaOfMagnitudes(m_pfMagnitude, frame);
        NormPitchResults(frame, kNormSum);
    }
    m_pChroma->Update(frame);
    m_pChroma->GetWindowed(chroma);
    // Shifting the current block into the first half prepares the overlap for the next call.
    std::copy(current, current + m_iBlockSize, m_pfFftBuffer);
}

void CKeyAnalysisV2::ChromaOfMagnitudes(float* mag, float* chroma) const
{
    const int bins = m_iFftSize / 2;
    std::fill(chroma, chroma + kNumPitchClasses, 0.f);
    float largest = 0.f;
    int at = 0;
    dspfRealFindMax(mag, &largest, &at, bins);
    if (largest <= kSilentPeak) {
        return;
    }
    // The largest bin becomes 15, so the log compression works relative to the peak of each block.
    dspfRealMulC_I(mag, kPeakScale / largest, bins);
    dspfRealLn_I(mag, 1.f, 0.f, bins);
    for (int i = 0; i < m_iBands; ++i) {
        // Band 0 is A, so band i adds to class i mod 12; each of the octaves adds one peak per
        // class.
        chroma[i % kNumPitchClasses] += bandPeak(mag, i);
    }
}

float CKeyAnalysisV2::bandPeak(float* mag, int band) const
{
    // Each band reaches half a semitone either side of its centre, so neighbouring bands meet at
    // their edges.
    static const double kHalfSemitone = std::exp2(1.0 / 24.0);
    const int last = m_iFftSize / 2 - 1;
    const double centre = m_pfBandCentre[band];
    const double lower = centre / kHalfSemitone;
    const double upper = centre * kHalfSemitone;
    if (!(lower < last) || !(upper > 0.0)) {
        return 0.f;  // the band lies outside the spectrum
    }
    // Bins strictly inside the band, kept within the spectrum.
    const int first = std::max(static_cast<int>(std::floor(lower)) + 1, 0);
    // For a centre of 110, lower = 106.87 and upper = 113.22, so first = 107 and end = 113.
    const int end = std::min(static_cast<int>(std::ceil(std::min(upper, last + 1.0))) - 1, last);
    if (end < first) {
        return 0.f;
    }
    for (int b = first; b <= end; ++b) {
        // The triangular weight is 1 at the centre and falls to 0 at each edge; it is written into
        // mag in place.
        const double w = b <= centre ? (b - lower) / (centre - lower) : (upper - b) / (upper - centre);
        mag[b] = static_cast<float>(mag[b] * w);
    }
    float peak = 0.f;
    int at = 0;
    dspfRealFindMax(mag + first, &peak, &at, end - first + 1);
    at += first;
    // Because ChromaOfMagnitudes walks the bands upwards, the bin below has usually been weighted
    // already by the band beneath, while the bin above is still unweighted.
    const bool leansDown = at == first && first > 0 && mag[first - 1] > peak;
    const bool leansUp = at == end && end < last && mag[end + 1] > peak;
    // A maximum at an edge with a larger neighbour outside the band is the flank of a peak
    // elsewhere, so the band contributes 0.
    return leansDown || leansUp ? 0.f : peak;
}

void CKeyAnalysisV2::GetRtResult(float* chroma) const
{
    m_pChroma->GetWindowed(chroma);
    NormPitchResults(chroma, kNormSum);
}

void CKeyAnalysisV2::GetOverallResult(float* chroma) const
{
    m_pChroma->GetMean(chroma);
    NormPitchResults(chroma, kNormSum);
}

float CKeyAnalysisV2::GetOverallEnergy() const
{
    float mean[kNumPitchClasses];
    m_pChroma->GetMean(mean);
    float sum = 0.f;
    for (float v : mean) {
        sum += v;
    }
    // The sum is not normalised: blocks with sound contribute sum 1 and silent blocks contribute
    // 0.
    return sum;
}

void CKeyAnalysisV2::NormPitchResults(float* pitch12, CKeyAnalysisV2::NormModes_t mode)
{
    float norm = 0.f;
    for (int i = 0; i < kNumPitchClasses; ++i) {
        norm += mode == kNormSum ? pitch12[i] : pitch12[i] * pitch12[i];
    }
    if (mode == kNormEuclidean) {
        norm = std::sqrt(norm);
    }
    // An all-zero profile is left unchanged instead of being divided by zero.
    if (norm != 0.f) {
        dspfRealMulC_I(pitch12, 1.f / norm, kNumPitchClasses);
    }
}

float CKeyAnalysisV2::GetPitchLatency() const
{
    // 4096 x (7 + 1) / 8192 = 4 seconds, since 15 / 2 is integer division.
    return static_cast<float>(m_iBlockSize * (kChromaWindow / 2 + 1)) / static_cast<float>(m_iRate);
}

} // namespace dspKeyScan
