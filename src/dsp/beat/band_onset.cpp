/*
 * Per frequency band, computes an onset value for each incoming magnitude spectrum and, from a
 * whole onset function, its autocorrelation, beat interval, reliability, start phase and loop end.
 * onsOnsetComp keeps the latest m_spectra rows of the band's bins in m_history. onsOnsetProc
 * autocorrelates by a zero-padded FFT, lists peaks with onsPeakDet and compares the combs of the
 * two strongest unrelated peaks. onsGetStart and onsGetIntersec use the interval it stores, so
 * they follow it.
 */
#include "dsp/beat/band_onset.h"

#include "dsp/base/dsp_veclib.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr float kBandEdgesHz[3][2] = {{0.0f, 200.0f}, {800.0f, 2200.0f}, {4000.0f, 15000.0f}};
constexpr float kBandTiny = 1e-37f;

int bandBin(float hz, float binWidth)
{
    // Rounds to the nearest bin: with a 10 Hz bin width, 200 Hz is bin 20.
    return static_cast<int>(std::floor(hz / binWidth + 0.5f));
}

// Returns twice the smallest power of two at least frames, so the zero padding gives a linear
// rather than circular autocorrelation. For example, 300 frames give 1024.
int bandFftLength(int frames)
{
    int n = 1;
    while (n < frames) {
        n <<= 1;
    }
    return 2 * n;
}

} // namespace

COnset::COnset(int band, float binWidth, int spectra, int frames, int binCount)
    : m_spectra(std::max(4, spectra)),
      m_frames(std::max(1, frames)),
      m_fftLength(bandFftLength(std::max(1, frames)))
{
    dspVecLibDispatcher(-1);
    const int b = std::clamp(band, 0, 2);
    // Adds one bin on each side, clipped to the spectrum; the onset measure uses the two edge bins
    // only as neighbours.
    m_firstBin = std::max(0, bandBin(kBandEdgesHz[b][0], binWidth) - 1);
    m_lastBin = std::min(binCount - 1, bandBin(kBandEdgesHz[b][1], binWidth) + 1);
    m_width = std::max(0, m_lastBin - m_firstBin + 1);
    m_history.assign(static_cast<size_t>(m_spectra) * static_cast<size_t>(m_width), 0.0f);
    m_work.assign(static_cast<size_t>(m_fftLength), 0.0f);
    m_acf.assign(static_cast<size_t>(m_frames), 0.0f);
    dspfFFTCreateInstance(m_fft, m_fftLength, 1, CdspfFFT_If::kWindowRectangular);
}

COnset::~COnset()
{
    if (m_fft) {
        dspfFFTDestroyInstance(m_fft);
    }
}

float COnset::onsOnsetComp(const float* spectrum, int frame)
{
    const size_t w = static_cast<size_t>(m_width);
    // Shifts every row one place older (copy_backward, because the ranges overlap) and puts the
    // new band in front.
    std::copy_backward(m_history.begin(), m_history.end() - static_cast<std::ptrdiff_t>(w), m_history.end());
    std::copy(spectrum + m_firstBin, spectrum + m_firstBin + m_width, m_history.begin());
    if (frame <= 2) {
        return 0.0f;
    }
    const float* s0 = m_history.data();
    const float* s1 = s0 + w;
    const float* s2 = s1 + w;
    const float* s3 = s2 + w;
    float sum = 0.0f;
    for (int i = 1; i + 1 < m_width; ++i) {
        const float r = std::max({s2[i - 1], s2[i], s2[i + 1], s3[i]});
        const float m = std::min({s0[i - 1], s0[i], s0[i + 1]});
        // r is the largest of the older neighbourhood. Example: s2 {1,2,1} and s3 1 give r 2; s1 5
        // and s0 {3,4,3} give m 3, so the bin adds 5 - 2 = 3.
        if (r < s1[i] && r < m) {
            sum += std::max(s1[i], s0[i]) - r;
        }
    }
    return sum;
}

void COnset::autocorrelate(const float* function)
{
    std::fill(m_work.begin(), m_work.end(), 0.0f);
    std::copy(function, function + m_frames, m_work.begin());
    m_fft->dspfFFT(m_work.data(), m_work.data());
    const int half = m_fftLength / 2;
    // Packed spectrum as read here: DC at 0, Nyquist at half, and bin k's real part at k with its
    // imaginary part at half + k. Each entry becomes its power.
    m_work[0] *= m_work[0];
    m_work[static_cast<size_t>(half)] *= m_work[static_cast<size_t>(half)];
    for (int k = 1; k < half; ++k) {
        float& re = m_work[static_cast<size_t>(k)];
        float& im = m_work[static_cast<size_t>(half + k)];
        re = re * re + im * im;
        im = 0.0f;
    }
    m_fft->dspfIFFT(m_work.data(), m_work.data());
    const float scale = 1.0f / static_cast<float>(m_fftLength);
    for (int i = 0; i < m_frames; ++i) {
        m_acf[static_cast<size_t>(i)] = m_work[static_cast<size_t>(i)] * scale;
    }
}

int COnset::onsPeakDet(const float* values, int from, int n, std::vector<int>& positions)
{
    positions.clear();
    int i = from;
    // Skips the descent from `from`. With values {5,4,3,4,6,5} and from 0, the scan starts at 3
    // and lists only 4.
    while (i + 1 < n && values[i + 1] <= values[i]) {
        ++i;
    }
    for (++i; i + 1 < n; ++i) {
        if (values[i] > values[i - 1] && values[i] > values[i + 1]) {
            positions.push_back(i);
        }
    }
    return static_cast<int>(positions.size());
}

void COnset::combPositions(int lag)
{
    m_comb.clear();
    // Adds the sub-multiples lag/n for n from ceil(lag/25) down to 2, then the multiples inside
    // the function. Lag 60 with 200 frames gives 20, 30, 60, 120, 180.
    for (int n = (lag + 24) / 25; n >= 2; --n) {
        m_comb.push_back(lag / n);
    }
    for (int i = 1; i * lag <= m_frames - 1; ++i) {
        m_comb.push_back(i * lag);
    }
}

float COnset::onsGetRelComp(int& lag)
{
    lag = -1;
    float best = 0.0f;
    for (size_t p = 0; p < m_peakPositions.size(); ++p) {
        if (m_peakValues[p] > best) {
            best = m_peakValues[p];
            lag = m_peakPositions[p];
        }
    }
    // Peaks lie below frames - 1, so a found lag is itself in its comb and the mean never divides
    // by zero.
    if (lag <= 0) {
        return 0.0f;
    }
    combPositions(lag);
    double sum = 0.0;
    for (int c : m_comb) {
        sum += m_acf[static_cast<size_t>(c)];
    }
    return static_cast<float>(sum / static_cast<double>(m_comb.size()));
}

void COnset::zeroCombPeaks(int lag)
{
    combPositions(lag);
    for (size_t p = 0; p < m_peakPositions.size(); ++p) {
        for (int c : m_comb) {
            // Removing every peak within one lag of a comb position leaves the second pass the
            // best peak unrelated to the first.
            if (std::abs(m_peakPositions[p] - c) <= 1) {
                m_peakValues[p] = 0.0f;
                break;
            }
        }
    }
}

float COnset::onsOnsetProc(const float* function)
{
    m_bestLag = -1;
    m_reliability = 0.0f;
    if (!m_fft) {
        return 0.0f;
    }
    for (int i = 0; i < m_frames; ++i) {
        m_energy += function[i] * function[i];
    }
    autocorrelate(function);
    onsPeakDet(m_acf.data(), 2, m_frames, m_peakPositions);
    m_peakValues.clear();
    for (int p : m_peakPositions) {
        m_peakValues.push_back(m_acf[static_cast<size_t>(p)]);
    }
    // A silent band has no peak: no interval and reliability 0.
    int lag = -1;
    const float rel1 = onsGetRelComp(lag);
    if (lag <= 0) {
        return 0.0f;
    }
    m_bestLag = lag;
    zeroCombPeaks(lag);
    int second = -1;
    const float rel2 = onsGetRelComp(second);
    // kBandTiny keeps the ratio finite when no second peak remains. For example, rel1 0.6 and rel2
    // 0.2 give 3.
    m_reliability = (rel1 + kBandTiny) / (rel2 + kBandTiny);
    return m_reliability;
}

int COnset::onsGetStart(const float* function)
{
    m_bestStart = 0;
    const int interval = onsGetBeatInterval();
    if (interval <= 0) {
        return m_bestStart;
    }
    const int repeats = (m_frames + interval - 1) / interval;
    m_startScores.assign(static_cast<size_t>(interval), 0.0f);
    for (int i = 0; i < interval; ++i) {
        float sum = 0.0f;
        for (int k = 0; k < repeats; ++k) {
            // Indices wrap at the end: with 10 frames and interval 4, phase 3 sums indices 3, 7
            // and 1.
            sum += function[(i + static_cast<int64_t>(k) * interval) % m_frames];
        }
        m_startScores[static_cast<size_t>(i)] = sum;
    }
    std::vector<int> maxima;
    onsPeakDet(m_startScores.data(), 0, interval, maxima);
    const auto score = [this](int phase) { return m_startScores[static_cast<size_t>(phase)]; };
    for (int p : maxima) {
        // Takes the first maximum, then later ones only when strictly higher, so ties keep the
        // earliest phase.
        if (p == maxima.front() || score(p) > score(m_bestStart)) {
            m_bestStart = p;
        }
    }
    return m_bestStart;
}

int COnset::onsGetIntersec(int length, int hop) const
{
    const int64_t interval = static_cast<int64_t>(onsGetBeatInterval()) * hop;
    if (interval <= 0) {
        return -1;
    }
    const int64_t start = static_cast<int64_t>(m_bestStart) * hop;
    if (start >= length) {
        return static_cast<int>(start);
    }
    // Example: interval 50, hop 512, phase 3, length 100000. Start is 1536; 98464 / 25600 gives 3
    // whole intervals, so the result is 78336.
    return static_cast<int>(start + (length - start) / interval * interval);
}
