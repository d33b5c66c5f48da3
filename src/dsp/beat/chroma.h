#pragma once
// Chroma vectors of the signal between two onsets: peak-picked, phase-checked
// magnitude spectra accumulated over overlapping frames and folded into the
// twelve pitch classes, counted from C (class 0 = C), normalised to a largest
// value of 1.
#include "dsp/base/ring_buffer.h"

class CdspfFFT_If;

class CChroma {
public:
    static constexpr int kNumClasses = 12;

    // 0, or 1000001 when the object or its arrays cannot be made.
    static int CreateInstance(CChroma*& out, int sampleRate, int channels);
    // 5000003 for null; else destroys, nulls p, 0.
    static int DestroyInstance(CChroma*& p);

    // Mixes the channels to their mean and analyses every complete frame.
    // Any block length: the input is taken in pieces the ring can hold.
    // 5000003 for null channels or a negative length.
    int Analyze(float** channels, int frames);
    // The chroma of everything fed since the last result (the previous
    // vector again when no frame has completed since then). 5000003 for null.
    int GetResults(float* chroma12);
    void Reset();
    // Analyses the next `frames` (<= N) buffered values, zero-filled to N,
    // then moves the read position on by the hop (at most `frames`).
    void ProcessBlock(int frames);
    // Wraps a phase into [-pi, pi).
    static float PrincArg(float phase);

    int GetFftLength() const { return m_iFftLength; }
    int GetHop() const { return m_iHop; }

    ~CChroma();
    CChroma(const CChroma&) = delete;
    CChroma& operator=(const CChroma&) = delete;

private:
    CChroma(int sampleRate, int channels);
    int Init();
    void KeepPeaks();

    int m_iSampleRate;
    int m_iChannels;
    int m_iFftLength;
    int m_iHop;
    int m_iFramesSinceResult = 0;
    float m_afLastChroma[kNumClasses] = {};
    float* m_pfMono = nullptr;
    float* m_pfFrame = nullptr;
    float* m_pfAccum = nullptr;
    float* m_pfMagnitude = nullptr;
    // The previous frame's spectrum: phases are taken only at the peaks that
    // need them, in this frame and the previous one.
    float* m_pfPrevFrame = nullptr;
    CRingBuffer<float>* m_pRing = nullptr;
    CdspfFFT_If* m_pFft = nullptr;
    bool m_bHavePrevPhase = false;
};
