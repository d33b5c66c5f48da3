#pragma once
// What a caller keeps of the tracker's half-beat marks: every second mark,
// in the phase of the first downbeat, and the marks that start a bar.
#include <vector>

namespace dspbeat {

// Indices s, s + 2, s + 4, ... below count, s = firstDownbeat modulo 2 (0 when it is negative).
inline std::vector<int> KeptBeatMarks(int count, int firstDownbeat)
{
    std::vector<int> out;
    for (int i = firstDownbeat < 0 ? 0 : firstDownbeat % 2; i < count; i += 2) {
        out.push_back(i);
    }
    return out;
}

// Indices firstDownbeat, firstDownbeat + marksPerBar, ... below count; none
// without a bar (marksPerBar or firstDownbeat below 0, or marksPerBar 0).
inline std::vector<int> DownbeatMarks(int count, int firstDownbeat, int marksPerBar)
{
    std::vector<int> out;
    if (marksPerBar <= 0 || firstDownbeat < 0) {
        return out;
    }
    for (int i = firstDownbeat; i < count; i += marksPerBar) {
        out.push_back(i);
    }
    return out;
}

} // namespace dspbeat
