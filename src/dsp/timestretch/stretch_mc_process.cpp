// The processing half of CStretchMC: input coding, the hops (priming,
// vocoder, resampling and time bookkeeping), the flush hop and the delivery
// of output blocks.
#include "dsp/timestretch/stretch_mc.h"

#include "dsp/base/dsp_veclib.h"
#include "dsp/resample/fast_resample.h"
#include "dsp/timestretch/phase_vocoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Weights of the sum/difference coding of a stereo pair: M = 0.6 L + 0.4 R,
// S = 0.6 L - 0.4 R; decoded as L = (M + S) / 1.2, R = (M - S) / 0.8.
constexpr float kLeftWeight = 0.6f;
constexpr float kRightWeight = 0.4f;
constexpr float kLeftDecode = 1.2f;
constexpr float kRightDecode = 0.8f;

void moveFloats(float* dst, const float* src, int n)
{
    if (n > 0) {
        std::memmove(dst, src, sizeof(float) * static_cast<size_t>(n));
    }
}

} // namespace

int CStretchMC::ProcessData(float** in, int numIn, float** out)
{
    if (in && numIn > 0) {
        appendInput(in, numIn);
    }
    if (m_iInputFill >= inputNeededForHop() && m_iOutputFill < m_iBlockSize) {
        while (m_iInputFill >= inputNeededForHop()) {
            runHop();
            if (m_iOutputFill >= m_iBlockSize) {
                break;
            }
        }
    } else if (!in && m_iInputFill < m_iConsumedPerHop && m_iOutputFill < m_iBlockSize) {
        if (m_iFlushed < flushLimit()) {
            runFlushHop();
        }
    }
    int result = -1;
    if (m_iOutputFill >= m_iBlockSize) {
        deliverBlock(out, m_iBlockSize);
        result = 0;
    }
    publish();
    return result;
}

int CStretchMC::FlushBuffer(float** out)
{
    GetFramesNeeded();
    if (ProcessData(nullptr, 0, out) == 0) {
        return m_iBlockSize;
    }
    const int remaining = m_iOutputFill;
    if (remaining < 0) {
        return -1;
    }
    deliverBlock(out, remaining);
    publish();
    return remaining;
}

// ---- input

void CStretchMC::appendInput(float** in, int frames)
{
    frames = std::min(frames, m_iInputCapacity - m_iInputFill);
    if (frames <= 0) {
        return;
    }
    if (m_iChannels == 2 && m_iStereoInputMode != kStereoIndependent) {
        float* mid = m_apfInput[0] + m_iInputFill;
        float* side = m_apfInput[1] + m_iInputFill;
        const float* left = in[0];
        const float* right = in[1];
        for (int i = 0; i < frames; ++i) {
            mid[i] = kLeftWeight * left[i] + kRightWeight * right[i];
            side[i] = kLeftWeight * left[i] - kRightWeight * right[i];
        }
    } else {
        for (int c = 0; c < m_iChannels; ++c) {
            std::memcpy(m_apfInput[c] + m_iInputFill, in[c], sizeof(float) * static_cast<size_t>(frames));
        }
    }
    m_iInputFill += frames;
}

void CStretchMC::dropInput(int frames)
{
    frames = std::min(frames, m_iInputFill);
    for (int c = 0; c < m_iChannels; ++c) {
        moveFloats(m_apfInput[c], m_apfInput[c] + frames, m_iInputFill - frames);
    }
    m_iInputFill -= frames;
}

// ---- hops

int CStretchMC::primingHops() const
{
    return (m_iFFTSize / m_iConsumedPerHop) / 2 - 1;
}

// The first hop after a reset also runs the priming hops, which consume
// input of their own.
int CStretchMC::inputNeededForHop() const
{
    return m_iConsumedPerHop * (m_iPriming ? primingHops() + 1 : 1);
}

void CStretchMC::runHop()
{
    const int half = m_iFFTSize / 2;
    if (m_dInvVocoderStretch != m_dAppliedInvVocoderStretch) {
        m_iStretchChangeOffset = static_cast<int>(half - m_dInvVocoderStretch * half);
        m_dAppliedInvVocoderStretch = m_dInvVocoderStretch;
    }
    float* outPtr[kMaxChannels] = {nullptr, nullptr};
    for (int c = 0; c < m_iChannels; ++c) {
        outPtr[c] = m_apfOutput[c] + m_iOutputFill;
    }
    if (m_iPriming) {
        runPrimingHops();
    }
    const float factor = driftCorrectedFactor();
    m_fResampleFactor = factor;
    addHopTotals(factor);
    if (!m_iFineMode) {
        // A pitch raise band-limits the vocoder so that the resampler does not alias.
        const int band = static_cast<int>(std::ceil(m_iFFTSize * 0.5 / factor));
        PVSetCutOffBin(m_pPV, std::min(m_iCutOffBinLimit, band));
    }
    vocoderHop(outPtr);
    const int count = resampleHop(outPtr, factor);
    dropInput(m_iConsumedPerHop);
    m_iOutputFill += count;
    m_dTimePos += m_iConsumedPerHop;
}

void CStretchMC::runPrimingHops()
{
    for (int h = 0; h < primingHops(); ++h) {
        for (int c = 0; c < m_iChannels; ++c) {
            PVProcess(m_pPV, m_apfInput, nullptr, -1 - c);
        }
        dropInput(m_iConsumedPerHop);
    }
    m_iPriming = 0;
}

// One hop over silence that pushes the vocoder's tail out after the input
// has ended; output beyond N/2 x (1 + vocoder stretch) flushed frames since
// the reset is not counted.
void CStretchMC::runFlushHop()
{
    for (int c = 0; c < m_iChannels; ++c) {
        dspfSetZero(m_apfInput[c], m_iConsumedPerHop);
    }
    const float nyquist = m_fSampleRate * 0.5f;
    setCutOffBinLimit(std::min(nyquist, nyquist / m_fResampleFactor));
    float* outPtr[kMaxChannels] = {nullptr, nullptr};
    for (int c = 0; c < m_iChannels; ++c) {
        outPtr[c] = m_apfOutput[c] + m_iOutputFill;
    }
    vocoderHop(outPtr);
    const float factor = driftCorrectedFactor();
    m_fResampleFactor = factor;
    addHopTotals(factor);
    int count = resampleHop(outPtr, factor);
    m_dTimePos += m_iConsumedPerHop;
    count = std::min(count, flushLimit() - m_iFlushed);
    m_iFlushed += count;
    m_iOutputFill += count;
}

// Output frames that flushing may add after the input ended: the vocoder's
// latency of N/2 frames, stretched, plus N/2.
int CStretchMC::flushLimit() const
{
    const double start = m_iStartPos;
    return static_cast<int>(std::trunc(-start - start * m_fVocoderStretch));
}

int CStretchMC::vocoderHop(float** outPtr)
{
    for (int step = 0; step < m_iStepsPerHop; ++step) {
        PVProcess(m_pPV, m_apfInput, outPtr, step);
    }
    return m_iProducedPerHop;
}

int CStretchMC::resampleHop(float** outPtr, float factor)
{
    int count = m_iProducedPerHop;
    if (factor != 1.f || m_iResamplerAlwaysOn) {
        count = m_pResampler->ProcessData(outPtr, m_iProducedPerHop, outPtr, factor);
    }
    m_dResamplerError += count - static_cast<double>(m_iProducedPerHop) / factor;
    return count;
}

void CStretchMC::addHopTotals(float factor)
{
    const double ideal = static_cast<double>(m_iProducedPerHop) / m_fPitch;
    m_dIdealOutTotal += ideal;
    m_dTargetOutTotal += ideal;
    m_dExpectedOutTotal += static_cast<double>(m_iProducedPerHop) / factor;
}

// The pitch, corrected when the frames expected from the resampler have
// drifted from the target output length by a whole frame or more.
float CStretchMC::driftCorrectedFactor()
{
    if (static_cast<int64_t>(std::trunc(m_dExpectedOutTotal - m_dTargetOutTotal)) == 0) {
        return m_fPitch;
    }
    const double x = m_dExpectedOutTotal + m_dResamplerError - m_dTargetOutTotal;
    const double span = std::max(static_cast<double>(m_iFFTSize / 2), 1.25 * std::fabs(x));
    m_fCorrectionSpan = static_cast<float>(span);
    return static_cast<float>(m_fPitch * (x + span) / span);
}

// ---- output

void CStretchMC::deliverBlock(float** out, int frames)
{
    if (frames > 0) {
        if (m_iChannels == 2 && m_iStereoInputMode != kStereoIndependent) {
            const float* mid = m_apfOutput[0];
            const float* side = m_apfOutput[1];
            for (int i = 0; i < frames; ++i) {
                out[0][i] = (mid[i] + side[i]) / kLeftDecode;
                out[1][i] = (mid[i] - side[i]) / kRightDecode;
            }
        } else {
            for (int c = 0; c < m_iChannels; ++c) {
                std::memcpy(out[c], m_apfOutput[c], sizeof(float) * static_cast<size_t>(frames));
            }
        }
    }
    for (int c = 0; c < m_iChannels; ++c) {
        moveFloats(m_apfOutput[c], m_apfOutput[c] + frames, m_iOutputFill - frames);
    }
    m_iOutputFill -= frames;
}
