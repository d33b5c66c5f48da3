/*
 * CBeatMarks keeps its entries in one heap array, with m_count of them in use and m_capacity
 * allocated. Each insert into a full array grows it by exactly one entry through realloc.
 * m_allocated becomes 1 once GenerateInitialBuffers, PutBuffers or a growth has set up the array,
 * and from then on GenerateInitialBuffers refuses. The CBeatMarksIf helpers reach the list only
 * through the virtual accessors and GetMarkBuffer.
 */
#include "dsp/beat/beat_marks.h"

#include "dsp/base/dsp_result.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

int CBeatMarksIf::CreateInstance(CBeatMarksIf*& out)
{
    out = new (std::nothrow) CBeatMarks();
    return out ? kDspOk : kDspErrMemory;
}

int CBeatMarksIf::DestroyInstance(CBeatMarksIf* p)
{
    delete p;
    return kDspOk;
}

int CBeatMarksIf::GetDist(int i)
{
    // Entry i + 1 must also exist: with three marks only 0 and 1 give a distance.
    if (i < 0 || i > GetNumOfMarks() - 2) {
        return -1;
    }
    return GetMark(i + 1) - GetMark(i);
}

int CBeatMarksIf::GetClosestMarkIdx(int start, int position)
{
    const int count = GetNumOfMarks();
    if (start < 0 || start >= count - 1) {
        return -1;
    }
    stBeatInfoEntry* e = nullptr;
    GetMarkBuffer(e);
    // Distances are taken in 64 bits so that positions near the int limits cannot overflow the
    // subtraction. Example: marks 100, 200, 300 and position 190 from start 0 give distances 90,
    // 10, 110, so the walk returns 1.
    const auto distance = [&](int i) { return std::llabs(static_cast<int64_t>(e[i].position) - position); };
    int i = start;
    int64_t d = distance(i);
    // Equal distances keep the walk going, so of two equally close marks the later one wins.
    while (i + 1 < count) {
        const int64_t next = distance(i + 1);
        if (next > d) {
            return i;
        }
        ++i;
        d = next;
    }
    // The walk reached the last entry, which is returned only when it lies after position; a list
    // ending at or before position gives -1.
    return e[i].position > position ? i : -1;
}

int CBeatMarksIf::GetNextDist(int& index, int minDistance)
{
    const int count = GetNumOfMarks();
    if (index < 0 || index >= count) {
        return -1;
    }
    const int64_t from = GetMark(index);
    // The walk starts at index itself, so a negative minDistance returns index with distance 0.
    // from is 64-bit so that from + minDistance cannot overflow.
    for (int i = index; i < count; ++i) {
        if (GetMark(i) > from + minDistance) {
            index = i;
            return static_cast<int>(GetMark(i) - from);
        }
    }
    return -1;
}

CBeatMarks::~CBeatMarks()
{
    std::free(m_entries);
}

bool CBeatMarks::resize(int n)
{
    // realloc leaves the old block in place when it fails, so a false return changes nothing;
    // capacity becomes exactly n.
    void* grown = std::realloc(m_entries, static_cast<size_t>(n) * sizeof(stBeatInfoEntry));
    if (!grown) {
        return false;
    }
    m_entries = static_cast<stBeatInfoEntry*>(grown);
    m_capacity = n;
    m_allocated = 1;
    return true;
}

bool CBeatMarks::growForOne()
{
    // Only a full array is reallocated, and then to one more entry.
    return m_count < m_capacity || resize(m_count + 1);
}

int CBeatMarks::Reset()
{
    if (m_entries) {
        // Every allocated entry is cleared, not only the used ones, and the capacity stays.
        std::memset(static_cast<void*>(m_entries), 0, static_cast<size_t>(m_capacity) * sizeof(stBeatInfoEntry));
    }
    m_count = 0;
    return kDspOk;
}

int CBeatMarks::FlushMarks(int keep)
{
    // An out-of-range keep is clamped. Example: count 10 and keep 3 move entries 7..9 to 0..2;
    // memmove is used because the ranges may overlap.
    keep = std::clamp(keep, 0, m_count);
    if (keep > 0) {
        std::memmove(static_cast<void*>(m_entries), m_entries + (m_count - keep),
                     static_cast<size_t>(keep) * sizeof(stBeatInfoEntry));
    }
    m_count = keep;
    return kDspOk;
}

int CBeatMarks::GenerateInitialBuffers(int n)
{
    // There is only one initial allocation: after any allocation this returns
    // kDspErrNotApplicable. A zero-size request may yield a null pointer, which is accepted.
    if (m_allocated) {
        return kDspErrNotApplicable;
    }
    if (n < 0) {
        return kDspErrInvalidArgument;
    }
    auto* entries = static_cast<stBeatInfoEntry*>(std::malloc(static_cast<size_t>(n) * sizeof(stBeatInfoEntry)));
    if (!entries && n > 0) {
        return kDspErrMemory;
    }
    m_entries = entries;
    m_capacity = n;
    m_allocated = 1;
    return kDspOk;
}

int CBeatMarks::GetMarkBuffer(stBeatInfoEntry*& out)
{
    out = m_entries;
    // Returns the capacity, not the count; only GetNumOfMarks() entries hold marks.
    return m_capacity;
}

float CBeatMarks::GetTransitionEnergy(int i)
{
    return i >= 0 && i < m_count ? m_entries[i].energy : -1.0f;
}

int CBeatMarks::GetLastMark()
{
    return m_count > 0 ? m_entries[m_count - 1].position : -1;
}

int CBeatMarks::RemoveLastMark()
{
    if (m_count > 0) {
        --m_count;
    }
    return kDspOk;
}

int CBeatMarks::AddMark(int position, float energy)
{
    return AddMark(position, energy, 0.0f, 0.0f);
}

int CBeatMarks::AddMark(int position, float energy, float tempo, float confidence)
{
    return InsertMark(m_count, position, energy, tempo, confidence);
}

int CBeatMarks::SetTransitionEnergy(int i, float energy)
{
    if (i < 0 || i >= m_count) {
        return kDspErrInvalidArgument;
    }
    m_entries[i].energy = energy;
    return kDspOk;
}

int CBeatMarks::SetTransitionThreshold(float)
{
    return kDspOk;
}

int CBeatMarks::PutBuffers(const stBeatInfoEntry* src, int n)
{
    if (n < 0 || (n > 0 && !src)) {
        return kDspErrInvalidArgument;
    }
    if (m_allocated) {
        // An owned array only grows to hold n, never shrinks.
        if (m_capacity < n && !resize(n)) {
            return kDspErrMemory;
        }
    } else {
        // Without an owned array, a preset capacity must match n exactly; a null result of
        // resize(0) is accepted.
        const int capacity = m_capacity == 0 ? n : m_capacity;
        if (capacity != n) {
            return kDspErrInvalidArgument;
        }
        if (!resize(n) && n > 0) {
            return kDspErrMemory;
        }
    }
    if (n > 0) {
        std::memcpy(static_cast<void*>(m_entries), src, static_cast<size_t>(n) * sizeof(stBeatInfoEntry));
    }
    m_count = n;
    return kDspOk;
}

int CBeatMarks::InsertMark(int index, int position, float energy, float tempo, float confidence)
{
    if (index < 0 || index > m_count) {
        return kDspErrInvalidArgument;
    }
    if (!growForOne()) {
        return kDspErrMemory;
    }
    // Shifts the tail up by one. Example: count 4 and index 1 move entries 1..3 to 2..4; index ==
    // count appends.
    if (index < m_count) {
        std::memmove(static_cast<void*>(m_entries + index + 1), m_entries + index,
                     static_cast<size_t>(m_count - index) * sizeof(stBeatInfoEntry));
    }
    m_entries[index] = stBeatInfoEntry{position, energy, tempo, confidence};
    ++m_count;
    return kDspOk;
}
