#pragma once
// One frequency band of the loop-tempo estimator: its onset function (rises
// of the band's magnitude spectrum that stand out against the frames around
// them), the autocorrelation of that function, the band's beat interval (the
// highest autocorrelation peak) and how reliable that interval is (the comb
// of the interval against the comb of the best remaining peak).
#include <vector>

class CdspfFFT_If;

class COnset {
public:
    // band 0: 0..200 Hz, 1: 800..2200 Hz, 2: 4000..15000 Hz; binCount: bins
    // of the magnitude spectra handed in; frames: length of the onset function.
    COnset(int band, float binWidth, int spectra, int frames, int binCount);
    ~COnset();
    COnset(const COnset&) = delete;
    COnset& operator=(const COnset&) = delete;

    bool IsValid() const { return m_fft != nullptr; }

    // Keeps the band of the spectrum; the onset value of this frame (0 for frames 0..2).
    float onsOnsetComp(const float* spectrum, int frame);
    // Autocorrelation, peaks, beat interval and reliability of the function
    // (frames values); returns the reliability.
    float onsOnsetProc(const float* function);
    // Lists the strict local maxima of values[0..n) after the first descent
    // from index `from`; returns their count.
    static int onsPeakDet(const float* values, int from, int n, std::vector<int>& positions);
    // Beat interval in onset-function frames, -1 when the band found none.
    int onsGetBeatInterval() const { return m_bestLag > 0 ? m_bestLag : -1; }
    // The phase of the beat interval on which the function (frames values)
    // is strongest: its values summed per phase i over i, i + T, i + 2T, ...
    // (T the interval; ceil(frames / T) values, the indices wrapping at the
    // end), the position of the largest strict local maximum of these sums
    // after their first descent. 0 when there is no interval or no maximum.
    int onsGetStart(const float* function);
    // The loop end in signal frames: from the start (onsGetStart's phase
    // times the hop), the last whole multiple of the interval (times the
    // hop) inside `length` frames. -1 when there is no interval.
    int onsGetIntersec(int length, int hop) const;
    float GetReliability() const { return m_reliability; }
    int GetFirstBin() const { return m_firstBin; }
    int GetLastBin() const { return m_lastBin; }
    const std::vector<float>& GetAutocorrelation() const { return m_acf; }

private:
    void autocorrelate(const float* function);
    // Highest listed peak's lag and the mean autocorrelation over its comb;
    // 0 when no listed peak remains (lag -1).
    float onsGetRelComp(int& lag);
    void zeroCombPeaks(int lag);
    void combPositions(int lag);

    int m_firstBin;
    int m_lastBin;
    int m_width;
    int m_spectra;
    int m_frames;
    std::vector<int> m_peakPositions;
    std::vector<float> m_peakValues;
    std::vector<int> m_comb;
    int m_bestLag = -1;
    int m_bestStart = 0;
    int m_fftLength;
    CdspfFFT_If* m_fft = nullptr;
    std::vector<float> m_history;  // m_spectra x m_width, newest first
    std::vector<float> m_work;     // m_fftLength
    std::vector<float> m_acf;      // m_frames
    std::vector<float> m_startScores;  // one per phase of the interval
    float m_energy = 0.0f;
    float m_reliability = 0.0f;
};
