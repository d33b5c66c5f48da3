#pragma once
// Records of the beat tracker: the element of every mark list (onsets and
// beats), the mark handed out to callers and one tempo hypothesis of the
// beat-grid tracker.
#include <cstdint>

struct stBeatInfoEntry {
    int32_t position = 0;    // frame of the mark
    float energy = 0.0f;     // strength of the onset, or of the onset matched at this beat
    float tempo = 0.0f;      // local tempo in BPM when written (0 in onset lists)
    float confidence = 0.0f; // tracking confidence 0..1 (0 in onset lists)
};
static_assert(sizeof(stBeatInfoEntry) == 16);

struct stBeatInfo {
    int32_t position = 0;
    float tempo = 0.0f;
    float confidence = 0.0f;
};

struct stBeatGrid {
    int32_t onsetIndex = 0;       // index of the onset last matched
    float lastBeat = 0.0f;        // frame of the last beat
    float period = 0.0f;          // frames
    float nextBeat = 0.0f;        // lastBeat + period
    float periodFactor = 0.0f;    // multiple of the reference period
    float invPeriodFactor = 0.0f; // 1 / periodFactor
    float tempo = 0.0f;           // BPM
    float smoothedScore = 0.0f;
    float score = 0.0f;
};
