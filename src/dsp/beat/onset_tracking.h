#pragma once
// Onset tracker interface: turns an input signal, block by block, into a list
// of onsets (frame position and strength) for the beat tracker's stages.
#include "dsp/base/dsp_result.h"
#include "dsp/beat/onset_marks.h"

#include <cstdint>

class COnsetTracking {
public:
    // 5000003 for a rate below 11025 Hz or no channel; 1000001 when the
    // tracker cannot be built. Mode 0 with one band and 6 s statistics.
    static int CreateInstance(COnsetTracking*& out, float sampleRate, int channels);
    static int DestroyInstance(COnsetTracking*& p);

    virtual ~COnsetTracking();
    COnsetTracking(const COnsetTracking&) = delete;
    COnsetTracking& operator=(const COnsetTracking&) = delete;

    // channels: one array of `frames` floats per channel (null runs the
    // buffered frames only).
    virtual int Process(float** channels, int frames) = 0;
    virtual int FinishProcessing() = 0;
    virtual int Reset();

    stBeatInfoEntry* GetMarkBuffer();
    int GetNumOfOnsetMarks() const;
    int64_t GetOnsetTime(int i);     // -1 outside the list
    float GetOnsetEnergy(int i);     // -1.0 outside the list
    int AddOnset(int position, float energy);
    int ResetOnsets();
    CBeatMarksIf* GetOnsetMarks() { return &onsetMarks; }

    static int GetVersion(DspVersionKind kind);
    static const char* GetBuildDate();

protected:
    COnsetTracking() = default;
    // Allocates the list's first 8192 entries; false when that fails.
    bool allocateOnsetList();

    COnsetMarks onsetMarks;
};
