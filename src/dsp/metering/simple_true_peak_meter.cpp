/*
 * Couples a fixed-factor upsampler with CChannelPeaks, which splits each call into configured
 * blocks, keeps the upsampled values and tracks the peaks. On top of that, the meter adds peak
 * positions, the resampling ratio and the list of overs. Configure picks the factor, creates the
 * upsampler and sizes the peak storage. Reset frees both; the destructor and every Configure begin
 * with it.
 */
#include "dsp/metering/simple_true_peak_meter.h"

#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"
#include "dsp/metering/channel_peaks.h"
#include "dsp/metering/peak_data.h"
#include "dsp/resample/simple_upsample.h"

#include <algorithm>
#include <cmath>

namespace dspMetering {

CSimpleTruePeakMeter::CSimpleTruePeakMeter()
{
    dspVecLibDispatcher(-1);
}

CSimpleTruePeakMeter::~CSimpleTruePeakMeter()
{
    Reset();
}

void CSimpleTruePeakMeter::Reset()
{
    delete m_pUpsampler;
    m_pUpsampler = nullptr;
    m_peaks.Release();
    m_iChannels = 0;
    m_iBlockSize = 0;
}

int CSimpleTruePeakMeter::Configure(float inputRate, float outputRate, int channels, int blockSize)
{
    Reset();
    if (const int checked = CheckTruePeakSetup(inputRate, outputRate, channels, blockSize); checked != kDspOk) {
        return checked;
    }
    // A 32000 Hz input is upsampled by 6 to 192000 Hz; a 48000 Hz input by 4 to 192000 Hz.
    const auto factor = inputRate < 44100.f ? CSimpleUpsample::kUpsampleBy6 : CSimpleUpsample::kUpsampleBy4;
    m_pUpsampler = new CSimpleUpsample();
    if (!m_pUpsampler || m_pUpsampler->Init(channels, blockSize, factor) != kDspOk) {
        return kDspErrMemory;
    }
    m_iChannels = channels;
    m_iBlockSize = blockSize;
    m_fInputRate = inputRate;
    m_iFactor = factor;
    m_fOutputRate = static_cast<float>(factor) * inputRate;
    // Leaves room for one block's upsampled values plus four, rounded to a multiple of 4;
    // blockSize 511 at x6 gives 3066 + 4 = 3070, which rounds to 3072.
    const int length = RoundUp4(blockSize * factor + 4);
    if (!m_peaks.Allocate(channels, length)) {
        return kDspErrMemory;
    }
    return kDspOk;
}

void CSimpleTruePeakMeter::ProcessNextBlock(float** in, int frames, float** out)
{
    if (!m_peaks.IsAllocated() || !in || frames < 0) {
        return;
    }
    m_peaks.ProcessInBlocks(in, frames, out, m_iBlockSize, [this](float** block, int chunk, float** upsampled) {
        return m_pUpsampler->ProcessData(block, chunk, upsampled);
    });
}

void CSimpleTruePeakMeter::ProcessNextBlock(float* in, int frames, float* out)
{
    float* inList[1] = {in};
    float* outList[1] = {out};
    // The one-entry list is passed only when out is given, so a null out still means no per-frame
    // data.
    ProcessNextBlock(inList, frames, out ? outList : nullptr);
}

float CSimpleTruePeakMeter::GetMaxTruePeak(int channel) const
{
    return m_peaks.MaxPeak(channel);
}

float CSimpleTruePeakMeter::GetPeakInLastBlock(int channel) const
{
    return m_peaks.PeakInLastBlock(channel);
}

float CSimpleTruePeakMeter::GetPeakPositionInLastBlock(int channel) const
{
    if (!m_peaks.valid(channel)) {
        return 0.f;
    }
    // Upsampled index i maps to input time (i + 1) / factor; index 5 at x4 reads 1.5 frames.
    return static_cast<float>(m_peaks.PeakPosition(channel) + 1) / static_cast<float>(m_iFactor);
}

float CSimpleTruePeakMeter::GetResamplingRatio() const
{
    return m_fInputRate > 0.f ? m_fOutputRate / m_fInputRate : 0.f;
}

int CSimpleTruePeakMeter::GetOversInLastBlock(int channel, float** result, int capacity, float threshold) const
{
    if (!m_peaks.valid(channel) || !result) {
        return 0;
    }
    const float* u = m_peaks.Upsampled()[channel];
    const int offset = m_peaks.LastChunkOffset();
    int count = 0;
    int lastFrame = -1;
    for (int j = 0; j < m_peaks.LastChunkLength(); ++j) {
        // Written as a negation, the test also skips NaN values.
        if (!(u[j] > threshold)) {
            continue;
        }
        const int index = offset + j;
        // Integer division groups the upsampled values by input frame; index 9 at x4 is frame 2,
        // position 2.25.
        const int frame = index / m_iFactor;
        const float position = static_cast<float>(index) / static_cast<float>(m_iFactor);
        // The values of one frame lie next to each other, so a new frame opens a new entry, and
        // later values of the same frame replace it only when larger.
        if (frame != lastFrame) {
            lastFrame = frame;
            if (count < capacity) {
                result[0][count] = u[j];
                result[1][count] = position;
            }
            // This is counted even past capacity, so the return value tells how many entries all
            // the overs would need.
            ++count;
        } else if (count <= capacity && u[j] > result[0][count - 1]) {
            result[0][count - 1] = u[j];
            result[1][count - 1] = position;
        }
    }
    return count;
}

} // namespace dspMetering
