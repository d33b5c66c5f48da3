#pragma once
// The mono mix of the analysis stages: the mean of planar channels.

namespace dspbeat {

// True when the channel array and each of its `count` channels are set.
inline bool ChannelsSet(float* const* channels, int count)
{
    if (!channels) {
        return false;
    }
    for (int c = 0; c < count; ++c) {
        if (!channels[c]) {
            return false;
        }
    }
    return true;
}

// out[i] = mean over the channels of channels[c][offset + i], i < frames.
inline void MixToMono(float* out, float* const* channels, int count, int offset, int frames)
{
    const float scale = 1.0f / static_cast<float>(count);
    for (int i = 0; i < frames; ++i) {
        float sum = 0.0f;
        for (int c = 0; c < count; ++c) {
            sum += channels[c][offset + i];
        }
        out[i] = sum * scale;
    }
}

} // namespace dspbeat
