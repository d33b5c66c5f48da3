#pragma once
// Low-frequency loudness at each onset of one segment of a track: the signal
// is mixed to mono and low-passed, and the RMS of a window centred on every
// onset is written to an output array (index relative to the segment's first
// onset). At the segment start the window is mirrored into the past, past its
// end into the future.
#include "dsp/base/ring_buffer.h"

class CParametricEqIf;

class CBassIntensity {
public:
    // 5000004 for a rate below 1, 5000005 for channels < 1, 5000003 for a
    // cut-off or window length not above 0, 1000001 when memory fails; else 0.
    static int CreateInstance(CBassIntensity*& out, int sampleRate, int channels, float cutoffHz,
                              float windowSeconds);
    static int DestroyInstance(CBassIntensity*& p);

    // The track's onset positions (onsetCount of them) and the output array
    // (one value per onset from the segment's first onset on). 5000003 for null.
    int SetPointers(int* onsets, float* out, int onsetCount);
    // A new segment of `length` frames starting at track frame `start`; its
    // first onset is onsets[firstOnset]. 5000003 for negative values.
    int InitSegment(int length, int start, int firstOnset);
    // Feeds the segment's signal in order; frames past the segment are ignored.
    int FeedInBuffer(float** channels, int frames);
    void Reset();

    int GetWindowLength() const { return m_iWindow; }

    ~CBassIntensity();
    CBassIntensity(const CBassIntensity&) = delete;
    CBassIntensity& operator=(const CBassIntensity&) = delete;

private:
    CBassIntensity(int sampleRate, int channels, float windowSeconds);
    void Step(float in);
    void Flush();

    int m_iSampleRate;
    int m_iChannels;
    int m_iSegmentLength = 0;
    int m_iWindow;
    int m_iFed = 0;          // virtual samples through the window (segment frames, then mirrored ones)
    int m_iHalfWindow;
    int m_iSegmentStart = 0;
    int m_iFirstOnset = 0;
    int m_iNextOnset = 0;
    double m_dSumOfSquares = 0.0;
    bool m_bPrimed = false;
    int* m_piOnsets = nullptr;
    int m_iOnsetCount = 0;
    float* m_pfOut = nullptr;
    float* m_pfMono = nullptr;
    CParametricEqIf* m_pLowPass = nullptr;
    CRingBuffer<float>* m_pRing = nullptr;
};
