#pragma once
// Beat tracker version 1: onsets of the whole track, downbeat and meter
// analysis on overlapping windows of the buffered signal (two windows of
// mono frames at most), a start tempo from the best window's bar, the beat
// grid tracked backwards and forwards from its downbeat, and a straight grid.
#include "dsp/beat/downbeat.h"
#include "dsp/beat/tempo_track_base.h"

class CTempoTrack3 : public CTempoTrackBase {
public:
    // 1000001 when the window is not finite, not above 0 or too long for
    // the buffer, or the onset tracker cannot be created (rate below 11025
    // Hz, no channel); else 0. `onsetTracker` null: one of its own.
    static int CreateInstance(CTempoTrack3*& out, int sampleRate, int channels, float windowSeconds,
                              COnsetTracking* onsetTracker);
    static int DestroyInstance(CTempoTrack3*& p);

    ~CTempoTrack3() override;

    int Reset() override;
    int PreAnalysis(float** channels, int frames) override;
    int FinishPreAnalysis(bool useDownbeatTempo) override;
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

    int FindClosestBeatMark(stBeatInfoEntry* marks, int count, int position);
    // Builds the straight grid and its tempo from the dynamic marks.
    void ComputeStaticBeatMarks();

    const CDownbeat::stDownbeatResult& GetBestDownbeat() const { return bestDownbeat; }
    int GetWindowFrames() const { return windowFrames; }
    // Downbeat windows analysed since creation or the last Reset.
    int GetAnalysedWindows() const { return analysedWindows; }
    // Start tempo of a bar: beats per bar x 60 x rate / bar length, halved
    // while above 165 and doubled while below 65; 0 when not above 0.
    static float BarTempo(int beatsPerBar, int barLength, int sampleRate);

private:
    CTempoTrack3(int sampleRate, int channels, float windowSeconds, int windowFrames, int bufferFrames);
    bool build(COnsetTracking* onsetTracker);
    // Appends frames [from, from + frames) of the block (below half a window).
    void bufferPiece(float** channels, int from, int frames);
    // Analyses `length` buffered frames as a window starting at preOffset.
    void analyseWindow(int length);
    void offerWindowResult(CDownbeat::stDownbeatResult r);
    void addChannelSum(float** channels, int from, int frames, float* to);
    CBeatMarksIf* listOf(eTempoModes_t mode) { return beatMarks[mode == kTempoModeStraight ? 1 : 0]; }
    void refreshBeatBuffers();
    // Index of the mark of the list closest to the downbeat, and the bar's mark count.
    int downbeatMark(eTempoModes_t mode, int* marksPerBar);

    float* preBuffer = nullptr;
    int preBufferSize;
    float windowSeconds;
    float windowOverlap;
    int windowFrames;     // W
    stBeatInfoEntry* beatBuffer[2] = {nullptr, nullptr};
    int preFill = 0;
    int preOffset = 0;
    int timeSignature = -1;
    CDownbeat* downbeat = nullptr;
    CDownbeat::stDownbeatResult bestDownbeat;
    float straightBpm = 0.0f;
    CBeatMarksIf* beatMarks[2] = {nullptr, nullptr};
    int beatMusicOpt = 0;
    int analysedWindows = 0;
};
