#pragma once
// The beat tracker as its callers see it: a whole track fed block by block
// (pre-analysis), then tracked (Process), read back as a tempo, beat marks at
// half-beat spacing, the marks per bar and the index of the first downbeat.
// A factory builds version 1 (CTempoTrack3, with downbeat analysis and a
// straight grid) or version 0 (CTempoTrack, with a loop-tempo estimate).
#include "dsp/beat/beat_info.h"

// Receives the results of one mode (GetResult); implemented by the caller.
class CTempoTrackResultIf {
public:
    virtual ~CTempoTrackResultIf() = default;
    virtual void SetOverallTempo(float bpm) = 0;
    virtual void SetBeatsPerBar(int beatsPerBar) = 0;
    virtual void SetFirstDownbeat(int index) = 0;
    virtual void SetNumBeats(int count) = 0;
    virtual void SetBeat(int index, float seconds, float tempo, float confidence) = 0;
};

class COnsetTracking;

class CTempoTrack_If {
public:
    enum eTempoTrackVersion_t : int { kTempoTrack = 0, kTempoTrack3 = 1 };
    enum eTempoModes_t : int { kTempoModeDynamic = 0, kTempoModeStraight = 1 };
    enum Version_t : int { kMajor = 0, kMinor = 1, kPatch = 2, kBuild = 3 };

    // out is set to null first. 1000001 when the build fails (also for an
    // unusable rate, channel count or window); 0 and null for an unknown version.
    static int CreateInstance(CTempoTrack_If*& out, int sampleRate, int channels, eTempoTrackVersion_t version,
                              float windowSeconds);
    // 5000003 for null; else destroys, sets p to null, returns 0.
    static int DestroyInstance(CTempoTrack_If*& p);
    static int GetVersion(Version_t part);
    static const char* GetBuildDate();

    virtual ~CTempoTrack_If() = default;

    virtual int Reset() = 0;
    virtual int PreAnalysis(float** channels, int frames) = 0;
    virtual int FinishPreAnalysis(bool useStartTempo) = 0;
    virtual int IsBPMEstimateReady() = 0;
    virtual float CalculateInitialBPMEstimate() = 0;
    virtual int GetPreAnalysisResult(stBeatInfoEntry*& onsets, int* numOnsets, stBeatGrid*& grids, int* numGrids,
                                     float* power, int* downbeatPosition, int* barLength) = 0;
    virtual int SetPreAnalysisResult(stBeatInfoEntry* onsets, int numOnsets, stBeatGrid* grids, int numGrids,
                                     float power, int downbeatPosition, int barLength) = 0;
    virtual float GetInitialBPMEstimate() = 0;
    virtual int SetInitialBPMEstimate(float bpm) = 0;
    virtual int Process(float speed, int startPosition, bool reanchor, bool adaptTempo) = 0;
    virtual int GetNumBeatMarks(eTempoModes_t mode) = 0;
    virtual float GetOverallTempo(eTempoModes_t mode) = 0;
    virtual int GetTimeSignatureIdx(eTempoModes_t mode) = 0;
    virtual int GetFirstDownBeatEstimate(int beatsPerBar, eTempoModes_t mode) = 0;
    virtual int GetBeatMark(stBeatInfo* out, int index, eTempoModes_t mode) = 0;
    virtual int SetBeatMusicOpt(bool enabled) = 0;
    virtual int GetResult(CTempoTrackResultIf* sink, eTempoModes_t mode) = 0;
};
