/*
 * Measures true peaks through a general resampler that works on interleaved audio. Configure
 * creates the resampler and sizes an input block, an upsampled buffer and per-channel peak arrays.
 * ProcessNextBlock splits a call into configured blocks, and processChunk resamples, gain-corrects
 * and rectifies each block. processChunk also updates the last-block peak and position and the
 * running maximum, and can write per-frame peaks. The planar overload interleaves through
 * m_pfInput first, and both overloads reset the last-block values at the start of each call.
 */
#include "dsp/metering/true_peak_meter.h"

#include "dsp/base/dsp_allocator.h"
#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"
#include "dsp/metering/channel_peaks.h"
#include "dsp/metering/peak_data.h"
#include "dsp/resample/resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dspMetering {

namespace {
// 1 / 0.99: the resampler's gain.
constexpr float kGainCompensation = 1.0101009607f;
} // namespace

CTruePeakMeter::CTruePeakMeter()
{
    dspVecLibDispatcher(-1);
}

CTruePeakMeter::~CTruePeakMeter()
{
    Reset();
}

void CTruePeakMeter::Reset()
{
    if (m_pResampler) {
        ResampleDestroyInstance(&m_pResampler);
    }
    dspfFree(m_pfInput);
    dspfFree(m_pfUpsampled);
    dspfFree(m_pfPeakLast);
    dspfFree(m_pfMaxPeak);
    dspAllocator::free(m_piPeakPos);
    m_piPeakPos = nullptr;
    m_iChannels = 0;
    m_iBlockSize = 0;
    m_iUpsampledLength = 0;
}

int CTruePeakMeter::Configure(float inputRate, float outputRate, int channels, int blockSize, int zeroCrossings)
{
    Reset();
    if (const int checked = CheckTruePeakSetup(inputRate, outputRate, channels, blockSize); checked != kDspOk) {
        return checked;
    }
    const int created = ResampleCreateInstance(&m_pResampler, zeroCrossings, blockSize, channels, 0, 0);
    if (created != kDspOk) {
        // Nulling the handle keeps Reset from destroying an instance that was never created.
        m_pResampler = nullptr;
        return created;
    }
    // Room for everything one block can produce, whole frames plus slack.
    const double frames = std::ceil(static_cast<double>(blockSize) * outputRate / inputRate) + 8.0;
    // Guards the later conversion to int. Example: blockSize 1024 going from 44100 to 176400 Hz
    // gives ceil(4096) + 8 = 4104 frames.
    if (frames * channels > 1e9) {
        return kDspErrMemory;
    }
    // 4104 frames x 2 channels is 8208 floats, already a multiple of 4.
    m_iUpsampledLength = RoundUp4(static_cast<int>(frames) * channels);
    m_pfInput = dspfMalloc(blockSize * channels);
    m_pfUpsampled = dspfMalloc(m_iUpsampledLength);
    m_pfPeakLast = dspfMalloc(channels);
    m_pfMaxPeak = dspfMalloc(channels);
    m_piPeakPos = static_cast<int*>(dspAllocator::malloc(static_cast<int>(sizeof(int)) * channels, dspAlloc::kAlign16));
    if (!m_pfInput || !m_pfUpsampled || !m_pfPeakLast || !m_pfMaxPeak || !m_piPeakPos) {
        return kDspErrMemory;
    }
    dspfSetZero(m_pfInput, blockSize * channels);
    dspfSetZero(m_pfUpsampled, m_iUpsampledLength);
    dspfSetZero(m_pfPeakLast, channels);
    dspfSetZero(m_pfMaxPeak, channels);
    // A position of -1 means no block has been measured yet.
    std::fill(m_piPeakPos, m_piPeakPos + channels, -1);
    m_iChannels = channels;
    m_iBlockSize = blockSize;
    m_fInputRate = inputRate;
    m_fOutputRate = outputRate;
    return kDspOk;
}

void CTruePeakMeter::ProcessNextBlock(float* interleaved, int frames, float* out)
{
    if (!m_pfUpsampled || !m_pResampler || !interleaved || frames < 0) {
        return;
    }
    // Starting very low makes the first value of the call the peak, even when it is 0.
    std::fill(m_pfPeakLast, m_pfPeakLast + m_iChannels, -1e37f);
    std::fill(m_piPeakPos, m_piPeakPos + m_iChannels, 0);
    for (int done = 0; done < frames; done += m_iBlockSize) {
        const int chunk = std::min(frames - done, m_iBlockSize);
        // The offset is computed in size_t, so done x channels is not limited to int.
        const size_t at = static_cast<size_t>(done) * m_iChannels;
        processChunk(interleaved + at, chunk, out ? out + at : nullptr);
    }
}

void CTruePeakMeter::processChunk(const float* interleaved, int frames, float* out)
{
    // n is the number of interleaved output frames the resampler wrote for this chunk.
    const int n = Resample(m_pResampler, interleaved, m_pfUpsampled, m_fInputRate, m_fOutputRate, m_iChannels, frames);
    const int m = n * m_iChannels;
    // Gain and rectification run over m rounded up to 4, but never past the buffer. The floats
    // between m and padded are zeroed, so stale values from an earlier chunk cannot enter.
    const int padded = std::min(RoundUp4(m), m_iUpsampledLength);
    dspfRealMulC_I(m_pfUpsampled, kGainCompensation, padded);
    dspfSetZero(m_pfUpsampled + m, padded - m);
    dspfRealAbs_I(m_pfUpsampled, padded);
    for (int c = 0; c < m_iChannels; ++c) {
        for (int i = c; i < m; i += m_iChannels) {
            // Strict > keeps the first position on ties. The position is an interleaved index into
            // this chunk's upsampled buffer.
            if (m_pfUpsampled[i] > m_pfPeakLast[c]) {
                m_pfPeakLast[c] = m_pfUpsampled[i];
                m_piPeakPos[c] = i;
            }
        }
        // A chunk with no output leaves the maximum untouched, so the -1e37 start of the
        // last-block peak never reaches it.
        if (n > 0) {
            m_pfMaxPeak[c] = std::max(m_pfMaxPeak[c], m_pfPeakLast[c]);
        }
        if (out && frames > 0) {
            // Each channel is read and written with stride m_iChannels, so out can be interleaved
            // alongside the other channels.
            DownsamplePeaks(m_pfUpsampled + c, n, m_iChannels, out + c, frames, m_iChannels);
        }
    }
}

void CTruePeakMeter::ProcessNextBlock(float** in, int frames, float** out)
{
    if (!m_pfInput || !in || frames < 0) {
        return;
    }
    std::fill(m_pfPeakLast, m_pfPeakLast + m_iChannels, -1e37f);
    std::fill(m_piPeakPos, m_piPeakPos + m_iChannels, 0);
    for (int done = 0; done < frames; done += m_iBlockSize) {
        const int chunk = std::min(frames - done, m_iBlockSize);
        for (int f = 0; f < chunk; ++f) {
            for (int c = 0; c < m_iChannels; ++c) {
                m_pfInput[f * m_iChannels + c] = in[c][done + f];
            }
        }
        // The resampler has copied the input before it writes, so the
        // per-frame data may go back into the input buffer.
        processChunk(m_pfInput, chunk, out ? m_pfInput : nullptr);
        if (out) {
            for (int f = 0; f < chunk; ++f) {
                for (int c = 0; c < m_iChannels; ++c) {
                    out[c][done + f] = m_pfInput[f * m_iChannels + c];
                }
            }
        }
    }
}

// Resamples at most one block already in m_pfInput and returns the number of floats written
// (frames x channels). The values are gain-corrected but not rectified.
int CTruePeakMeter::Upsample(const int& frames)
{
    if (!m_pResampler || frames < 0) {
        return 0;
    }
    const int chunk = std::min(frames, m_iBlockSize);
    const int n = Resample(m_pResampler, m_pfInput, m_pfUpsampled, m_fInputRate, m_fOutputRate, m_iChannels, chunk);
    dspfRealMulC_I(m_pfUpsampled, kGainCompensation, n * m_iChannels);
    return n * m_iChannels;
}

int CTruePeakMeter::CopyInputToUpsampled(const int& frames)
{
    if (!m_pfInput || frames < 0) {
        return 0;
    }
    // The count is clamped to both the input block and the upsampled buffer.
    const int count = std::min(std::min(frames, m_iBlockSize) * m_iChannels, m_iUpsampledLength);
    std::memcpy(m_pfUpsampled, m_pfInput, sizeof(float) * static_cast<size_t>(count));
    return count;
}

int CTruePeakMeter::DownsamplePeakData(float* upsampled, int count, float* out, int frames, int offset)
{
    // Both pointers start at offset, and offset is added to the returned index; offset 8 with 10
    // values and 4 frames returns 18.
    return offset + DownsamplePeaks(upsampled + offset, count, 1, out + offset, frames, 1);
}

float CTruePeakMeter::pick(const float* values, int channels, int channel)
{
    // A negative channel asks for the largest value over all channels. A channel at or past the
    // count, or missing values, reads 0.
    if (!values || channel >= channels) {
        return 0.f;
    }
    if (channel >= 0) {
        return values[channel];
    }
    float best = 0.f;
    for (int c = 0; c < channels; ++c) {
        // Seeding with values[0] rather than 0 lets a negative result through, such as -1e37 when
        // no chunk has produced values yet.
        best = c == 0 ? values[c] : std::max(best, values[c]);
    }
    return best;
}

float CTruePeakMeter::GetPeakInLastBlock(int channel) const
{
    return pick(m_pfPeakLast, m_iChannels, channel);
}

float CTruePeakMeter::GetMaxPeak(int channel) const
{
    return pick(m_pfMaxPeak, m_iChannels, channel);
}

} // namespace dspMetering
