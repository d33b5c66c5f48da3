/*
 * Runs the peak programme meter's smoothing on interleaved buffers and, for the falling types,
 * calibrates its scale. The constructor and SetParam recalibrate only when the base step succeeded
 * and the type falls. GetScaleCorrectionFactor feeds a sine through InternPreProcess and
 * InternProcess in chunks and keeps the largest reading, and SetScale receives its reciprocal. The
 * per-channel smoothing state lives in m_pfState, so calibration resets it before and after;
 * otherwise the test signal would carry into the audio's readings.
 */
#include "dsp/metering/ppm.h"

#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace dspMetering {

namespace {
constexpr int kCalibrationSeconds = 250;
// Frames per pass of the calibration; the smoothing runs sample by sample, so
// passes of any size give the same readings as one pass over the whole signal.
constexpr int kCalibrationChunk = 8192;
} // namespace

CPPM::CPPM(int sampleRate, int channels, CMeteringIf::MeterTypes_t type)
    : CMetering(sampleRate, channels, type)
{
    if (m_iInitError == 0 && isPeakFallType()) {
        correctScale();
    }
}

int CPPM::ScaleCorrectionLength(int sampleRate)
{
    // This is a static local, so it is computed once. The product is formed in 64 bits and clamped
    // to INT_MAX, so a high rate times 250 cannot overflow int.
    static const int length =
        static_cast<int>(std::min<long long>(static_cast<long long>(sampleRate) * kCalibrationSeconds, INT_MAX));
    return length;
}

int CPPM::SetParam(CMeteringIf::Parameters_t param, float value)
{
    const int result = CMetering::SetParam(param, value);
    // Any parameter the base accepts may change the smoothing, so the scale is measured again. A
    // rejected change leaves the previous scale in place.
    if (result == kDspOk && isPeakFallType()) {
        correctScale();
    }
    return result;
}

void CPPM::correctScale()
{
    const float factor = GetScaleCorrectionFactor();
    SetScale(factor);
}

float CPPM::GetScaleCorrectionFactor()
{
    const int lengthSamples = ScaleCorrectionLength(m_iSampleRate);
    Reset(false);
    float* chunk = dspfMalloc(kCalibrationChunk * m_iChannels);
    if (!chunk) {
        return 1.f;
    }
    // Only the frames that hold the first lengthSamples interleaved samples
    // can change the result: the meter is causal.
    const int framesNeeded = (lengthSamples + m_iChannels - 1) / m_iChannels;
    // 2π x 1000 divided by the rate gives the phase step of a 1 kHz sine per frame; at 48000 Hz it
    // is about 0.1309 rad.
    const double radiansPerFrame = 6.2831855 * 1000.0 / static_cast<float>(m_iSampleRate);
    float best = -1e37f;
    for (int start = 0; start < framesNeeded; start += kCalibrationChunk) {
        const int frames = std::min(kCalibrationChunk, framesNeeded - start);
        dspfSetZero(chunk, frames * m_iChannels);
        for (int i = 0; i < frames; ++i) {
            chunk[i * m_iChannels] = static_cast<float>(std::sin((start + i) * radiansPerFrame));
        }
        InternPreProcess(chunk, frames);
        InternProcess(chunk, frames);
        const long long firstSample = static_cast<long long>(start) * m_iChannels;
        // The last chunk may reach past lengthSamples, and those samples are left out of the
        // search. With 3 channels and lengthSamples 10, framesNeeded is 4, but only 10 of the 12
        // samples are searched.
        const int samples = static_cast<int>(
            std::min<long long>(static_cast<long long>(frames) * m_iChannels, lengthSamples - firstSample));
        float chunkMax = 0.f;
        int index = 0;
        dspfRealFindMax(chunk, &chunkMax, &index, samples);
        best = std::max(best, chunkMax);
    }
    dspfFree(chunk);
    Reset(false);
    // A reading that never rose above 0, or one that is NaN, would make 1 / best infinite or
    // undefined, so the factor falls back to 1.
    if (!(best > 0.f)) {
        best = 1.f;
    }
    return 1.f / best;
}

int CPPM::InternProcess(float* buffer, int frames)
{
    if (isPeakFallType()) {
        processAttackAndFall(buffer, frames);
    } else {
        processRiseAndDecay(buffer, frames);
    }
    return kDspOk;
}

void CPPM::processRiseAndDecay(float* buffer, int frames)
{
    const float attack = m_fAttack;
    const double keep = 1.0 - static_cast<double>(m_fRelease);
    for (int c = 0; c < m_iChannels; ++c) {
        float s = m_pfState[c];
        float* x = buffer + c;
        for (int f = 0; f < frames; ++f, x += m_iChannels) {
            // Only the amount by which the input exceeds the state is added through the attack;
            // the state decays by (1 - release) on every sample, whether or not it rises.
            const float rise = std::max(*x - s, 0.f) * attack;
            s = static_cast<float>(rise + static_cast<double>(s) * keep);
            *x = s;
        }
        m_pfState[c] = s;
    }
}

void CPPM::processAttackAndFall(float* buffer, int frames)
{
    const float attack = m_fAttack;
    const float fall = m_fRelease;
    for (int c = 0; c < m_iChannels; ++c) {
        float s = m_pfState[c];
        float* x = buffer + c;
        for (int f = 0; f < frames; ++f, x += m_iChannels) {
            if (*x > s) {
                // A larger input pulls the state by the fraction attack of the gap. Otherwise the
                // state is multiplied by the fall factor, so silence makes it decay geometrically.
                s = s + (*x - s) * attack;
            } else {
                s = s * fall;
            }
            *x = s;
        }
        m_pfState[c] = s;
    }
}

} // namespace dspMetering
