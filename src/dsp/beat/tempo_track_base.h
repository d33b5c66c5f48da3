#pragma once
// What both beat-tracker versions share: the onset tracker and its list, the
// beat-grid tracker with its saved warm-up state, the input position limit,
// the pre-analysis export and import, the two tracking passes and the
// result push.
#include "dsp/beat/beat_marks.h"
#include "dsp/beat/beat_track.h"
#include "dsp/beat/onset_tracking.h"
#include "dsp/beat/tempo_track_if.h"

#include <cstdint>
#include <vector>

class CTempoTrackBase : public CTempoTrack_If {
public:
    // Input positions are int32 frames; blocks reaching this many frames (a
    // margin below 2^31 for the onset tracker's flush) are ignored.
    static constexpr int64_t kMaxInputFrames = (int64_t{1} << 31) - (int64_t{1} << 20);

    ~CTempoTrackBase() override;
    CTempoTrackBase(const CTempoTrackBase&) = delete;
    CTempoTrackBase& operator=(const CTempoTrackBase&) = delete;

    int GetResult(CTempoTrackResultIf* sink, eTempoModes_t mode) override;
    float GetInitialBPMEstimate() override { return initialBpm; }

    // Creates the beat-grid tracker when none exists.
    int CheckForBeatTracker();

protected:
    CTempoTrackBase(int sampleRate, int channels);

    // Creates an onset tracker of its own when `external` is null; false when that fails.
    bool attachOnsetTracker(COnsetTracking* external);
    // False (the block is to be ignored) when the block would reach the position limit.
    bool admitBlock(int frames);
    bool channelsUsable(float** channels, int frames) const;
    // Finishing steps shared by both versions: onsets finished, a new tracker
    // warmed up over all onsets, its state saved, the pre-analysis done.
    int finishOnsetsAndWarmUp(CBeatMarksIf* beats);
    // Tracking passes: reset from the saved state, backwards from `start`,
    // then forwards to the last onset. Lists are cleared as they go.
    int trackPasses(float speed, int start, bool reanchor, bool adaptTempo, int snapStart, CBeatMarksIf* dynamic,
                    CBeatMarksIf* straight);
    // Clears the onsets and the onset tracker; resets the tracker to `start`.
    void resetShared(int trackerStart);
    int exportPreAnalysis(stBeatInfoEntry*& onsets, int* numOnsets, stBeatGrid*& grids, int* numGrids,
                          float* power);
    int importPreAnalysis(const stBeatInfoEntry* onsets, int numOnsets, const stBeatGrid* grids, float power,
                          int trackerStart);
    int setStartTempo(float bpm, int trackerStart);
    static int copyMark(CBeatMarksIf* list, stBeatInfo* out, int index);
    int onsetCount() const { return onsetMarks->GetNumOfMarks(); }
    stBeatInfoEntry* entriesOf(CBeatMarksIf* list);

    // Feeds the onset tracker the block's frames [from, from + frames).
    void feedOnsets(float** channels, int from, int frames);

    float initialBpm = 0.0f;
    float lastSpeed = 1.0f;
    stBeatGrid gridState[CBeatTrackIf::kGridCount] = {};
    float gridPower = 1.0f;
    int preAnalysisDone = 0;
    stBeatInfoEntry* onsetBuffer = nullptr;
    int sampleRate;
    int channels;
    CBeatMarksIf* onsetMarks = nullptr;
    CBeatMarksIf* trackerBeats = nullptr;  // the list the tracker writes
    CBeatTrackIf* beatTracker = nullptr;
    int externalOnsetTracker = 0;
    COnsetTracking* onsetTracker = nullptr;
    int64_t inputFrames = 0;
    std::vector<float*> piece;  // channel pointers into a block
};
