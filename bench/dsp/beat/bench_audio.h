#pragma once
// The corpus' benchmark piece decoded into memory (prepared as the analysis
// prepares it) for the beat tracker benchmarks: write it with
//   orvane-testpieces --only bench-5min <folder>
// and run with ORVANE_BENCH_AUDIO=<folder>/bench-5min.wav.
#include "dsp/analysis/input/analysis_input.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace beatbench {

struct DecodedAudio {
    int rate = 0;
    int channels = 0;
    std::vector<std::vector<float>> blocks;  // per block: channels x frames, planar
    std::vector<int> frames;
    std::string error;
    double seconds() const
    {
        double n = 0;
        for (int f : frames) {
            n += f;
        }
        return rate > 0 ? n / rate : 0.0;
    }
};

inline const DecodedAudio& audio()
{
    static const DecodedAudio decoded = [] {
        DecodedAudio d;
        const char* path = std::getenv("ORVANE_BENCH_AUDIO");
        if (!path) {
            d.error = "set ORVANE_BENCH_AUDIO to the corpus' bench-5min.wav";
            return d;
        }
        analysisinput::AnalysisInput input;
        if (!input.open(path)) {
            d.error = input.error();
            return d;
        }
        d.rate = input.rate();
        d.channels = input.channelCount();
        while (const int n = input.next()) {
            std::vector<float> block(static_cast<size_t>(n) * d.channels);
            for (int c = 0; c < d.channels; ++c) {
                std::copy_n(input.channels()[c], n, block.begin() + static_cast<std::ptrdiff_t>(c) * n);
            }
            d.blocks.push_back(std::move(block));
            d.frames.push_back(n);
        }
        return d;
    }();
    return decoded;
}

// Planar channel pointers of block b.
inline void blockChannels(const DecodedAudio& a, size_t b, std::vector<float*>& channels)
{
    channels.resize(static_cast<size_t>(a.channels));
    for (int c = 0; c < a.channels; ++c) {
        channels[static_cast<size_t>(c)] =
            const_cast<float*>(a.blocks[b].data()) + static_cast<size_t>(c) * static_cast<size_t>(a.frames[b]);
    }
}

} // namespace beatbench
