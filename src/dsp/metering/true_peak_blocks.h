#pragma once
// The true-peak step of the level-meter adapters: an interleaved block is
// split into per-channel buffers of at most `blockSize` frames, each part is
// replaced by the per-frame true peaks of the owned meter, and the result is
// interleaved back.
#include <algorithm>

namespace dspMetering {

// Allocates `channels` buffers of blockSize floats (and the array holding
// them); null when memory could not be had.
float** AllocChannelBuffers(int channels, int blockSize);
void FreeChannelBuffers(float**& buffers, int channels);

template <typename Meter>
void ReplaceByTruePeaks(Meter& meter, float** buffers, int blockSize, float* interleaved, int frames, int channels)
{
    for (int done = 0; done < frames; done += blockSize) {
        const int chunk = std::min(frames - done, blockSize);
        float* block = interleaved + static_cast<long long>(done) * channels;
        for (int f = 0; f < chunk; ++f) {
            for (int c = 0; c < channels; ++c) {
                buffers[c][f] = block[f * channels + c];
            }
        }
        meter.ProcessNextBlock(buffers, chunk, buffers);
        for (int f = 0; f < chunk; ++f) {
            for (int c = 0; c < channels; ++c) {
                block[f * channels + c] = buffers[c][f];
            }
        }
    }
}

} // namespace dspMetering
