#pragma once
// Beat tracker version 0: the onsets of the whole track and a start tempo
// from the loop-tempo estimator (CDaLoopa) on the first 24 s after the first
// onset, checked against a histogram of tracked beat periods. One beat list,
// no downbeat analysis and no straight grid; the mode argument is ignored.
#include "dsp/beat/tempo_track_base.h"

#include <memory>

class CTempoTrack : public CTempoTrackBase {
public:
    static constexpr int kLoopSeconds = 24;
    static constexpr int kMinLoopFrames = 4096;

    // 1000001 when the onset tracker (rate below 11025 Hz, no channel) or
    // the loop buffer cannot be created, else 0.
    static int CreateInstance(CTempoTrack*& out, int sampleRate, int channels, COnsetTracking* onsetTracker);
    static int DestroyInstance(CTempoTrack*& p);

    ~CTempoTrack() override;

    int Reset() override;
    int PreAnalysis(float** channels, int frames) override;
    int FinishPreAnalysis(bool useLoopTempo) override;
    int IsBPMEstimateReady() override;
    float CalculateInitialBPMEstimate() override;
    int GetPreAnalysisResult(stBeatInfoEntry*& onsets, int* numOnsets, stBeatGrid*& grids, int* numGrids,
                             float* power, int* downbeatPosition, int* barLength) override;
    int SetPreAnalysisResult(stBeatInfoEntry* onsets, int numOnsets, stBeatGrid* grids, int numGrids, float power,
                             int downbeatPosition, int barLength) override;
    int SetInitialBPMEstimate(float bpm) override;
    int Process(float speed, int startPosition, bool reanchor, bool adaptTempo) override;
    int GetNumBeatMarks(eTempoModes_t mode) override;
    float GetOverallTempo(eTempoModes_t mode) override;
    int GetTimeSignatureIdx(eTempoModes_t mode) override;
    int GetFirstDownBeatEstimate(int beatsPerBar, eTempoModes_t mode) override;
    int GetBeatMark(stBeatInfo* out, int index, eTempoModes_t mode) override;
    int SetBeatMusicOpt(bool enabled) override;

    // Tempo of the most frequent tracked beat period (100-frame bins, 50 to
    // 240 BPM); bins: the number of non-empty bins. 0 without a beat in range.
    int CalculateBeatHistogram(int& bins);
    // The loop tempo checked against the beat histogram's: the histogram's
    // when they differ by more than 6 %; then doubled when at most 55.
    static float ChooseStartTempo(float loopTempo, float histogramTempo);

    int GetLoopFill() const { return loopFill; }
    int GetLoopDropped() const { return loopDropped; }
    bool HasLoopBuffer() const { return loopBuffer != nullptr; }
    // The buffered signal (loopFill frames); null once released.
    const float* GetLoopBuffer() const { return loopBuffer.get(); }

private:
    CTempoTrack(int sampleRate, int channels);
    bool allocateLoopBuffer();
    void bufferPiece(float** channels, int from, int frames);
    void appendSum(float** channels, int from, int frames);
    void dropFront(int frames);
    void alignToFirstOnset();
    float loopTempo();

    std::unique_ptr<float[]> loopBuffer;
    int loopFrames;    // W: 24 s
    int aligned = 0;
    stBeatInfoEntry* beatBuffer = nullptr;
    int loopFill = 0;
    int loopDropped = 0;
    CBeatMarksIf* beatMarks = nullptr;
};
