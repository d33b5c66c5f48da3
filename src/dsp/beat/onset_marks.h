#pragma once
// The onset tracker's list: a mark list that can hide its weak onsets. Once a
// threshold is set, the count and the positions by index cover only the
// entries whose energy lies above it (as they stood when it was set); every
// other operation, the entry buffer included, still covers all entries.
#include "dsp/beat/beat_marks.h"

#include <vector>

class COnsetMarks : public CBeatMarks {
public:
    COnsetMarks() = default;

    int GetNumOfMarks() const override;
    int GetMark(int i) override;
    // Selects the entries with energy above the threshold, in order.
    int SetTransitionThreshold(float threshold) override;

private:
    std::vector<int> m_selected;  // indices of the entries above the threshold
    int m_selectedCount = 0;
    int m_thresholdActive = 0;
    float m_threshold = 0.0f;
};
