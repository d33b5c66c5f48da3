#pragma once
// Downbeat and meter analysis of one window of a track: from the track's
// onsets and the window's signal it finds the bar length, the beats per bar
// and the frame of a downbeat. Harmony change (chroma distance) and bass
// intensity at every onset are moved onto a fine regular grid; the bar period
// comes from their self-similarity, the bar phase from a comb over the grid.
#include "dsp/beat/beat_info.h"

#include <cstdint>
#include <vector>

class CChroma;
class CBassIntensity;

class CDownbeat {
public:
    struct stDownbeatResult {
        int32_t barLength = 0;        // frames
        float barScore = 0.0f;        // strength of the bar periodicity
        int32_t downbeatPosition = 0; // track frame
        float meterScore = 0.0f;      // 0..1, strength of the downbeat phase
        int32_t beatsPerBar = 0;
    };
    enum dbChromaDiffMetrics_t : int { kChromaDiffRms = 1 };
    enum Parameters_t : int { kWeight = 0 };

    static constexpr int kMaxGrid = 32768;    // grid steps and window onsets, exclusive
    static constexpr int kMaxBlock = 32768;

    static int CreateInstance(CDownbeat*& out, int sampleRate, int channels, int unused);
    static int DestroyInstance(CDownbeat*& p);

    int SetOnsetMarks(stBeatInfoEntry* onsets, int n);
    // 5000003 also for a window holding kMaxGrid or more onsets or grid steps.
    int SetAnalysisBounds(int start, int length);
    // The window's signal from its start on, in blocks of up to kMaxBlock frames.
    int Analyse(float** channels, int frames);
    int Process();
    int GetResults(stDownbeatResult* out) const;
    int Reset();
    int SetParam(Parameters_t parameter, float value);

    float GetGridStep() const { return m_fGridStep; }
    int GetGridCount() const { return m_iGridCount; }
    bool IsWindowComplete() const { return m_bSegmentDone; }

    int EstimateTatumPeriod();
    int CalcCDF(float** channels, int frames);
    int MapToTatumTime(float* values, float* scratch, int mode);
    int MatrixPeriodicityFunc(float* out, const float* values);
    static int CleanPeriodicityFunc(float* values, int n);
    int BestMeterMatch(const float* values, int period);
    static float ChromaDifference(const float* a, const float* b, dbChromaDiffMetrics_t metric);

    ~CDownbeat();
    CDownbeat(const CDownbeat&) = delete;
    CDownbeat& operator=(const CDownbeat&) = delete;

private:
    CDownbeat(int sampleRate, int channels);
    void ClearState();
    void EndSegment();
    int FindBarLag(const float* q, const float* e, int lags, float* strength) const;
    int FindBeatsPerBar(const float* q, const float* e, int lags, int barIndex) const;

    int m_iSampleRate;
    int m_iChannels;
    int m_iOnsetCount = 0;
    float m_fWeight = 0.5f;
    std::vector<int> m_aiOnsets;
    float* m_pfScratch = nullptr;
    float* m_pfEnhanced = nullptr;
    float* m_pfBassFunction = nullptr;
    float* m_pfHarmonyFunction = nullptr;
    CBassIntensity* m_pBass = nullptr;
    CChroma* m_pChroma = nullptr;
    int m_iWindowStart = 0;
    int m_iWindowLength = 0;
    int m_iMinLag = 0;
    int m_iMaxLag = 0;
    int m_iGridCount = 0;
    int m_iFirstOnset = 0;
    int m_iLastOnset = -1;
    int m_iCurrentFrame = 0;
    int m_iCurrentOnset = 0;
    int m_iNextBoundary = 0;
    float m_fGridStep = 0.0f;
    float m_afChroma[12] = {};
    float m_afPrevChroma[12] = {};
    bool m_bOnsetsSet = false;
    bool m_bBoundsSet = false;
    bool m_bSegmentDone = false;
    bool m_bResultReady = false;
    stDownbeatResult m_Result;
};
