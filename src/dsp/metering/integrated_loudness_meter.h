#pragma once
// One gated stage of the R128 meter: a sliding-window loudness meter whose
// window energy is stored as a gating block once the first whole window has
// arrived and then once every hop, up to the number of blocks that the length
// announced at Configure can hold. The stored energies are what the
// programme loudness and the loudness range are computed from.
#include "dsp/metering/windowed_loudness_meter.h"

#include <vector>

namespace dspMetering {

class CIntegratedLoudnessMeter {
public:
    // The largest accepted number of gating blocks: the count is held in 32
    // bits and the store's size in bytes must fit the allocator's int.
    static constexpr unsigned long long kdMaxNumGatingBlocks = 0x1FFFFFFFull;

    CIntegratedLoudnessMeter();
    virtual ~CIntegratedLoudnessMeter();
    CIntegratedLoudnessMeter(const CIntegratedLoudnessMeter&) = delete;
    CIntegratedLoudnessMeter& operator=(const CIntegratedLoudnessMeter&) = delete;

    // Sets up a window of windowMs with a hop of (1 - overlap) windows and a
    // store for the blocks of lengthInFrames frames (none when the window is
    // longer than that). 0; the windowed meter's code; 5000003 for a hop of
    // 0 frames or more blocks than kdMaxNumGatingBlocks; 1000001 when memory
    // could not be had.
    int Configure(int sampleRate, int channels, float windowMs, float overlap, unsigned long long lengthInFrames,
                  int blockSize);
    // Measures `frames` frames of the channel arrays (any count). 0; 5000003
    // for null arrays or a negative count; 5000002 when unconfigured.
    int ProcessNextBlock(const float* const* channels, int frames);
    void TearDown();

    bool IsMeasuring() const { return m_bIsMeasuring; }
    void SetIsMeasuring(bool on) { m_bIsMeasuring = on; }
    // The stored blocks and the maximum are dropped at the next ProcessNextBlock.
    void ResetResult() { m_bResetPending = true; }
    // Measuring on, result reset pending, window emptied at once; the
    // K-weighting state runs on.
    void ResetInstance();

    // Loudness of the current window, LUFS.
    float GetCurrentLoudness() const;
    // Largest loudness of a stored block; undefined before the first.
    float GetMaximumLoudness() const { return m_fMaxLoudness; }
    int GetGatingWindowSize() const { return m_iGatingWindow; }
    int GetGatingHopSize() const { return m_iGatingHop; }
    // Number of blocks stored so far.
    int GetCurrentGatingBlock() const { return m_iNumBlocks; }
    // Number of blocks the store can hold.
    int GetCapacity() const { return m_iCapacity; }
    int GetNumChannels() const { return m_iChannels; }
    // The stored block energies (GetCurrentGatingBlock of them).
    const float* GetGatingBlockEnergies() const { return m_pfEnergies; }

    void SetChannelConfig(const CLoudnessIf::ChannelType_t* types);
    void SetChannelWeights(const float* weights);

    // Over the first `count` stored energies: Energy2LUFS of the mean of those
    // strictly above the energies of both gates; `used` receives how many were
    // averaged. When none (or count is not positive) returns gateA.
    float CalculateMeanGatedLoudness(float gateA, float gateB, const int& count, int& used) const;
    // Appends to out, in block order, every one of the first `count` stored
    // energies strictly above the energy of `gate`.
    void FindEnergiesAboveThreshold(std::vector<float>& out, float gate, const int& count) const;

protected:
    const CWindowedLoudnessMeter& Windowed() const { return m_windowed; }

private:
    void applyPendingReset();
    void storeBlock();

    CWindowedLoudnessMeter m_windowed;
    int m_iChannels = 0;
    float* m_pfEnergies = nullptr;
    int m_iCapacity = 0;
    int m_iNumBlocks = 0;
    int m_iFramesUntilNextBlock = 0;
    float m_fMaxLoudness;
    int m_iGatingWindow = 0;
    int m_iGatingHop = 0;
    bool m_bIsMeasuring = true;
    bool m_bResetPending = false;
};

} // namespace dspMetering
