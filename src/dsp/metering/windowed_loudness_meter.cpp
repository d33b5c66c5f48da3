/*
 * Loudness over a sliding window. Configure sets up the base and then a mean-square integrator
 * whose length WindowFrames computes. ProcessFrames feeds the integrator K-weighted pieces no
 * longer than the block size. GetCurrentEnergySum weights each channel's mean square and sums
 * them. Configure calls TearDown, which destroys the integrator first, so reconfiguring never
 * keeps an old window.
 */
#include "dsp/metering/windowed_loudness_meter.h"

#include "dsp/base/dsp_result.h"
#include "dsp/metering/loudness_conversion.h"
#include "dsp/metering/moving_window_integrator.h"

#include <algorithm>

namespace dspMetering {

CWindowedLoudnessMeter::~CWindowedLoudnessMeter()
{
    destroyIntegrator();
}

void CWindowedLoudnessMeter::destroyIntegrator()
{
    delete m_pIntegrator;
    m_pIntegrator = nullptr;
}

void CWindowedLoudnessMeter::TearDown()
{
    destroyIntegrator();
    CAbstractLoudnessMeter::TearDown();
}

int CWindowedLoudnessMeter::WindowFrames(int sampleRate, float windowMs)
{
    // The product is taken in float, then divided and rounded to nearest: 48000 Hz × 400 ms gives
    // 19200.5, so the window is 19200 frames.
    const float product = static_cast<float>(sampleRate) * windowMs;
    const double frames = static_cast<double>(product) / 1000.0 + 0.5;
    // NaN, or a result not above 0, fails here. A result below 1, such as 0.01 ms at 48000 Hz
    // giving 0.98, passes this test but truncates to 0, which Configure rejects.
    if (!(frames > 0.0) || frames >= 2147483647.0) {
        return 0;
    }
    return static_cast<int>(frames);
}

int CWindowedLoudnessMeter::Configure(int sampleRate, int channels, float windowMs, int blockSize)
{
    TearDown();
    const int result = CAbstractLoudnessMeter::Configure(sampleRate, channels, blockSize);
    if (result != kDspOk) {
        return result;
    }
    // A failure from here on leaves the base configured but without an integrator.
    const int window = WindowFrames(sampleRate, windowMs);
    if (window <= 0) {
        return kDspErrInvalidArgument;
    }
    m_pIntegrator = new CMovingWindowIntegrator(CMovingWindowIntegrator::kMeanSquare, window, channels);
    if (!m_pIntegrator) {
        return kDspErrMemory;
    }
    const int initError = m_pIntegrator->GetInitError();
    if (initError != kDspOk) {
        destroyIntegrator();
        return initError;
    }
    return kDspOk;
}

void CWindowedLoudnessMeter::ResetInstance()
{
    CAbstractLoudnessMeter::ResetInstance();
    if (m_pIntegrator) {
        m_pIntegrator->ResetInstance();
    }
}

int CWindowedLoudnessMeter::ProcessNextBlock(const float* const* channels, int frames)
{
    return ProcessFrames(channels, 0, frames);
}

int CWindowedLoudnessMeter::ProcessFrames(const float* const* channels, int offset, int frames)
{
    // Arguments are checked before configuration, so null arrays on an unconfigured meter give the
    // invalid-argument code.
    if (frames < 0 || offset < 0 || !ValidChannels(channels)) {
        return kDspErrInvalidArgument;
    }
    if (!IsConfigured()) {
        return kDspErrNotApplicable;
    }
    // With a block size of 4096, 10000 frames go as 4096, 4096 and 1808 frames; zero frames do
    // nothing and return success.
    for (int done = 0; done < frames;) {
        const int piece = std::min(m_iBlockSize, frames - done);
        const float* filtered = WeightBlock(channels, offset + done, piece);
        if (m_pIntegrator) {
            m_pIntegrator->Process(filtered, piece);
        }
        done += piece;
    }
    return kDspOk;
}

float CWindowedLoudnessMeter::GetCurrentEnergySum() const
{
    if (!m_pfWeights || !m_pIntegrator || m_pIntegrator->GetSamplesInWindow() == 0 || m_iChannels <= 0) {
        return 0.f;
    }
    double total = 0.0;
    for (int c = 0; c < m_iChannels; ++c) {
        total += static_cast<double>(m_pfWeights[c]) * static_cast<double>(m_pIntegrator->GetIntegrationResult(c));
    }
    if (total < static_cast<double>(kfMinNormalEnergy)) {
        return 0.f;
    }
    return static_cast<float>(total);
}

int CWindowedLoudnessMeter::GetWindowSize() const
{
    return m_pIntegrator ? m_pIntegrator->GetWindowSize() : 0;
}

} // namespace dspMetering
