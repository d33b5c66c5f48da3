#pragma once
// Growable list of marks (onsets or beats), kept contiguous so that the
// tracker stages can walk it by pointer. Entries live on the ordinary heap
// (malloc/realloc/free). A pointer from GetMarkBuffer is valid only until the
// next call that can grow the list (AddMark, InsertMark, PutBuffers).
#include "dsp/beat/beat_info.h"

class CBeatMarksIf {
public:
    static int CreateInstance(CBeatMarksIf*& out);
    static int DestroyInstance(CBeatMarksIf* p);

    virtual ~CBeatMarksIf() = default;

    virtual int Reset() = 0;                      // zeroes every allocated entry, count 0
    virtual int FlushMarks(int keep) = 0;         // keeps the last `keep` entries, moved to the front
    virtual int GenerateInitialBuffers(int n) = 0;
    virtual int GetMarkBuffer(stBeatInfoEntry*& out) = 0; // returns the capacity
    virtual int GetNumOfMarks() const = 0;
    virtual float GetTransitionEnergy(int i) = 0; // -1.0 outside the list
    virtual int GetLastMark() = 0;                // -1 when empty
    virtual int RemoveLastMark() = 0;
    virtual int AddMark(int position, float energy) = 0;
    virtual int AddMark(int position, float energy, float tempo, float confidence) = 0;
    virtual int GetMark(int i) = 0;               // position, -1 outside the list
    virtual int SetTransitionEnergy(int i, float energy) = 0;
    virtual int SetTransitionThreshold(float threshold) = 0;
    virtual int PutBuffers(const stBeatInfoEntry* src, int n) = 0;
    virtual int InsertMark(int index, int position, float energy, float tempo, float confidence) = 0;

    // position(i + 1) - position(i); -1 for i outside 0 .. count-2.
    int GetDist(int i);
    // Walks from entry `start` while the distance to `position` does not grow
    // and returns the last index before it grows; at the last entry, that
    // index when it lies after `position`, else -1. -1 when start >= count-1.
    int GetClosestMarkIdx(int start, int position);
    // The first entry i >= index lying more than minDistance after entry
    // `index`: index becomes i and the distance is returned; -1 when none.
    int GetNextDist(int& index, int minDistance);
};

class CBeatMarks : public CBeatMarksIf {
public:
    CBeatMarks() = default;
    ~CBeatMarks() override;
    CBeatMarks(const CBeatMarks&) = delete;
    CBeatMarks& operator=(const CBeatMarks&) = delete;

    int Reset() override;
    int FlushMarks(int keep) override;
    int GenerateInitialBuffers(int n) override;
    int GetMarkBuffer(stBeatInfoEntry*& out) override;
    int GetNumOfMarks() const override { return m_count; }
    float GetTransitionEnergy(int i) override;
    int GetLastMark() override;
    int RemoveLastMark() override;
    int AddMark(int position, float energy) override;
    int AddMark(int position, float energy, float tempo, float confidence) override;
    int GetMark(int i) override { return i >= 0 && i < m_count ? m_entries[i].position : -1; }
    int SetTransitionEnergy(int i, float energy) override;
    int SetTransitionThreshold(float threshold) override;
    int PutBuffers(const stBeatInfoEntry* src, int n) override;
    int InsertMark(int index, int position, float energy, float tempo, float confidence) override;

private:
    // Makes room for one more entry; false (nothing changed) when that fails.
    bool growForOne();
    bool resize(int n);

    int m_capacity = 0;
    int m_count = 0;
    stBeatInfoEntry* m_entries = nullptr;
    int m_allocated = 0;
};
