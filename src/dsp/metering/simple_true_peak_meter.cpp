#include "dsp/metering/simple_true_peak_meter.h"

#include "dsp/base/dsp_allocator.h"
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

void* CSimpleTruePeakMeter::operator new(std::size_t size) noexcept
{
    return dspAllocator::malloc(static_cast<int>(size), dspAlloc::kAlign4);
}

void CSimpleTruePeakMeter::operator delete(void* block) noexcept
{
    dspAllocator::free(block);
}

void CSimpleTruePeakMeter::Reset()
{
    delete m_pUpsampler;
    m_pUpsampler = nullptr;
    m_peaks.Release();
    m_iChannels = 0;
    m_iBlockSize = 0;
    m_iFramesLastBlock = 0;
    m_iUpsampledLastBlock = 0;
    m_iUpsampledOffset = 0;
    m_iUpsampledTotal = 0;
}

int CSimpleTruePeakMeter::Configure(float inputRate, float outputRate, int channels, int blockSize)
{
    Reset();
    if (!(inputRate > 0.f) || !(outputRate > 0.f)) {
        return kDspErrSampleRate;
    }
    if (channels < 1) {
        return kDspErrChannels;
    }
    if (blockSize < 1) {
        return kDspErrInvalidArgument;
    }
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
    m_peaks.BeginBlock();
    m_iUpsampledTotal = 0;
    float** inView = m_peaks.InView();
    float** outView = m_peaks.OutView();
    int done = 0;
    do {
        const int chunk = std::min(frames - done, m_iBlockSize);
        for (int c = 0; c < m_iChannels; ++c) {
            inView[c] = in[c] + done;
            outView[c] = out ? out[c] + done : nullptr;
        }
        processChunk(inView, chunk, out ? outView : nullptr, done);
        done += chunk;
    } while (done < frames);
    m_iFramesLastBlock = frames;
}

void CSimpleTruePeakMeter::processChunk(float** in, int frames, float** out, int /*frameOffset*/)
{
    float** upsampled = m_peaks.Upsampled();
    const int n = frames > 0 ? m_pUpsampler->ProcessData(in, frames, upsampled) : 0;
    m_iUpsampledOffset = m_iUpsampledTotal;
    m_iUpsampledLastBlock = n;
    for (int c = 0; c < m_iChannels; ++c) {
        m_peaks.AnalyseChunk(c, n, m_iUpsampledOffset);
        if (out && frames > 0) {
            DownsamplePeaks(upsampled[c], n, 1, out[c], frames, 1);
        }
    }
    m_iUpsampledTotal += n;
}

void CSimpleTruePeakMeter::ProcessNextBlock(float* in, int frames, float* out)
{
    float* inList[1] = {in};
    float* outList[1] = {out};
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
    int count = 0;
    int lastFrame = -1;
    for (int j = 0; j < m_iUpsampledLastBlock; ++j) {
        if (!(u[j] > threshold)) {
            continue;
        }
        const int index = m_iUpsampledOffset + j;
        const int frame = index / m_iFactor;
        const float position = static_cast<float>(index) / static_cast<float>(m_iFactor);
        if (frame != lastFrame) {
            lastFrame = frame;
            if (count < capacity) {
                result[0][count] = u[j];
                result[1][count] = position;
            }
            ++count;
        } else if (count <= capacity && u[j] > result[0][count - 1]) {
            result[0][count - 1] = u[j];
            result[1][count - 1] = position;
        }
    }
    return count;
}

} // namespace dspMetering
