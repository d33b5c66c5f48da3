#pragma once
// The detector's second answer: a histogram of the per-block keys, weighted
// by their strength, read on the circle of fifths. Four circular sequences
// (the majors, the minors, each major with its relative minor, each major
// with its parallel minor) each give a direction on the circle; their
// weighted votes fall on the keys around that direction.
#include "dsp/key/key_names.h"

namespace dspKeyScan {

class CKeyHistogram {
public:
    // Key indices of the tonics in circle-of-fifths order from C.
    static constexpr int kFifths[kNumPitchClasses] = {3, 10, 5, 0, 7, 2, 9, 4, 11, 6, 1, 8};

    void Reset();
    void Add(int keyIndex, float strength);
    // The second key (0 .. 23) and its strength (the length of the major or
    // the minor sequence's direction, for a major or a minor answer).
    int GetKey(float* strength) const;
    const double* GetCounts() const { return m_adCount; }

private:
    double m_adCount[kNumKeys] = {};
};

} // namespace dspKeyScan
