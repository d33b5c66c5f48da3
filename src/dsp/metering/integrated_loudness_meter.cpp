/*
 * Turns the windowed K-weighted energy into gating blocks and gated means. Configure sets the
 * window and hop and allocates one float per block that lengthInFrames can hold. ProcessNextBlock
 * cuts each call at block boundaries, feeds the windowed meter and stores the window energy
 * whenever a boundary is reached. ResetResult and ResetInstance only flag a result reset, which is
 * carried out at the start of the next ProcessNextBlock. The gated-mean and threshold queries read
 * the first stored energies.
 */
#include "dsp/metering/integrated_loudness_meter.h"

#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"
#include "dsp/metering/loudness_conversion.h"
#include "dsp/metering/loudness_if.h"
#include "dsp/metering/metering_if.h"

#include <algorithm>

namespace dspMetering {

CIntegratedLoudnessMeter::CIntegratedLoudnessMeter()
    : m_fMaxLoudness(CLoudnessIf::kfUndefinedLUFS)
{
}

CIntegratedLoudnessMeter::~CIntegratedLoudnessMeter()
{
    TearDown();
}

void CIntegratedLoudnessMeter::TearDown()
{
    dspfFree(m_pfEnergies);
    m_pfEnergies = nullptr;
    m_iCapacity = 0;
    m_iNumBlocks = 0;
    m_iChannels = 0;
    m_iGatingWindow = 0;
    m_iGatingHop = 0;
}

int CIntegratedLoudnessMeter::Configure(int sampleRate, int channels, float windowMs, float overlap,
                                        unsigned long long lengthInFrames, int blockSize)
{
    TearDown();
    const int result = m_windowed.Configure(sampleRate, channels, windowMs, blockSize);
    if (result != kDspOk) {
        return result;
    }
    m_iChannels = channels;
    m_iGatingWindow = m_windowed.GetWindowSize();
    // The hop is rounded to the nearest frame: a 19200-frame window with overlap 0.75 gives 19200
    // * 0.25 + 0.5 = 4800.5, so 4800 frames. An overlap of 1 or more gives 0 and the error below.
    const double hop = static_cast<double>(m_iGatingWindow) * (1.0 - static_cast<double>(overlap)) + 0.5;
    m_iGatingHop = hop > 0.0 ? static_cast<int>(hop) : 0;
    m_iFramesUntilNextBlock = m_iGatingWindow;
    m_fMaxLoudness = CLoudnessIf::kfUndefinedLUFS;
    m_iNumBlocks = 0;
    m_bResetPending = false;
    if (m_iGatingHop <= 0) {
        return kDspErrInvalidArgument;
    }
    const auto window = static_cast<unsigned long long>(m_iGatingWindow);
    // A window longer than the programme leaves the capacity at 0: the meter still measures
    // windows but stores no block.
    if (window > lengthInFrames) {
        return kDspOk;
    }
    // Blocks start at 0, hop, 2 hop and so on while a whole window still fits. For example, 480000
    // frames with the window and hop above give 460800 / 4800 + 1 = 97 blocks.
    const unsigned long long capacity = (lengthInFrames - window) / static_cast<unsigned long long>(m_iGatingHop) + 1;
    if (capacity > kdMaxNumGatingBlocks) {
        return kDspErrInvalidArgument;
    }
    m_pfEnergies = dspfMalloc(static_cast<int>(capacity));
    if (!m_pfEnergies) {
        return kDspErrMemory;
    }
    m_iCapacity = static_cast<int>(capacity);
    dspfSetZero(m_pfEnergies, m_iCapacity);
    return kDspOk;
}

void CIntegratedLoudnessMeter::applyPendingReset()
{
    m_iNumBlocks = 0;
    // Counting restarts from a whole window, so the first block after a reset again waits for a
    // full window.
    m_iFramesUntilNextBlock = m_iGatingWindow;
    m_fMaxLoudness = CLoudnessIf::kfUndefinedLUFS;
    m_bResetPending = false;
}

void CIntegratedLoudnessMeter::storeBlock()
{
    // Blocks taken while paused or past the capacity are dropped, but the caller still restarts
    // the hop count, so block timing stays the same.
    if (!m_bIsMeasuring || m_iNumBlocks >= m_iCapacity) {
        return;
    }
    const float energy = m_windowed.GetCurrentEnergySum();
    m_fMaxLoudness = std::max(m_fMaxLoudness, Energy2LUFS(energy));
    m_pfEnergies[m_iNumBlocks++] = energy;
}

int CIntegratedLoudnessMeter::ProcessNextBlock(const float* const* channels, int frames)
{
    if (frames < 0 || !channels) {
        return kDspErrInvalidArgument;
    }
    if (!m_windowed.IsConfigured() || m_iGatingHop <= 0) {
        return kDspErrNotApplicable;
    }
    if (m_bResetPending) {
        applyPendingReset();
    }
    for (int done = 0; done < frames;) {
        // Each piece stops at the next block boundary, so the stored energy is the window exactly
        // there, whatever the caller's block size.
        const int piece = std::min(frames - done, m_iFramesUntilNextBlock);
        const int result = m_windowed.ProcessFrames(channels, done, piece);
        if (result != kDspOk) {
            return result;
        }
        done += piece;
        m_iFramesUntilNextBlock -= piece;
        if (m_iFramesUntilNextBlock == 0) {
            storeBlock();
            m_iFramesUntilNextBlock = m_iGatingHop;
        }
    }
    return kDspOk;
}

void CIntegratedLoudnessMeter::ResetInstance()
{
    m_bIsMeasuring = true;
    m_bResetPending = true;
    m_windowed.ResetInstance();
}

float CIntegratedLoudnessMeter::GetCurrentLoudness() const
{
    return Energy2LUFS(m_windowed.GetCurrentEnergySum());
}

void CIntegratedLoudnessMeter::SetChannelConfig(const CLoudnessIf::ChannelType_t* types)
{
    m_windowed.SetChannelConfig(types);
}

void CIntegratedLoudnessMeter::SetChannelWeights(const float* weights)
{
    m_windowed.SetChannelWeights(weights);
}

float CIntegratedLoudnessMeter::CalculateMeanGatedLoudness(float gateA, float gateB, const int& count,
                                                           int& used) const
{
    used = 0;
    const int n = std::min(count, m_iNumBlocks);
    if (n <= 0) {
        return gateA;
    }
    // The higher of the two gates decides, since a block must pass both. The sum is kept in double
    // so that long sums of floats lose less precision.
    const float threshold = std::max(LUFS2Energy(gateA), LUFS2Energy(gateB));
    double sum = 0.0;
    int passed = 0;
    for (int i = 0; i < n; ++i) {
        if (m_pfEnergies[i] > threshold) {
            sum += static_cast<double>(m_pfEnergies[i]);
            ++passed;
        }
    }
    used = passed;
    if (passed == 0) {
        return gateA;
    }
    return Energy2LUFS(static_cast<float>(sum / passed));
}

void CIntegratedLoudnessMeter::FindEnergiesAboveThreshold(std::vector<float>& out, float gate,
                                                          const int& count) const
{
    const int n = std::min(count, m_iNumBlocks);
    if (n <= 0) {
        return;
    }
    out.reserve(out.size() + static_cast<size_t>(n));
    const float threshold = LUFS2Energy(gate);
    for (int i = 0; i < n; ++i) {
        if (m_pfEnergies[i] > threshold) {
            out.push_back(m_pfEnergies[i]);
        }
    }
}

} // namespace dspMetering
