#pragma once
// Loop-tempo estimator of the version-0 beat tracker: magnitude spectra of
// Blackman-windowed frames, an onset function per frequency band (COnset),
// and the beat interval of the most reliable band as a tempo and a loop.
#include <memory>
#include <vector>

class COnset;
class CdspfFFT_If;

class CDaLoopa {
public:
    // bands: at most 3, fewer when the Nyquist frequency is below a band's
    // top; length: frames of the signal handed to Process. 1000001 when the
    // objects cannot be built or the length holds no frame, else 0.
    static int CreateInstance(CDaLoopa*& out, int bands, int frameLength, int hop, int length, int sampleRate);
    static int DestroyInstance(CDaLoopa* p);

    ~CDaLoopa();
    CDaLoopa(const CDaLoopa&) = delete;
    CDaLoopa& operator=(const CDaLoopa&) = delete;

    // signal: `length` frames. Computes the tempo.
    void Process(const float* signal);
    // The tempo folded into 50..180 BPM; 0 when none was found.
    float GetBPM() const;
    // The loop found on the chosen band, in signal frames: its start (the
    // beat interval's strongest phase) and its end (the last whole interval
    // inside the length). Both 0 when no band found an interval. Nothing
    // reads them.
    int GetStart() const { return m_loopStart; }
    int GetIntersec() const { return m_loopEnd; }

    // In place: signal[i] *= 0.5 - 0.5 cos(2 pi i / length), the periodic Hann
    // window (0 at the first value, 1 at the middle of an even length). Nothing
    // in the tracker windows with it.
    static void alApplyHanning(float* signal, int length);

    int GetBandCount() const { return m_bands; }
    float GetReliability(int band) const { return m_reliability[static_cast<size_t>(band)]; }
    int GetChosenBand() const { return m_chosen; }

private:
    CDaLoopa(int bands, int frameLength, int hop, int length, int sampleRate);
    bool build();
    void analyseFrame(const float* signal, int frame);

    int m_bands;
    int m_frameLength;
    int m_halfLength;
    int m_hop;
    int m_length;
    int m_frameCount;
    int m_loopStart = 0;
    int m_loopEnd = 0;
    int m_sampleRate;
    std::vector<std::vector<float>> m_functions;
    std::vector<std::unique_ptr<COnset>> m_onsets;
    CdspfFFT_If* m_fft = nullptr;
    std::vector<float> m_window;
    std::vector<float> m_work;
    std::vector<float> m_magnitude;
    std::vector<float> m_reliability;
    float m_binWidth;
    float m_tempo = 0.0f;
    int m_chosen = -1;
};
