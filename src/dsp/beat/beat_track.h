#pragma once
// Beat-grid tracker: follows the beat through an onset list with seven
// competing period hypotheses (factors 4, 2, 1, 0.5, 6, 3 and 1.5 of a
// reference period of half a beat) and writes beat marks, forwards
// (ProcessData), backwards (ProcessDataBkwd) or as a warm-up (PreProcessData).
// The onset and beat lists belong to the caller.
#include "dsp/beat/beat_info.h"
#include "dsp/beat/beat_marks.h"

class CBeatTrackIf {
public:
    static constexpr int kGridCount = 7;

    // 5000003 for a null list, else 0 with a tracker on the ordinary heap.
    static int CreateInstance(CBeatTrackIf*& out, CBeatMarksIf* onsets, CBeatMarksIf* beats, float startTempo,
                              int sampleRate);
    static int DestroyInstance(CBeatTrackIf*& p);

    virtual ~CBeatTrackIf() = default;

    virtual int Reset(float tempo, const stBeatGrid* grids, float power, int start, int snapStart) = 0;
    virtual int Reset(float tempo, float speed, const stBeatGrid* grids, float power, int start) = 0;
    virtual int GetState(stBeatGrid*& grids, float* power) = 0;  // returns 7
    virtual int ProcessData() = 0;
    virtual int ProcessDataBkwd() = 0;
    virtual int PreProcessData() = 0;  // -1: nothing to do yet
    virtual int GetOnsetOffset(int period) = 0;
    virtual int SetUseEnergyRatio(float ratio) = 0;
    virtual int SetBPMAdapt(int adapt) = 0;
};

class CBeatTrack : public CBeatTrackIf {
public:
    CBeatTrack(CBeatMarksIf* onsets, CBeatMarksIf* beats, float startTempo, int sampleRate);

    int Reset(float tempo, const stBeatGrid* grids, float power, int start, int snapStart) override;
    int Reset(float tempo, float speed, const stBeatGrid* grids, float power, int start) override;
    int GetState(stBeatGrid*& grids, float* power) override;
    int ProcessData() override;
    int ProcessDataBkwd() override;
    int PreProcessData() override;
    int GetOnsetOffset(int period) override;
    int SetUseEnergyRatio(float ratio) override;
    int SetBPMAdapt(int adapt) override;

    // Sets up the seven hypotheses from the onsets (or the start tempo);
    // false (still uninitialised) with fewer than two onsets or no usable distance.
    bool Init();
    bool IsInitialised() const { return m_initialised != 0; }

    // Pulls the marks onto the onsets they nearly hit: a mark whose closest
    // onset lies nearer than half the distance to the next mark, and is not
    // the onset the previous moved mark took, moves onto it, and the marks
    // since the previous moved mark are spaced evenly between the two. The
    // last mark (which has no next one) stays. Nothing calls it.
    int ControlData();

    // The match score of one hypothesis: base^power, never below 5.8774718e-37
    // (also when the exponent would be out of range).
    static float MatchScore(float base, float power);

private:
    struct Match {
        float best = 0.0f;
        float offset = 0.0f;
        float absOffset = 0.0f;
        int grid = 0;
        int onset = 0;
    };
    enum class Direction { WarmUp, Forward, Backward };

    stBeatGrid& ref() { return m_grids[m_refGrid]; }
    int position(int i) { return m_onsets->GetMark(i); }
    float energy(int i) { return m_onsets->GetTransitionEnergy(i); }

    float smoothingFactor();
    void findBest(int start, Match& m, Direction direction);
    // Weight of onset i by the gaps around it (1, 0.5 or 0.25).
    float gapWeight(int i);
    float markEnergy();
    float markConfidence();
    float tempoInertia(const stBeatGrid& k) const;
    // One tracked beat: match, then move the grids on or restart them.
    void trackBeat(int start, Direction direction);
    void restartGrids(float tempo, Direction direction);
    // Steps shared by both resets: the grids and power, the periods of a
    // given tempo, the grid indices.
    void loadGrids(float tempo, const stBeatGrid* grids, float power);
    void findIndices();
    int chooseStart(int start, bool snap);
    int closestOnsetPosition(int position);
    // The onset closest to `position`, walking from onset `from`; -1 without onsets.
    int closestOnsetIndex(int from, int position);

    stBeatGrid m_grids[kGridCount] = {};
    float m_power = 1.0f;
    CBeatMarksIf* m_onsets;
    CBeatMarksIf* m_beats;
    int m_initialised = 0;
    int m_anchored = 0;
    int m_bpmAdapt = 1;
    int m_beatCount = 0;
    int m_refGrid = 2;
    int m_longestGrid = 4;
    int m_grid15 = 6;
    int m_refOnset = 0;
    float m_sampleRate;
    float m_startTempo;
    float m_powerBase = 0.1f;
    float m_energyRatio = 0.0f;
};
