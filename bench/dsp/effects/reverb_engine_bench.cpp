// The plate reverb engine at 44.1 kHz, quality 0, stereo, on noise-like
// input (peer figure: sox "reverb" in effect_peer.py):
//  - BM_ReverbEngine: frame_time is the time of one stereo frame, for blocks
//    of 441 and 1024 frames, interleaved and planar;
//  - BM_ReverbBlockTime: 60 s in 441-frame blocks; worst_pct and p999_pct
//    are the worst and the 99.9th-percentile block time as a percentage of
//    the 10 ms a block lasts (CPU time of the processing thread).
#include "dsp/effects/reverb/reverb_interface.h"
#include "support/block_timing.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kRate = 44100;

std::vector<float> reverbBenchNoise(int n)
{
    std::vector<float> x(static_cast<std::size_t>(n));
    std::uint32_t g = 777;
    for (float& v : x) {
        g = g * 1664525u + 1013904223u;
        v = static_cast<float>(static_cast<std::int32_t>(g)) * 4.656613e-10f * 0.5f;
    }
    return x;
}

struct BenchEngine {
    BenchEngine() { Reverb_CreateInstance(&handle, kRate, 2, 0); }
    ~BenchEngine() { Reverb_DestroyInstance(&handle); }
    ReverbHandle handle = nullptr;
};

void BM_ReverbEngine(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    const bool planar = state.range(1) != 0;
    BenchEngine engine;
    std::vector<float> block = reverbBenchNoise(2 * frames);
    std::vector<float> left(block.begin(), block.begin() + frames), right(block.begin() + frames, block.end());
    float* channels[2] = {left.data(), right.data()};
    for (auto _ : state) {
        if (planar) {
            Reverb_ProcessSplit(engine.handle, channels, channels, frames);
        } else {
            Reverb_Process(engine.handle, block.data(), block.data(), frames);
        }
        benchmark::ClobberMemory();
    }
    state.counters["frame_time"] =
        benchmark::Counter(double(frames), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReverbEngine)->ArgNames({"frames", "planar"})->Args({441, 0})->Args({1024, 0})->Args({441, 1})->Args({1024, 1});

void BM_ReverbBlockTime(benchmark::State& state)
{
    constexpr int kFrames = 441;
    constexpr int kBlocks = 6000;
    BenchEngine engine;
    const std::vector<float> source = reverbBenchNoise(2 * kFrames * 100);
    std::vector<float> block(2 * kFrames);
    std::vector<double> times(kBlocks);
    for (auto _ : state) {
        for (int b = 0; b < kBlocks; ++b) {
            const float* from = source.data() + std::size_t(b % 100) * 2 * kFrames;
            std::copy(from, from + 2 * kFrames, block.begin());
            const double t0 = orvane::bench::threadSeconds();
            Reverb_Process(engine.handle, block.data(), block.data(), kFrames);
            times[std::size_t(b)] = orvane::bench::threadSeconds() - t0;
        }
    }
    orvane::bench::reportBlockShares(state, times, 0.01);
}
BENCHMARK(BM_ReverbBlockTime)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
