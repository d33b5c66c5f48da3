#pragma once
// Summaries of a tracked beat list: the tempo most marks agree on, the walk
// to the mark closest to a frame, the folding of a bar's mark count into
// beats per bar, and the straight grid (one fixed period laid over the track,
// aligned to the tracked marks and a downbeat).
#include "dsp/beat/beat_info.h"
#include "dsp/beat/beat_marks.h"

#include <cstdint>

namespace dspbeat {

// Mean tempo of the marks inside the fullest histogram bin's window: bins of
// binWidth BPM from the lowest tempo, the window 2 x binWidth wide around
// the first fullest bin. 0 without marks or without a mark in the window.
float OverallTempo(const stBeatInfoEntry* marks, int count, float binWidth);

// Walks from mark 0 while the distance to `position` strictly decreases and
// returns the index reached (the earlier mark on equal distances); 0 for an
// empty list, without reading an entry.
int FindClosestBeatMark(const stBeatInfoEntry* marks, int count, int64_t position);

// Marks per bar as beats per bar: 0 stays 0; multiples of 12 are divided by
// 3 until they are none; then even counts above 10 are halved.
int FoldBeatsPerBar(int marksPerBar);

// The straight grid of a dynamic mark list.
class CStraightGrid {
public:
    // rate: frames per second (at least 1).
    explicit CStraightGrid(int sampleRate);
    ~CStraightGrid();
    CStraightGrid(const CStraightGrid&) = delete;
    CStraightGrid& operator=(const CStraightGrid&) = delete;

    // Fills `out` (cleared first) with the straight marks of the dynamic
    // marks and returns the straight tempo; 0 and an empty list when no
    // grid can be built (no marks, no usable tempo, a period below a frame).
    float Compute(const stBeatInfoEntry* marks, int count, int downbeatPosition, CBeatMarksIf& out);

    // Match sum of the dynamic marks with the marks shifted by `lag` frames:
    // the triangle kernel (half-width 10 ms) of each shifted mark's distance
    // to its closest mark, counting closest marks of at least the threshold
    // confidence.
    float autoCorrelateBeatmarks(const stBeatInfoEntry* marks, int count, int64_t lag, float threshold) const;

    double GetHalfWidth() const { return m_halfWidth; }
    // Kernel value at distance d (frames); 0 outside the half-width.
    float KernelAt(int64_t d) const;

private:
    double bracketLag(const stBeatInfoEntry* marks, int count, double periodFrames32) const;
    int bestPhase(const stBeatInfoEntry* marks, int count, double period, int downbeatPosition) const;

    int m_sampleRate;
    double m_halfWidth;   // 10 ms in frames
    int m_centre;
    int m_kernelSize;
    float* m_kernel = nullptr;
};

} // namespace dspbeat
