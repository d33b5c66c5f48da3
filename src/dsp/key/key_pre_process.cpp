/*
 * Turns caller audio blocks into a mono stream at the target rate for the detector. Each Process
 * overload sums the channels into m_pfMix. finish then resamples that sum with whichever converter
 * Init made, high-passes it in place and appends it to the queue. Init must run before Process: it
 * makes the converter and then, through SetParamTargetSampleRate, the filter and the buffers sized
 * from maxBlock.
 */
#include "dsp/key/key_pre_process.h"

#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"
#include "dsp/key/engine_factory.h"
#include "dsp/key/key_eq.h"
#include "dsp/resample/fast_resample.h"
#include "dsp/resample/resample.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace dspKeyScan {
namespace {

// Slack of the resampled count over frames x factor (time carried between calls).
constexpr int kOutputSlack = 2;

} // namespace

int CKeyPreProcess::CreateInstance(CKeyPreProcess*& out, int inputRate, int targetRate, int channels,
                                   int maxBlock, int fastResampler)
{
    // Cleared first so that out is null when the arguments are rejected.
    out = nullptr;
    if (inputRate < 1 || targetRate < 1 || channels < 1 || maxBlock < 1) {
        return kDspErrInvalidArgument;
    }
    return AdoptInitialised(out, new CKeyPreProcess(inputRate, targetRate, channels, maxBlock, fastResampler != 0));
}

int CKeyPreProcess::DestroyInstance(CKeyPreProcess*& p)
{
    return dspDestroyObject(p);
}

CKeyPreProcess::CKeyPreProcess(int inputRate, int targetRate, int channels, int maxBlock, bool fastResampler)
    : m_iChannels(channels), m_iInputRate(inputRate), m_iTargetRate(targetRate), m_iMaxBlock(maxBlock),
      m_bFastResampler(fastResampler)
{
    dspVecLibDispatcher(-1);
}

CKeyPreProcess::~CKeyPreProcess()
{
    ResampleDestroyInstance(&m_pResampler);
    delete m_pFastResampler;
    if (m_pHighPass) {
        CEqIf::DestroyInstance(m_pHighPass);
    }
    dspfFree(m_pfMix);
    dspfFree(m_pfOut);
}

int CKeyPreProcess::GetMaxOutputFrames(int frames) const
{
    const double factor = static_cast<double>(m_iTargetRate) / m_iInputRate;
    // The slack covers time carried between calls; e.g. 1024 frames from 44100 to 11025 Hz give
    // ceil(256) + 2 = 258.
    return static_cast<int>(std::ceil(frames * factor)) + kOutputSlack;
}

int CKeyPreProcess::Init()
{
    if (m_bFastResampler) {
        m_pFastResampler = new CFastResample(1, m_iMaxBlock, CFastResample::kInterpolationHermite);
        // Either a null converter or a failed Init is reported as a memory error.
        if (!m_pFastResampler || m_pFastResampler->Init() != kDspOk) {
            return kDspErrMemory;
        }
    } else if (ResampleCreateInstance(&m_pResampler, kZeroCrossings, m_iMaxBlock, 1, 0, 1) != kDspOk) {
        m_pResampler = nullptr;
        return kDspErrMemory;
    }
    // This also makes the filter and buffers; m_pHighPass is still null here, so the early return
    // for an unchanged rate does not apply.
    return SetParamTargetSampleRate(m_iTargetRate);
}

int CKeyPreProcess::SetParamTargetSampleRate(int targetRate)
{
    if (targetRate < 1) {
        return kDspErrInvalidArgument;
    }
    if (targetRate == m_iTargetRate && m_pHighPass) {
        return kDspOk;
    }
    // The parts of the new rate are made before the old ones go, so that a
    // failure leaves the pre-processor working at its old rate.
    const int oldRate = m_iTargetRate;
    // Set before the sizing below, because GetMaxOutputFrames reads the target rate.
    m_iTargetRate = targetRate;
    CEqIf* highPass = nullptr;
    if (CEqIf::CreateInstance(highPass, m_iTargetRate, 1, CEqIf::kHighPass) == kDspOk) {
        // A single-channel filter at the target rate with quality 1. Per the filter's own rule of
        // passing input unchanged below 0.005 x the rate, any target above 15000 Hz leaves 75 Hz
        // below that limit.
        highPass->SetFilterParameter(kHighPassHz, 0.f, 1.f);
    }
    // The sum is resampled in place: room for the larger of input and output.
    const int room = std::max(m_iMaxBlock, GetMaxOutputFrames(m_iMaxBlock));
    float* mix = dspfMalloc(room);
    // One frame more than the sum buffer for the cubic resampler's output; the sinc path writes
    // back into m_pfMix and needs none.
    float* out = m_bFastResampler ? dspfMalloc(room + 1) : nullptr;
    const bool made = highPass && mix && (!m_bFastResampler || out);
    if (made) {
        // After the swaps the locals hold the old parts, freed below; on failure they still hold
        // whatever new parts were made.
        std::swap(highPass, m_pHighPass);
        std::swap(mix, m_pfMix);
        std::swap(out, m_pfOut);
    } else {
        m_iTargetRate = oldRate;
    }
    if (highPass) {
        CEqIf::DestroyInstance(highPass);
    }
    dspfFree(mix);
    dspfFree(out);
    return made ? kDspOk : kDspErrMemory;
}

int CKeyPreProcess::Process(const float* interleaved, CRingBuffer<float>* queue, int* frames)
{
    if (!interleaved || !queue || !frames || *frames < 1 || *frames > m_iMaxBlock) {
        return kDspErrInvalidArgument;
    }
    const int n = *frames;
    for (int i = 0; i < n; ++i) {
        // The offset is widened to ptrdiff_t before the multiply. Channels add unscaled, so a
        // stereo frame (0.5, 0.5) becomes 1.0.
        const float* frame = interleaved + static_cast<std::ptrdiff_t>(i) * m_iChannels;
        float sum = frame[0];
        for (int c = 1; c < m_iChannels; ++c) {
            sum += frame[c];
        }
        m_pfMix[i] = sum;
    }
    *frames = finish(queue, n);
    return kDspOk;
}

int CKeyPreProcess::Process(const float* const* planar, CRingBuffer<float>* queue, int* frames)
{
    if (!planar || !queue || !frames || *frames < 1 || *frames > m_iMaxBlock) {
        return kDspErrInvalidArgument;
    }
    for (int c = 0; c < m_iChannels; ++c) {
        if (!planar[c]) {
            return kDspErrInvalidArgument;
        }
    }
    const int n = *frames;
    // The first channel is copied and the rest added in place, giving the same sum as the
    // interleaved path.
    std::copy(planar[0], planar[0] + n, m_pfMix);
    for (int c = 1; c < m_iChannels; ++c) {
        dspfRealAdd_I(m_pfMix, planar[c], n);
    }
    *frames = finish(queue, n);
    return kDspOk;
}

int CKeyPreProcess::finish(CRingBuffer<float>* queue, int frames)
{
    float* out = m_pfMix;
    int produced = 0;
    if (m_bFastResampler) {
        float* in[1] = {m_pfMix};
        float* to[1] = {m_pfOut};
        // Input samples per output sample: 44100 to 11025 Hz gives a step of 4.
        const float step = static_cast<float>(m_iInputRate) / static_cast<float>(m_iTargetRate);
        produced = m_pFastResampler->ProcessData(in, frames, to, step);
        out = m_pfOut;
    } else {
        produced = Resample(m_pResampler, m_pfMix, m_pfMix, static_cast<float>(m_iInputRate),
                            static_cast<float>(m_iTargetRate), 1, frames);
    }
    // A call that yields no output appends nothing and reports 0 frames, while Process still
    // returns 0.
    if (produced <= 0) {
        return 0;
    }
    m_pHighPass->Process(out, out, produced);
    queue->Put(out, produced);
    return produced;
}

} // namespace dspKeyScan
