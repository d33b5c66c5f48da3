/*
 * Allocates and frees the per-channel block buffers that ReplaceByTruePeaks fills from interleaved
 * audio and writes back from. Each buffer starts zeroed.
 */
#include "dsp/metering/true_peak_blocks.h"

#include "dsp/base/dsp_allocator.h"
#include "dsp/base/dsp_veclib.h"

namespace dspMetering {

float** AllocChannelBuffers(int channels, int blockSize)
{
    if (channels < 1) {
        return nullptr;
    }
    auto** buffers = static_cast<float**>(
        dspAllocator::malloc(static_cast<int>(sizeof(float*)) * channels, dspAlloc::kAlign4));
    if (!buffers) {
        return nullptr;
    }
    // Nulling the slots first lets FreeChannelBuffers release a partial allocation after any
    // failure.
    std::fill(buffers, buffers + channels, nullptr);
    for (int c = 0; c < channels; ++c) {
        buffers[c] = dspfMalloc(blockSize);
        if (!buffers[c]) {
            FreeChannelBuffers(buffers, channels);
            return nullptr;
        }
        dspfSetZero(buffers[c], blockSize);
    }
    return buffers;
}

void FreeChannelBuffers(float**& buffers, int channels)
{
    if (!buffers) {
        return;
    }
    for (int c = 0; c < channels; ++c) {
        dspfFree(buffers[c]);
    }
    dspAllocator::free(buffers);
    // Clearing the caller's pointer makes a second call do nothing.
    buffers = nullptr;
}

} // namespace dspMetering
