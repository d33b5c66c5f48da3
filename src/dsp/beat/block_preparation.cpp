/*
 * Converts interleaved float frames into one buffer per channel; both public variants share a
 * single split template and differ only in the rule each sample passes through on the way.
 */
#include "dsp/beat/block_preparation.h"

#include <cmath>
#include <cstddef>

namespace dspbeat {

float prepareAnalysisSample(float x)
{
    if (!std::isfinite(x)) {
        return 0.0f;
    }
    return std::fabs(x) < kAnalysisSampleFloor ? 0.0f : x;
}

namespace {

template <class Sample>
void split(const float* interleaved, int frames, int channels, float* const* channelBuffers, Sample sample)
{
    for (int c = 0; c < channels; ++c) {
        float* out = channelBuffers[c];
        for (int i = 0; i < frames; ++i) {
            // The index is computed in size_t so that frames times channels beyond the int range
            // still addresses correctly, and each channel buffer is filled front to back in its
            // own pass.
            out[i] = sample(interleaved[static_cast<size_t>(i) * channels + c]);
        }
    }
}

} // namespace

void prepareAnalysisBlock(const float* interleaved, int frames, int channels, float* const* channelBuffers)
{
    split(interleaved, frames, channels, channelBuffers, [](float x) { return prepareAnalysisSample(x); });
}

void splitAnalysisBlock(const float* interleaved, int frames, int channels, float* const* channelBuffers)
{
    split(interleaved, frames, channels, channelBuffers, [](float x) { return std::isfinite(x) ? x : 0.0f; });
}

} // namespace dspbeat
