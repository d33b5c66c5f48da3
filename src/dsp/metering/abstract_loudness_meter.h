#pragma once
// Base of the loudness meters: K-weights blocks of non-interleaved channels
// through a type-6 level meter's filter and holds the channel weights of the
// loudness sum. Construct, Configure, then process blocks; a meter whose
// Configure failed is unconfigured and processes nothing.
#include "dsp/metering/loudness_if.h"

class CMeteringIf;

namespace dspMetering {

class CAbstractLoudnessMeter {
public:
    static constexpr int kiMaxNumChannels = 64;

    CAbstractLoudnessMeter();
    virtual ~CAbstractLoudnessMeter();
    CAbstractLoudnessMeter(const CAbstractLoudnessMeter&) = delete;
    CAbstractLoudnessMeter& operator=(const CAbstractLoudnessMeter&) = delete;

    // The channel-weighted mean-square energy the meter reports (0 below the
    // smallest normal float).
    virtual float GetCurrentEnergySum() const = 0;

    // Releases what the meter holds, then sets it up for `channels` channels
    // weighted by position and blocks of up to blockSize frames. 0; 5000005
    // for more than 64 channels; 5000003 for a block size not above 0; the
    // filter meter's code (5000004 for a rate, 5000005 for a channel count
    // not above 0); 1000001 when memory could not be had. On failure the
    // meter is left unconfigured.
    int Configure(int sampleRate, int channels, int blockSize);
    void TearDown();
    // Restarts the filter meter's maxima; the K-weighting state runs on.
    void ResetInstance();
    // Energy2LUFS of the current energy.
    float GetLUFS() const;
    // Copies one weight per channel (null is ignored).
    void SetChannelWeights(const float* weights);
    // Weights every channel by its type (null is ignored).
    void SetChannelConfig(const CLoudnessIf::ChannelType_t* types);

    bool IsConfigured() const { return m_pFilterMeter != nullptr; }
    int GetSampleRate() const { return m_iSampleRate; }
    int GetNumChannels() const { return m_iChannels; }
    int GetBlockSize() const { return m_iBlockSize; }
    // One weight per channel; null when unconfigured.
    const float* GetChannelWeights() const { return m_pfWeights; }

    // Weight of the channel at `index` of `channels` by position: 1 for the
    // first three, 0 for the fourth (low-frequency) channel of six or more,
    // +1.5 dB for the others.
    static float PositionWeight(int index, int channels);
    // Weight of a channel type: +1.5 dB for a surround channel, 0 for an
    // unused one, 1 otherwise.
    static float TypeWeight(CLoudnessIf::ChannelType_t type);

protected:
    // Interleaves frames [offset, offset + frames) of the channel arrays
    // (frames at most the block size) and K-weights them; returns the
    // filtered interleaved block, which the caller may change.
    float* WeightBlock(const float* const* channels, int offset, int frames);
    // True when channels holds a non-null array for every channel.
    bool ValidChannels(const float* const* channels) const;

    CMeteringIf* m_pFilterMeter = nullptr;
    float* m_pfInterleaved = nullptr;
    float* m_pfFiltered = nullptr;
    int m_iSampleRate = 0;
    int m_iChannels = 0;
    float* m_pfWeights = nullptr;
    int m_iBlockSize = 0;
};

} // namespace dspMetering
