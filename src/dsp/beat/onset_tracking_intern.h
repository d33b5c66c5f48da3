#pragma once
// The onset tracker: a spectral-difference onset function per frequency band
// (FFT of N frames every H frames), smoothed, with adaptive peak picking, and
// a final consolidation of the onsets into clusters at least 50 ms apart.
//
// Mode 0 (the beat trackers' mode) appends every picked onset; mode 1 keeps
// only the stronger of two onsets closer than 50 ms while processing. Bands
// are one (the whole spectrum), given by their edges in Hz, or automatic: one
// band until the first statistics interval has passed, then edges walked
// down the spectral centroid of the spectrum averaged over each interval.
#include "dsp/base/dsp_instance.h"
#include "dsp/beat/fir_filter.h"
#include "dsp/beat/onset_tracking.h"

#include <memory>
#include <vector>

class CdspfFFT_If;

class COnsetTrackingIntern : public COnsetTracking {
public:
    static constexpr int kMaxBands = 10;

    // 5000004 for a rate below 11025 Hz, 5000005 for channels <= 0, 5000003
    // for unusable bands (more than 10, missing edges). bandCount 0 selects
    // automatic bands in mode 0 and one band otherwise. updateMs 0 means 6000.
    static int CreateInstance(COnsetTracking*& out, int sampleRate, int channels, int mode, int bandCount,
                              const int* bandEdgesHz, int updateMs);

    ~COnsetTrackingIntern() override;

    int Process(float** channels, int frames) override;
    int FinishProcessing() override;
    int Reset() override;

    // Appends the per-frame mean of the channels / of interleaved frames.
    // At most the free room of the input buffer is taken; returns the frames taken.
    int PushIntoBuffer(float** channels, int frames);
    int PushIntoBuffer(const float* interleaved, int frames);
    void FlushBuffer(int frames);

    int GetFFTLength() const { return m_fftLength; }
    bool HasAutomaticBands() const { return m_autoBands; }
    // The bands in use as bin edges: band b covers bins edge b to edge b+1 - 1.
    std::vector<int> GetBandEdges() const;
    int GetHopSize() const { return m_hop; }
    // Onsets the last consolidation left untaken (dropped from the list).
    int GetUntakenOnsetCount() const { return m_untaken; }

private:
    struct Band {
        int lo = 0;
        int hi = 0;
        DspInstance<dspOnsetTracking::CFIRFilter> filter;
        std::vector<float> history;  // oldest first
        float movingAverage = 0.0f;
        float lastMinimum = 0.0f;
        float lastCentre = 0.0f;
        float lastValue = 0.0f;
        int lastFrame = 0;
        float acceptedSum = 0.0f;
        float acceptedCount = 0.0f;
        float rejectedSum = 0.0f;
        float rejectedCount = 0.0f;
    };

    COnsetTrackingIntern(int sampleRate, int channels, int mode, int updateMs);
    bool setUp(int bandCount, const int* bandEdgesHz);

    template <typename Sample>
    int pushMean(int frames, Sample sample);
    void runFrames(float& weight);
    void analyseFrame(float& weight);
    void probeAmplitude();
    void magnitudeSpectrum();
    void updateStatistics();
    void updateAutomaticBands();
    void ComputeFrequencyBands();
    void setBandEdges(const int* edges, int bandCount);
    float onsetStrength(const Band& band) const;
    float peakPicking(Band& band, float c, float before, float after);
    void locateOnset();
    void writeOnset(float sum, float weight);
    void consolidate();
    void resetBand(Band& band);

    int m_sampleRate;
    int m_channels;
    int m_mode;
    int m_fftLength;       // N
    int m_hop;             // H
    int m_kernelLength;    // M
    int m_historyLength;   // L
    int m_decayLength;     // Lw
    int m_mergeDistance;   // Dm
    int m_searchDepth;     // D
    int m_statsInterval;   // frames
    int m_framesSinceStats = 0;

    CdspfFFT_If* m_fft = nullptr;
    std::vector<float> m_spectrum2;
    std::vector<float> m_spectrum1;
    std::vector<float> m_spectrum0;
    std::vector<float> m_input;   // N + 32768 mono frames
    std::vector<float*> m_piece;  // channel pointers into the block being pushed
    int m_inputFill = 0;
    int m_inputStart = 0;         // track frame of m_input[0]
    int m_frameCounter = 0;

    std::vector<Band> m_bands;  // all 10 with automatic bands, of which m_bandCount are in use
    int m_bandCount = 1;
    bool m_autoBands = false;
    int m_lowestAutoEdge = 0;             // bins
    std::vector<float> m_averagedSpectrum; // N/2, automatic bands only
    std::vector<float> m_dbSpectrum;       // N/2
    std::vector<float> m_octaveSpread;     // floor(log2(N/2)) + 1
    std::vector<float> m_decay;
    std::vector<float> m_amplitudes;  // D + L/2, oldest first
    std::vector<int> m_positions;
    int m_onsetPosition = 0;
    float m_peakAmplitude = 0.0f;
    float m_lastMarkAmplitude = 1.0f;
    int m_untaken = 0;
};
