/*
 * Turns planar audio into a twelve-class chroma vector for each call of GetResults. Analyze mixes
 * the channels to mono and queues the result in a ring buffer. Each time the ring holds a full FFT
 * length, ProcessBlock transforms one frame and moves on by the hop. KeepPeaks then adds the
 * magnitudes of stable spectral peaks to an accumulator. The previous frame's spectrum is kept so
 * that each peak's phase advance can be checked. GetResults flushes the queue, turns the
 * accumulator into power, folds it into pitch classes over several octaves and clears it for the
 * next result.
 */
#include "dsp/beat/chroma.h"

#include "dsp/base/dsp_fft.h"
#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"
#include "dsp/base/dsp_vecops.h"
#include "dsp/beat/channel_mix.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {
constexpr int kChromaMonoLength = 32768;
constexpr float kPi = 3.14159265358979f;
constexpr int kBandEdges[] = {0, 28, 60, 100, 158, 254, 440, 800};

// The frame length follows the sample rate. At 44100 Hz or more it is 4096 times the power of two
// that reaches rate/44100: 44100 gives 4096, and 96000 gives m 2 and so 8192. Lower rates get
// 2048, 1024 or 512: 22050 gives 2048, 16000 gives 1024 and 8000 gives 512.
int chromaFftLength(int rate)
{
    const int m = static_cast<int>(rate / 44100.0 + 0.00001);
    if (m > 0) {
        int p = 1;
        while (p < m) {
            p *= 2;
        }
        return 4096 * p;
    }
    if (rate > 22049) {
        return 2048;
    }
    return rate > 11024 ? 1024 : 512;
}
} // namespace

// The hop rounds 0.02322 s to samples. At 44100 Hz this is 1024.002 + 0.5, truncated to 1024, a
// quarter of the 4096 frame, so consecutive frames overlap by three quarters.
CChroma::CChroma(int sampleRate, int channels)
    : m_iSampleRate(sampleRate), m_iChannels(channels), m_iFftLength(chromaFftLength(sampleRate)),
      m_iHop(static_cast<int>(0.02322 * sampleRate + 0.5))
{
}

CChroma::~CChroma()
{
    // Each pointer is checked because a failed Init can leave later arrays and objects unset when
    // the destructor runs.
    for (float** p : {&m_pfMono, &m_pfFrame, &m_pfAccum, &m_pfMagnitude, &m_pfPrevFrame}) {
        if (*p) {
            dspfFree(*p);
        }
    }
    if (m_pRing) {
        CRingBuffer<float>::DestroyInstance(m_pRing);
    }
    if (m_pFft) {
        dspfFFTDestroyInstance(m_pFft);
    }
}

int CChroma::Init()
{
    const int n = m_iFftLength;
    m_pfMono = dspfMalloc(kChromaMonoLength);
    m_pfFrame = dspfMalloc(n);
    m_pfAccum = dspfMalloc(n);
    m_pfMagnitude = dspfMalloc(n);
    m_pfPrevFrame = dspfMalloc(n);
    if (!m_pfMono || !m_pfFrame || !m_pfAccum || !m_pfMagnitude || !m_pfPrevFrame) {
        return kDspErrMemory;
    }
    // The ring is asked for at least twice N values (and never fewer than 8192), so that its free
    // room stays at least N whenever Analyze has drained it below N.
    if (CRingBuffer<float>::CreateInstance(m_pRing, static_cast<unsigned>(std::max(8192, 2 * n))) != kDspOk) {
        return kDspErrMemory;
    }
    if (dspfFFTCreateInstance(m_pFft, n, 1, CdspfFFT_If::kWindowHann) != kDspOk) {
        return kDspErrMemory;
    }
    // Reset touches the ring and both accumulator arrays, so it runs only after every allocation
    // has succeeded.
    Reset();
    return kDspOk;
}

int CChroma::CreateInstance(CChroma*& out, int sampleRate, int channels)
{
    out = new (std::nothrow) CChroma(sampleRate, channels);
    if (!out) {
        return kDspErrMemory;
    }
    // Any Init failure is reported as a memory error; the half-built object is deleted and out is
    // left null.
    if (out->Init() != kDspOk) {
        delete out;
        out = nullptr;
        return kDspErrMemory;
    }
    return kDspOk;
}

int CChroma::DestroyInstance(CChroma*& p)
{
    if (!p) {
        return kDspErrInvalidArgument;
    }
    delete p;
    p = nullptr;
    return kDspOk;
}

void CChroma::Reset()
{
    m_iFramesSinceResult = 0;
    std::fill(std::begin(m_afLastChroma), std::end(m_afLastChroma), 0.0f);
    dspfSetZero(m_pfAccum, m_iFftLength);
    dspfSetZero(m_pfPrevFrame, m_iFftLength);
    m_pRing->Reset();
    m_bHavePrevPhase = false;
}

float CChroma::PrincArg(float phase)
{
    const float twoPi = 2.0f * kPi;
    // Example: 4 gives floor((4 + pi) / 2pi) = 1, so the result is 4 - 2pi ≈ -2.28. The check
    // below catches rounding that lands exactly on pi.
    float wrapped = phase - twoPi * std::floor((phase + kPi) / twoPi);
    if (wrapped >= kPi) {
        wrapped -= twoPi;
    }
    return wrapped;
}

int CChroma::Analyze(float** channels, int frames)
{
    if (frames < 0 || !dspbeat::ChannelsSet(channels, m_iChannels)) {
        return kDspErrInvalidArgument;
    }
    int done = 0;
    while (done < frames) {
        // The ring keeps fewer than N values between pieces, so at least N fit.
        const int room = m_pRing->m_iCapacity - 1 - m_pRing->GetFill();
        // Pieces are also capped by the mono scratch length, so MixToMono never writes past
        // m_pfMono.
        const int piece = std::min({frames - done, room, kChromaMonoLength});
        dspbeat::MixToMono(m_pfMono, channels, m_iChannels, done, piece);
        m_pRing->Put(m_pfMono, piece);
        done += piece;
        // Every complete frame is drained after each piece, which keeps the fill below N; the room
        // computation above depends on that.
        while (m_pRing->GetFill() >= m_iFftLength) {
            ProcessBlock(m_iFftLength);
        }
    }
    return kDspOk;
}

void CChroma::ProcessBlock(int frames)
{
    const int n = m_iFftLength;
    // GetResults passes the leftover fill here, so a frame may be shorter than N. The ring is read
    // through its index and mask without consuming anything, which is what lets frames overlap.
    frames = std::min({frames, n, m_pRing->GetFill()});
    for (int i = 0; i < frames; ++i) {
        m_pfFrame[i] = m_pRing->m_pData[(m_pRing->m_iReadIdx + i) & m_pRing->m_iMask];
    }
    std::fill(m_pfFrame + frames, m_pfFrame + n, 0.0f);
    m_pFft->dspfFFT(m_pfFrame, m_pfFrame);
    dspfCompAbs(m_pfMagnitude, m_pfFrame, n / 2);
    // Only the hop is discarded, so the rest stays for the next, overlapping frame; a short final
    // frame discards at most what it used.
    m_pRing->Get(nullptr, std::min(m_iHop, frames));
    // KeepPeaks compares this spectrum with m_pfPrevFrame, so it must run before the copy below
    // overwrites the previous frame.
    KeepPeaks();
    std::copy(m_pfFrame, m_pfFrame + n, m_pfPrevFrame);
    m_bHavePrevPhase = true;
    ++m_iFramesSinceResult;
}

void CChroma::KeepPeaks()
{
    const int half = m_iFftLength / 2;
    const float* mag = m_pfMagnitude;
    float mean = 0.0f;
    dspfRealCalcMean(mag, &mean, half);
    const float rate = static_cast<float>(m_iSampleRate);
    const float hop = static_cast<float>(m_iHop);
    const float binWidth = (rate / 2.0f) / static_cast<float>(half - 1);
    const float tolerance = (rate / 4.0f) / static_cast<float>(half - 1);
    int band = 0;
    float bandMean = 0.0f;
    int bandEnd = 0;
    // k stays two bins away from either end so that the five-bin peak test can read k-2 through
    // k+2.
    for (int k = 2; k <= half - 3; ++k) {
        // Bands follow kBandEdges, clipped to the spectrum; past the end of the table the last
        // band runs to half. Each band's mean is computed once, when k enters the band.
        while (k >= bandEnd) {
            const int lo = bandEnd;
            ++band;
            bandEnd = band < static_cast<int>(std::size(kBandEdges)) ? std::min(kBandEdges[band], half) : half;
            if (bandEnd <= lo) {
                bandEnd = half;
            }
            dspfRealCalcMean(mag + lo, &bandMean, bandEnd - lo);
        }
        // A bin counts only when it reaches both the whole-spectrum mean and its own band's mean.
        if (mag[k] < std::max(mean, bandMean)) {
            continue;
        }
        // A peak must rise by at least 0.001 at each of two steps on both sides, a strict five-bin
        // hump.
        const bool peak = mag[k] - mag[k - 1] >= 0.001f && mag[k] - mag[k + 1] >= 0.001f
                          && mag[k - 1] - mag[k - 2] >= 0.001f && mag[k + 1] - mag[k + 2] >= 0.001f;
        if (!peak) {
            continue;
        }
        // This is a phase-vocoder check. The measured phase advance over one hop is wrapped around
        // the advance expected for bin k, which gives an instantaneous frequency. That frequency
        // must lie within half a bin of binWidth times k. The first frame after Reset has no
        // previous phase and skips the check.
        if (m_bHavePrevPhase) {
            const float expected = 2.0f * kPi * hop * static_cast<float>(k) / static_cast<float>(m_iFftLength);
            const float phase = dspvec::CompPhaseAt(m_pfFrame, half, k);
            const float previous = dspvec::CompPhaseAt(m_pfPrevFrame, half, k);
            const float advance = PrincArg(phase - previous - expected) + expected;
            const float freq = rate * advance / (2.0f * kPi * hop);
            if (std::fabs(freq - binWidth * static_cast<float>(k)) > tolerance) {
                continue;
            }
        }
        m_pfAccum[k] += mag[k];
    }
}

int CChroma::GetResults(float* chroma12)
{
    if (!chroma12) {
        return kDspErrInvalidArgument;
    }
    // When no frame has completed since the last result, the previous vector is returned and any
    // values still in the ring stay queued.
    if (m_iFramesSinceResult == 0) {
        std::copy(std::begin(m_afLastChroma), std::end(m_afLastChroma), chroma12);
        return kDspOk;
    }
    while (m_pRing->GetFill() >= m_iFftLength) {
        ProcessBlock(m_iFftLength);
    }
    // The remainder is analysed as one zero-padded frame and then dropped, so each result covers
    // all audio fed since the previous one.
    if (m_pRing->GetFill() > 0) {
        ProcessBlock(m_pRing->GetFill());
        m_pRing->Get(nullptr, m_pRing->GetFill());
    }
    const int half = m_iFftLength / 2;
    // Averaging over the frame count, which includes a padded last frame, and then squaring turns
    // summed magnitudes into mean power per bin.
    const float norm = 1.0f / static_cast<float>(m_iFramesSinceResult);
    for (int k = 0; k < half; ++k) {
        const float a = m_pfAccum[k] * norm;
        m_pfAccum[k] = a * a;
    }
    const double n = m_iFftLength;
    const double rate = m_iSampleRate;
    float largest = 0.0f;
    for (int i = 0; i < kNumClasses; ++i) {
        double sum = 0.0;
        // Each class sums bins over octaves 3 to 8. The centre frequency is the reference
        // frequency scaled by 2^(i/12 + o), and its band runs from bin lo+1 to bin hi, both
        // clipped to the spectrum.
        for (int o = 3; o <= 8; ++o) {
            const double fc = 16.351597831287414 * std::pow(2.0, (100.0 * i + 1200.0 * o) / 1200.0);
            const int lo = static_cast<int>(std::min<double>(half, 0.9715319403173842 * fc * n / rate + 0.5)) - 1;
            const int hi = static_cast<int>(std::min<double>(half, 1.029302237529438 * fc * n / rate + 0.5)) - 1;
            // Neighbouring classes meet at a shared edge bin; it belongs to
            // the lower class only, so a pure tone counts for one class.
            for (int k = std::max(lo + 1, 0); k <= std::min(hi, half - 1); ++k) {
                sum += m_pfAccum[k];
            }
        }
        m_afLastChroma[i] = static_cast<float>(std::sqrt(sum));
        largest = std::max(largest, m_afLastChroma[i]);
    }
    // With no energy at all the vector stays zero instead of being divided by zero.
    if (largest > 0.0f) {
        for (float& v : m_afLastChroma) {
            v /= largest;
        }
    }
    std::copy(std::begin(m_afLastChroma), std::end(m_afLastChroma), chroma12);
    // The accumulator and the frame counter are cleared so that the next result covers only later
    // audio.
    dspfSetZero(m_pfAccum, m_iFftLength);
    m_iFramesSinceResult = 0;
    return kDspOk;
}
