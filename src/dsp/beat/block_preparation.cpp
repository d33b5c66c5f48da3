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

void prepareAnalysisBlock(const float* interleaved, int frames, int channels, float* const* channelBuffers)
{
    for (int c = 0; c < channels; ++c) {
        float* out = channelBuffers[c];
        for (int i = 0; i < frames; ++i) {
            out[i] = prepareAnalysisSample(interleaved[static_cast<size_t>(i) * channels + c]);
        }
    }
}

} // namespace dspbeat
