// The "Delay" filter as a deck runs it, stereo at 44.1 kHz in 441-frame
// blocks on noise-like input, its mean delay on a tempo division:
//  - BM_DelayFilterBlockTime: 60 s with the deck's tempo stepping every
//    30 blocks, so that a fade-out, switch and fade-in runs most of the
//    time; worst_pct and p999_pct are the worst and the 99.9th percentile
//    block time as a percentage of the 10 ms a block lasts (CPU time of the
//    processing thread);
//  - BM_DelayFilterMemory: the engine memory of one filter (two 8 s lines,
//    counted by the engines' allocator) and its dry buffers, in bytes.
#include "audio/effects/fx_filter_delay.h"
#include "dsp/base/dsp_allocator.h"
#include "support/block_timing.h"

#include <QDomDocument>
#include <QDomElement>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

using dj::audio::FxFilterBase;

std::unique_ptr<FxFilterBase> makeTempoDelay()
{
    QDomDocument document;
    document.setContent(QStringLiteral(R"(<filter lfo-type="2" noise-addition="1"><param3 value="4"/>)"
                                       R"(<param4 value="0.5"/></filter>)"));
    std::unique_ptr<FxFilterBase> delay(FxFilterBase::CreateFilterInstance(QStringLiteral("Delay"), 44100.f, 2));
    delay->LoadConfig(document.documentElement());
    return delay;
}

void BM_DelayFilterBlockTime(benchmark::State& state)
{
    constexpr int kFrames = 441;
    constexpr int kBlocks = 6000; // 60 s
    constexpr double kBlockSeconds = 0.01;
    auto delay = makeTempoDelay();
    double bpm = 120.0;
    delay->setCurrentDeckBPM(&bpm);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    std::vector<float> source(std::size_t(kFrames) * 2 * 100);
    for (float& x : source) {
        x = dist(rng);
    }
    std::vector<float> l(kFrames), r(kFrames);
    float* channels[2] = {l.data(), r.data()};
    std::vector<double> times(kBlocks);
    for (auto _ : state) {
        for (int block = 0; block < kBlocks; ++block) {
            if (block % 30 == 0) {
                bpm = block % 60 == 0 ? 120.0 : 126.0;
            }
            const float* from = source.data() + std::size_t(block % 100) * 2 * kFrames;
            std::copy(from, from + kFrames, l.begin());
            std::copy(from + kFrames, from + 2 * kFrames, r.begin());
            const double t0 = orvane::bench::threadSeconds();
            delay->Process(channels, channels, kFrames);
            times[std::size_t(block)] = orvane::bench::threadSeconds() - t0;
        }
    }
    orvane::bench::reportBlockShares(state, times, kBlockSeconds);
}
BENCHMARK(BM_DelayFilterBlockTime)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DelayFilterMemory(benchmark::State& state)
{
    for (auto _ : state) {
        const int64_t before = dspAllocator::getNumOfBytesAllocated();
        auto delay = makeTempoDelay();
        state.counters["engine_bytes"] = double(dspAllocator::getNumOfBytesAllocated() - before);
        // Two dry buffers of 100 ms (4410 frames at 44.1 kHz) of floats.
        state.counters["dry_bytes"] = double(2 * 4410 * sizeof(float));
    }
}
BENCHMARK(BM_DelayFilterMemory)->Iterations(1);

} // namespace
