#pragma once
// Implementation of the stretch engine (see stretch_if.h): the phase vocoder
// stretches by stretch x pitch, the fast resampler then changes the rate by
// the pitch, corrected for drift between the frames it wrote and the ideal
// output length.
//
// Buffers: per internal channel an input buffer (frames not yet consumed,
// from position 0) and an output buffer with 16 N floats of room before
// position 0, where the vocoder's first N/2 output frames (its latency) land
// while the start-up offset runs.
#include "dsp/timestretch/stretch_if.h"

#include <atomic>
#include <cstdint>

class CFastResample;

class CStretchMC : public CStretchIf {
public:
    CStretchMC(int blockSize, int channels, float sampleRate, CStretchMCIf::_stretch_proc_mode mode);
    ~CStretchMC() override;

    // Allocates the vocoder, the buffers and the resampler and leaves the
    // engine reset with both factors at 1.0: 0, or 1000001.
    int Init();
    // Frees every buffer, the resampler and the vocoder.
    void DeInit();

    int ProcessData(float** in, int numIn, float** out) override;
    int GetFramesNeeded(int blockSize) override;
    int GetFramesNeeded() override;
    int GetMaxFramesNeeded(float stretch, float pitch) override;
    int SetStretchQPitchFactor(float& stretch, float pitch, bool keepOutputLength) override;
    int SetStretchPitchQFactor(float stretch, float& pitch, bool keepOutputLength) override;
    int Reset() override;
    int FlushBuffer(float** out) override;
    int GetFramesBuffered() override;
    int SetStereoInputMode(CStretchMCIf::_StretchStereoInputMode_ mode) override;
    int SetCutOffFreq(float hz) override;
    int64_t GetTimePos() override;

    int GetCurrentInHopSize() const { return m_iInHop; }
    int GetCurrentOutHopSize() const { return m_iOutHop; }
    int GetFFTSize() const { return m_iFFTSize; }
    static int fftSizeForRate(float sampleRate);

private:
    static constexpr int kMaxChannels = 2;
    static constexpr int kResamplerBlock = 16384;

    // Factor setting.
    static bool factorsAllowed(float stretch, float pitch);
    int inHopForProduct(float product) const;
    static int evenOutHop(float product, int inHop);
    int setFactors(float& stretch, float& pitch, bool keepOutputLength, bool quantisePitch);
    void applyHops(int inHop, int outHop, float pitch, bool keepOutputLength);

    // Processing (stretch_mc_process.cpp).
    float driftCorrectedFactor();
    int primingHops() const;
    int inputNeededForHop() const;
    void appendInput(float** in, int frames);
    void runHop();
    void runPrimingHops();
    void runFlushHop();
    int flushLimit() const;
    int vocoderHop(float** outPtr);
    int resampleHop(float** outPtr, float factor);
    void dropInput(int frames);
    void deliverBlock(float** out, int frames);
    void addHopTotals(float factor);
    void setCutOffBinLimit(float hz);
    int64_t timePosNow() const;
    void publish();

    // The vocoder and the resampler.
    void* m_pPV = nullptr;
    CFastResample* m_pResampler = nullptr;
    float* m_apfInput[kMaxChannels] = {nullptr, nullptr};
    float* m_apfOutputBlock[kMaxChannels] = {nullptr, nullptr}; // allocations
    float* m_apfOutput[kMaxChannels] = {nullptr, nullptr};      // position 0, 16 N floats in

    // Factors.
    float m_fVocoderStretch = 1.f;
    float m_fPitch = 1.f;
    float m_fResampleFactor = 1.f;
    float m_fInvPitch = 1.f;
    float m_fSampleRate;
    double m_dInvVocoderStretch = 1.0;
    double m_dAppliedInvVocoderStretch = 1.0;

    // Sizes and fills.
    int m_iChannels;
    int m_iInputCapacity;
    int m_iOutputCapacity;
    int m_iBlockSize;
    int m_iFramesPerHopOut = 0;
    int m_iInputFill = 0;
    int m_iOutputFill = 0;
    int m_iFlushed = 0;
    int m_iInHop = 0;
    int m_iOutHop = 0;
    int m_iConsumedPerHop = 0;
    int m_iProducedPerHop = 0;
    int m_iFFTSize;
    int m_iStepsPerHop;
    int m_iStartPos = 0;
    int m_iStretchChangeOffset = 0;
    int m_iCutOffBinLimit;     // band limit in force
    int m_iCutOffBinSet;       // band limit last set from outside; Reset restores it
    int m_iPriming = 1;
    int m_iFineMode;
    int m_iResamplerAlwaysOn = 0;
    int m_iStereoInputMode = kStereoSumDifference;

    // Time bookkeeping.
    double m_dTimePos = 0.0;
    double m_dIdealOutTotal = 0.0;
    double m_dExpectedOutTotal = 0.0;
    double m_dTargetOutTotal = 0.0;
    double m_dResamplerError = 0.0;
    float m_fCorrectionSpan;

    // Published for readers on other threads.
    std::atomic<int64_t> m_atTimePos{0};
    std::atomic<int> m_atFramesBuffered{0};
};
