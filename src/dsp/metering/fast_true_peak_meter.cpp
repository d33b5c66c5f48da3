/*
 * Finds per-channel true peaks by Hermite interpolation at outputRate / inputRate. Configure
 * clears all state, checks the setup, builds the resampler and sizes the peak store for one block
 * of interpolated values. ProcessNextBlock then feeds the store pieces of at most that block size,
 * each interpolated by the resampler, and the getters read what the store kept.
 */
#include "dsp/metering/fast_true_peak_meter.h"

#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"
#include "dsp/metering/peak_data.h"
#include "dsp/resample/fast_resample.h"

#include <algorithm>
#include <cmath>

namespace dspMetering {

CFastTruePeakMeter::CFastTruePeakMeter()
{
    dspVecLibDispatcher(-1);
}

CFastTruePeakMeter::~CFastTruePeakMeter()
{
    Reset();
}

void CFastTruePeakMeter::Reset()
{
    delete m_pResampler;
    m_pResampler = nullptr;
    m_peaks.Release();
    m_iChannels = 0;
    m_iBlockSize = 0;
}

int CFastTruePeakMeter::Configure(float inputRate, float outputRate, int channels, int blockSize)
{
    // Starting from Reset means a failed Configure leaves the peak store released, so
    // ProcessNextBlock does nothing until a later Configure succeeds.
    Reset();
    if (const int checked = CheckTruePeakSetup(inputRate, outputRate, channels, blockSize); checked != kDspOk) {
        return checked;
    }
    m_pResampler = new CFastResample(channels, blockSize, CFastResample::kInterpolationHermite);
    if (!m_pResampler || m_pResampler->Init() != kDspOk) {
        return kDspErrMemory;
    }
    m_iChannels = channels;
    m_iBlockSize = blockSize;
    m_fInputRate = inputRate;
    m_fOutputRate = outputRate;
    // The interpolator writes up to ceil(frames / step) + 1 values per call.
    const double step = static_cast<double>(inputRate / outputRate);
    // Example: 48000 to 198240 Hz gives a step of about 0.2421, so a block of 512 frames needs
    // ceil(2114.6) + 4 = 2119 values before RoundUp4.
    const double most = std::ceil(blockSize / step) + 4.0;
    if (most > 1e9) {
        return kDspErrMemory;
    }
    const int length = RoundUp4(std::max(static_cast<int>(most), 4));
    if (!m_peaks.Allocate(channels, length)) {
        return kDspErrMemory;
    }
    return kDspOk;
}

void CFastTruePeakMeter::ProcessNextBlock(float** in, int frames, float** out)
{
    if (!m_peaks.IsAllocated() || !in || frames < 0) {
        return;
    }
    const float step = m_fInputRate / m_fOutputRate;
    m_peaks.ProcessInBlocks(in, frames, out, m_iBlockSize, [this, step](float** block, int chunk, float** upsampled) {
        return m_pResampler->ProcessData(block, chunk, upsampled, step);
    });
}

void CFastTruePeakMeter::ProcessNextBlock(float* in, int frames, float* out)
{
    float* inList[1] = {in};
    float* outList[1] = {out};
    // A null out is passed on as a null list, not as a list that holds null.
    ProcessNextBlock(inList, frames, out ? outList : nullptr);
}

float CFastTruePeakMeter::GetPeakInLastBlock(int channel) const
{
    return m_peaks.PeakInLastBlock(channel);
}

float CFastTruePeakMeter::GetResamplingRatio() const
{
    return m_fInputRate > 0.f ? m_fOutputRate / m_fInputRate : 0.f;
}

} // namespace dspMetering
