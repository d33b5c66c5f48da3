/*
 * Shared machinery of the loudness meters. Configure first tears down any earlier setup, creates a
 * BS.1770 level meter used for its K-weighting filter, and allocates two block buffers of
 * blockSize x channels floats plus one weight per channel. WeightBlock interleaves a slice of the
 * caller's channel arrays and filters it into the second buffer for the derived meter to sum.
 * Weights start from channel position and can be replaced by explicit weights or by channel types.
 * TearDown releases everything and runs again from the destructor.
 */
#include "dsp/metering/abstract_loudness_meter.h"

#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"
#include "dsp/metering/loudness_conversion.h"
#include "dsp/metering/metering_if.h"

#include <climits>

namespace dspMetering {

namespace {
// exp(0.3453878): +1.5 dB, the surround weight of BS.1770.
constexpr float kSurroundWeight = 1.4125376f;
} // namespace

CAbstractLoudnessMeter::CAbstractLoudnessMeter()
{
    dspVecLibDispatcher(-1);
}

CAbstractLoudnessMeter::~CAbstractLoudnessMeter()
{
    TearDown();
}

float CAbstractLoudnessMeter::PositionWeight(int index, int channels)
{
    // Example: with 6 channels, indices 0 to 2 weigh 1, index 3 weighs 0 and indices 4 and 5 weigh
    // 1.4125. With 4 channels, index 3 weighs 1.4125, because the zero applies only to six or more
    // channels.
    if (index < 3) {
        return 1.f;
    }
    if (index == 3 && channels >= 6) {
        return 0.f;
    }
    return kSurroundWeight;
}

float CAbstractLoudnessMeter::TypeWeight(CLoudnessIf::ChannelType_t type)
{
    // Any type other than surround or unused weighs 1.
    switch (type) {
    case CLoudnessIf::kChannelSurround:
        return kSurroundWeight;
    case CLoudnessIf::kChannelUnused:
        return 0.f;
    default:
        return 1.f;
    }
}

int CAbstractLoudnessMeter::Configure(int sampleRate, int channels, int blockSize)
{
    // Tearing down first makes Configure repeatable, and it means that every failing return below
    // leaves the meter unconfigured.
    TearDown();
    if (channels > kiMaxNumChannels) {
        return kDspErrChannels;
    }
    if (blockSize <= 0) {
        return kDspErrInvalidArgument;
    }
    CMeteringIf* meter = nullptr;
    const int result = CMeteringIf::CreateInstance(meter, sampleRate, channels, CMeteringIf::kMeterLeq1770);
    if (result != kDspOk) {
        return result;
    }
    m_pFilterMeter = meter;
    m_pFilterMeter->SetAddDenormalNoise(true);
    m_iSampleRate = sampleRate;
    m_iChannels = channels;
    m_iBlockSize = blockSize;

    // The product is formed in 64 bits, and the block buffers are allocated only when their byte
    // size fits in an int. Otherwise they stay null and the check below reports a memory error.
    // For example, 16384 frames x 64 channels = 1,048,576 floats passes.
    const long long samples = static_cast<long long>(blockSize) * channels;
    m_pfWeights = dspfMalloc(channels);
    if (samples <= INT_MAX / static_cast<long long>(sizeof(float))) {
        m_pfInterleaved = dspfMalloc(static_cast<int>(samples));
        m_pfFiltered = dspfMalloc(static_cast<int>(samples));
    }
    if (!m_pfWeights || !m_pfInterleaved || !m_pfFiltered) {
        // TearDown here also frees whichever buffers did succeed and destroys the filter meter
        // just created.
        TearDown();
        return kDspErrMemory;
    }
    for (int c = 0; c < channels; ++c) {
        m_pfWeights[c] = PositionWeight(c, channels);
    }
    return kDspOk;
}

void CAbstractLoudnessMeter::TearDown()
{
    dspfFree(m_pfWeights);
    dspfFree(m_pfInterleaved);
    dspfFree(m_pfFiltered);
    if (m_pFilterMeter) {
        CMeteringIf::DestroyInstance(m_pFilterMeter);
    }
    m_pfWeights = nullptr;
    m_pfInterleaved = nullptr;
    m_pfFiltered = nullptr;
    m_iSampleRate = 0;
    m_iChannels = 0;
    m_iBlockSize = 0;
}

void CAbstractLoudnessMeter::ResetInstance()
{
    if (m_pFilterMeter) {
        m_pFilterMeter->Reset(true);
    }
}

float CAbstractLoudnessMeter::GetLUFS() const
{
    return Energy2LUFS(GetCurrentEnergySum());
}

void CAbstractLoudnessMeter::SetChannelWeights(const float* weights)
{
    // Before a successful Configure m_pfWeights is null, so this setter does nothing. weights must
    // hold m_iChannels values.
    if (!weights || !m_pfWeights) {
        return;
    }
    for (int c = 0; c < m_iChannels; ++c) {
        m_pfWeights[c] = weights[c];
    }
}

void CAbstractLoudnessMeter::SetChannelConfig(const CLoudnessIf::ChannelType_t* types)
{
    // As with SetChannelWeights, this is a no-op when unconfigured; types must hold m_iChannels
    // entries.
    if (!types || !m_pfWeights) {
        return;
    }
    for (int c = 0; c < m_iChannels; ++c) {
        m_pfWeights[c] = TypeWeight(types[c]);
    }
}

bool CAbstractLoudnessMeter::ValidChannels(const float* const* channels) const
{
    if (!channels) {
        return false;
    }
    for (int c = 0; c < m_iChannels; ++c) {
        if (!channels[c]) {
            return false;
        }
    }
    return true;
}

float* CAbstractLoudnessMeter::WeightBlock(const float* const* channels, int offset, int frames)
{
    const int n = m_iChannels;
    // Stereo takes a two-pointer path. The general path writes channel c into every n-th slot
    // starting at c, so with n = 3, frame 2 of channel 1 lands at index 7.
    if (n == 2) {
        const float* left = channels[0] + offset;
        const float* right = channels[1] + offset;
        for (int f = 0; f < frames; ++f) {
            m_pfInterleaved[2 * f] = left[f];
            m_pfInterleaved[2 * f + 1] = right[f];
        }
    } else {
        for (int c = 0; c < n; ++c) {
            const float* x = channels[c] + offset;
            float* y = m_pfInterleaved + c;
            for (int f = 0; f < frames; ++f) {
                y[f * n] = x[f];
            }
        }
    }
    // The input and output buffers are separate. frames must not exceed the block size the buffers
    // were sized for.
    m_pFilterMeter->ApplyFilterFunction(m_pfInterleaved, m_pfFiltered, frames);
    return m_pfFiltered;
}

} // namespace dspMetering
