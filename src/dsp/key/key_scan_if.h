#pragma once
// Musical key and tuning of a whole track. The caller creates one detector
// per track, feeds every decoded block in order through Process, asks
// GetOverallResults once at the end and destroys the detector.
//
// Inside: the channels are summed, resampled to 8192 Hz and high-passed at
// 75 Hz into a sample queue; every 4096 queued samples (0.5 s) form a block
// that updates the tuning estimate (72 resonators around the semitones of
// A3..G#5), a 12-value pitch-class profile (chroma) from an 8192-point
// spectrum, and the per-template key probabilities. The final key is a vote
// of four estimates; a per-block key histogram on the circle of fifths gives
// a second answer.
//
// Key indices and chroma positions count from A: 0 = A major, 1 = A# major,
// ..., 11 = G# major, 12 = A minor, ..., 23 = G# minor; -1 when no block was
// analysed or the track has no tonal content (fewer than 2 % of its blocks
// reach -80 dBFS RMS in the analysed band: silence, dither), and for a
// block whose window holds no such block. All memory is taken at creation,
// except the growth of the per-block key list. No locking: one thread per
// detector.
#include "dsp/base/dsp_allocator.h"

// Receives the full result of CKeyScan_If::GetResult, in the order of the
// operations below.
class CKeyScanResultIf {
public:
    virtual ~CKeyScanResultIf() = default;
    // result 0: the main answer; result 1: the second (histogram) answer.
    virtual void SetKey(int result, int keyIndex, float strength) = 0;
    virtual void SetChroma(const float* chroma12) = 0;
    virtual void SetKeyProbabilities(const float* probabilities24) = 0;
    virtual void SetFrequency(float concertPitchHz) = 0;
    virtual void SetNumEntries(int count) = 0;
    // One per analysed block: its position in the list, the time of the
    // block's answer in seconds (block start minus the 4 s chroma latency),
    // its key and strength.
    virtual void SetEntry(int position, float timeSeconds, int keyIndex, float strength) = 0;
};

class CKeyScan_If : public dspAllocated {
public:
    // Kind argument of GetVersion (see DspVersionKind).
    using Version_t = int;

    struct Results_t_tag {
        char keyName[1024];        // name of keyIndex, "-" for -1
        int keyIndex;              // -1 .. 23
        float strength;            // 0 .. 1
        float frequency;           // estimated concert pitch, Hz
        char secondKeyName[1024];  // name of secondKeyIndex
        int secondKeyIndex;        // -1 .. 23
        float secondStrength;
    };

    // Most frames one Process call may pass.
    static constexpr int kMaxFramesPerCall = 16384;

    // Builds a detector; out is set to null first and holds it on success.
    // 0; 5000004 for a sample rate below 8192; 5000005 for fewer than one
    // channel; 1000001 when memory could not be had. A concert pitch of 400
    // or less (or not a number) starts the tuning at 440 Hz. fastResampler
    // selects the cubic resampler instead of the windowed-sinc one.
    static int CreateInstance(CKeyScan_If*& out, int sampleRate, int channels, float concertPitch,
                              bool fastResampler);
    // 5000003 for null; else destroys the detector, p becomes null, 0.
    static int DestroyInstance(CKeyScan_If*& p);
    // Version 2.1.2.397: kind 3 gives 397, kind 1 gives 1, any other kind 2.
    static int GetVersion(CKeyScan_If::Version_t kind);
    // "Jan 25 2014".
    static const char* GetBuildDate();

    virtual ~CKeyScan_If() = default;
    CKeyScan_If(const CKeyScan_If&) = delete;
    CKeyScan_If& operator=(const CKeyScan_If&) = delete;

    // Feeds `frames` interleaved frames (or one array per channel) and
    // analyses every complete block. 0; 5000003 for a null pointer or a
    // frame count outside 1 .. 16384 (nothing is consumed).
    virtual int Process(const float* interleaved, int frames) = 0;
    virtual int Process(const float* const* planar, int frames) = 0;
    // The answer of the recent window (the last 15 blocks' chroma, one
    // template): key, strength, frequency; the second key is -1. chroma (12
    // floats) receives the windowed chroma when not null. 0.
    virtual int GetTempResults(CKeyScan_If::Results_t_tag* r, float* chroma) = 0;
    // The final answer; chroma (12 floats) and keyProbabilities (24 floats)
    // receive the overall chroma and the combined key probabilities when not
    // null. Always 0 (key -1 before the first complete block and without
    // tonal content).
    virtual int GetOverallResults(CKeyScan_If::Results_t_tag* r, float* chroma, float* keyProbabilities) = 0;
    // Hands the final answer and the per-block list to the sink. 0; 5000003
    // for null.
    virtual int GetResult(CKeyScanResultIf* sink) = 0;

protected:
    CKeyScan_If() = default;
};
