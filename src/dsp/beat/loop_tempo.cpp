/*
 * Estimates a tempo and a loop from a whole buffer at once. Process cuts the signal into
 * Blackman-windowed frames a hop apart and turns each frame into a magnitude spectrum. For each
 * band, a COnset object builds an onset function from those spectra and then reports a reliability
 * and a beat interval in frames. The most reliable band that has an interval gives the tempo and
 * the loop bounds. CreateInstance must succeed, because build allocates the FFT, the window and
 * the band objects; GetBPM and the loop getters read what the last Process left.
 */
#include "dsp/beat/loop_tempo.h"

#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"
#include "dsp/beat/band_onset.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr double kLoopPi = 3.14159265358979323846;

// Caps the band count by the Nyquist frequency. For example, 22050 Hz gives a Nyquist of 11025 Hz,
// which is below 15000, so a request for 3 bands drops to 2; below 2200 Hz one band is left, and
// below 200 Hz none.
int usableBands(int requested, int sampleRate)
{
    const double nyquist = sampleRate / 2.0;
    int bands = std::clamp(requested, 0, 3);
    if (nyquist < 15000.0) {
        bands = std::min(bands, 2);
    }
    if (nyquist < 2200.0) {
        bands = std::min(bands, 1);
    }
    if (nyquist < 200.0) {
        bands = 0;
    }
    return bands;
}

} // namespace

int CDaLoopa::CreateInstance(CDaLoopa*& out, int bands, int frameLength, int hop, int length, int sampleRate)
{
    out = nullptr;
    // These checks guarantee at least one whole frame: for example, a length of 1000 with frames
    // of 512 and a hop of 128 gives (1000 - 512) / 128 = 3 frames.
    if (frameLength < 4 || hop < 1 || length < frameLength + hop || sampleRate <= 0) {
        return kDspErrMemory;
    }
    auto* p = new (std::nothrow) CDaLoopa(usableBands(bands, sampleRate), frameLength, hop, length, sampleRate);
    if (!p || !p->build()) {
        delete p;
        return kDspErrMemory;
    }
    out = p;
    return kDspOk;
}

int CDaLoopa::DestroyInstance(CDaLoopa* p)
{
    delete p;
    return kDspOk;
}

CDaLoopa::CDaLoopa(int bands, int frameLength, int hop, int length, int sampleRate)
    : m_bands(bands),
      m_frameLength(frameLength),
      m_halfLength(frameLength / 2),
      m_hop(hop),
      m_length(length),
      m_frameCount((length - frameLength) / hop),
      m_sampleRate(sampleRate),
      m_binWidth(static_cast<float>(sampleRate) / static_cast<float>(frameLength))
{
    dspVecLibDispatcher(-1);
}

bool CDaLoopa::build()
{
    // The FFT's own window is rectangular because analyseFrame multiplies by the Blackman table
    // built below.
    dspfFFTCreateInstance(m_fft, m_frameLength, 1, CdspfFFT_If::kWindowRectangular);
    if (!m_fft) {
        return false;
    }
    m_window.resize(static_cast<size_t>(m_frameLength));
    for (int n = 0; n < m_frameLength; ++n) {
        // The divisor is the frame length and not length - 1, which gives the periodic form of the
        // window.
        const double x = 2.0 * kLoopPi * n / m_frameLength;
        m_window[static_cast<size_t>(n)] = static_cast<float>(0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2.0 * x));
    }
    m_work.assign(static_cast<size_t>(m_frameLength), 0.0f);
    m_magnitude.assign(static_cast<size_t>(m_halfLength), 0.0f);
    m_reliability.assign(static_cast<size_t>(m_bands), 0.0f);
    m_functions.assign(static_cast<size_t>(m_bands), std::vector<float>(static_cast<size_t>(m_frameCount), 0.0f));
    for (int b = 0; b < m_bands; ++b) {
        // Builds one COnset per band, indexed by band, sized to the frame count and the half
        // spectrum; build fails as soon as one of them reports that it is invalid.
        m_onsets.push_back(std::make_unique<COnset>(b, m_binWidth, 4, m_frameCount, m_halfLength));
        if (!m_onsets.back()->IsValid()) {
            return false;
        }
    }
    return true;
}

void CDaLoopa::alApplyHanning(float* signal, int length)
{
    for (int i = 0; i < length; ++i) {
        signal[i] *= static_cast<float>(0.5 - 0.5 * std::cos(2.0 * kLoopPi * i / length));
    }
}

CDaLoopa::~CDaLoopa()
{
    if (m_fft) {
        dspfFFTDestroyInstance(m_fft);
    }
}

void CDaLoopa::analyseFrame(const float* signal, int frame)
{
    // Frame k reads signal[k * hop] up to k * hop + frameLength - 1; with the frame count from the
    // constructor, the last frame ends inside the length.
    const float* src = signal + static_cast<ptrdiff_t>(frame) * m_hop;
    for (int n = 0; n < m_frameLength; ++n) {
        m_work[static_cast<size_t>(n)] = src[n] * m_window[static_cast<size_t>(n)];
    }
    m_fft->dspfFFT(m_work.data(), m_work.data());
    dspfCompAbs(m_magnitude.data(), m_work.data(), m_halfLength);
    for (float& v : m_magnitude) {
        // Magnitudes this small are set to zero before the onset stage sees them.
        if (v < 1e-37f) {
            v = 0.0f;
        }
    }
    // Frame 0 only yields a spectrum. Frame k fills slot k - 1, so the last slot of each function
    // is never written and keeps the 0 it was given in build.
    if (frame < 1) {
        return;
    }
    for (int b = 0; b < m_bands; ++b) {
        m_functions[static_cast<size_t>(b)][static_cast<size_t>(frame - 1)] =
            m_onsets[static_cast<size_t>(b)]->onsOnsetComp(m_magnitude.data(), frame);
    }
}

void CDaLoopa::Process(const float* signal)
{
    // Clearing the results first means a run in which no band finds an interval leaves a tempo of
    // 0 and a loop of 0..0.
    m_tempo = 0.0f;
    m_chosen = -1;
    m_loopStart = 0;
    m_loopEnd = 0;
    for (int k = 0; k < m_frameCount; ++k) {
        analyseFrame(signal, k);
    }
    float best = -1.0f;
    for (int b = 0; b < m_bands; ++b) {
        COnset& onset = *m_onsets[static_cast<size_t>(b)];
        m_reliability[static_cast<size_t>(b)] = onset.onsOnsetProc(m_functions[static_cast<size_t>(b)].data());
        // Later bands win ties; a band without an interval is never chosen.
        if (onset.onsGetBeatInterval() > 0 && m_reliability[static_cast<size_t>(b)] >= best) {
            best = m_reliability[static_cast<size_t>(b)];
            m_chosen = b;
        }
    }
    if (m_chosen >= 0) {
        COnset& chosen = *m_onsets[static_cast<size_t>(m_chosen)];
        m_loopStart = chosen.onsGetStart(m_functions[static_cast<size_t>(m_chosen)].data()) * m_hop;
        m_loopEnd = chosen.onsGetIntersec(m_length, m_hop);
        const int interval = chosen.onsGetBeatInterval();
        // Band b counts as 2^b times 120 beats per interval. For example, band 0 at 44100 Hz with
        // a hop of 441 and an interval of 50 frames gives 120 * 44100 / 22050 = 240, which GetBPM
        // halves to 120.
        m_tempo = static_cast<float>(std::ldexp(120.0, m_chosen) * m_sampleRate /
                                     (static_cast<double>(interval) * m_hop));
    }
}

float CDaLoopa::GetBPM() const
{
    float bpm = m_tempo;
    // Negative, zero, NaN and infinite tempos all return 0 here, before the folding loops could
    // run on them.
    if (!(bpm > 0.0f) || !std::isfinite(bpm)) {
        return 0.0f;
    }
    while (bpm > 180.0f) {
        bpm *= 0.5f;
    }
    while (bpm < 50.0f) {
        bpm *= 2.0f;
    }
    return bpm;
}
