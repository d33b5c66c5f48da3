/*
 * Gives a filtered view of CBeatMarks. SetTransitionThreshold stores the indices of the entries
 * whose energy lies above the threshold, and after that the count and GetMark go through that
 * index list. Before any threshold has been set, both calls pass straight to the base class.
 */
#include "dsp/beat/onset_marks.h"

#include "dsp/base/dsp_result.h"

#include <cstddef>

int COnsetMarks::GetNumOfMarks() const
{
    return m_thresholdActive ? m_selectedCount : CBeatMarks::GetNumOfMarks();
}

int COnsetMarks::GetMark(int i)
{
    if (!m_thresholdActive) {
        return CBeatMarks::GetMark(i);
    }
    if (i < 0 || i >= m_selectedCount) {
        return -1;
    }
    stBeatInfoEntry* entries = nullptr;
    GetMarkBuffer(entries);
    // m_selected holds indices into the full entry buffer, so the selected index is mapped to its
    // index in that buffer here.
    return entries[m_selected[static_cast<size_t>(i)]].position;
}

int COnsetMarks::SetTransitionThreshold(float threshold)
{
    m_threshold = threshold;
    const int count = CBeatMarks::GetNumOfMarks();
    m_selected.clear();
    for (int i = 0; i < count; ++i) {
        // The comparison is strict, so an entry whose energy equals the threshold is hidden.
        if (GetTransitionEnergy(i) > threshold) {
            m_selected.push_back(i);
        }
    }
    m_selectedCount = static_cast<int>(m_selected.size());
    m_thresholdActive = 1;
    return kDspOk;
}
