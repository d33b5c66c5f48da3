// The ParamEQ filter as the decks run it, stereo at 44.1 kHz, in place on
// noise-like input, the effect parameter moving every block:
//  - BM_EqFilterChain: one filter and the ten filters of the "normal" deck
//    equaliser chained (SetEffectParam and Process on the head);
//    frame_time is the time of one stereo frame;
//  - BM_EqFilterBlockTime: the ten-filter chain over 60 s in 441-frame
//    blocks; worst_pct and p999_pct are the worst and the 99.9th percentile
//    block time as a percentage of the 10 ms a block lasts (CPU time of the
//    processing thread).
#include "audio/effects/fx_filter_base.h"

#include <QDomDocument>
#include <QDomElement>

#include "support/block_timing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

using dj::audio::FxFilterBase;

struct Band {
    int type;
    float fc;
    float q;
    float min;
    float max;
};

// The "normal" deck equaliser: every gain follows effect parameter 1.
const Band kNormalDeck[] = {
    {6, 260.f, 1.f, -24.f, 12.f}, {6, 260.f, 1.f, -12.f, 0.f},  {9, 500.f, 2.f, -24.f, 12.f},
    {9, 500.f, 2.f, -12.f, 0.f},  {9, 1000.f, 2.f, -24.f, 12.f}, {9, 1000.f, 2.f, -12.f, 0.f},
    {9, 2000.f, 2.f, -24.f, 12.f}, {9, 2000.f, 2.f, -12.f, 0.f}, {8, 3200.f, 0.65f, -24.f, 12.f},
    {8, 3200.f, 0.65f, -12.f, 0.f},
};

struct Chain {
    std::vector<std::unique_ptr<FxFilterBase>> filters;
    FxFilterBase* head() { return filters.front().get(); }
};

Chain makeChain(int count)
{
    Chain chain;
    for (int i = 0; i < count; ++i) {
        const Band& b = kNormalDeck[i];
        const QString xml = QStringLiteral(R"(<filter enabled="1" noise-addition="1" eq-type="%1">)"
                                           R"(<paramFC value="%2"/><paramQ value="%3"/>)"
                                           R"(<paramGain value="0" min="%4" max="%5" mappings="1"/></filter>)")
                                .arg(b.type)
                                .arg(b.fc)
                                .arg(b.q)
                                .arg(b.min)
                                .arg(b.max);
        QDomDocument document;
        document.setContent(xml);
        chain.filters.emplace_back(FxFilterBase::CreateFilterInstance(QStringLiteral("ParamEQ"), 44100.f, 2));
        chain.filters.back()->LoadConfig(document.documentElement());
        if (i > 0) {
            chain.filters[std::size_t(i - 1)]->nextFilter = chain.filters.back().get();
        }
    }
    return chain;
}

std::vector<float> noise(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    std::vector<float> v(n);
    for (float& x : v) {
        x = dist(rng);
    }
    return v;
}


void BM_EqFilterChain(benchmark::State& state)
{
    const int frames = int(state.range(0));
    Chain chain = makeChain(int(state.range(1)));
    std::vector<float> l = noise(std::size_t(frames), 1), r = noise(std::size_t(frames), 2);
    float* channels[2] = {l.data(), r.data()};
    int step = 0;
    for (auto _ : state) {
        chain.head()->SetEffectParam(0, float(step++ % 1000));
        chain.head()->Process(channels, channels, frames);
        benchmark::ClobberMemory();
    }
    // Seconds per stereo frame (printed with an SI prefix: "2.5n" is 2.5 ns).
    state.counters["frame_time"] =
        benchmark::Counter(double(frames), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EqFilterChain)->ArgNames({"frames", "filters"})->Args({441, 1})->Args({1024, 1})->Args({441, 10})->Args({1024, 10});

void BM_EqFilterBlockTime(benchmark::State& state)
{
    constexpr int kFrames = 441;
    constexpr int kBlocks = 6000; // 60 s
    constexpr double kBlockSeconds = 0.01;
    Chain chain = makeChain(10);
    const std::vector<float> source = noise(std::size_t(kFrames) * 2 * 100, 3);
    std::vector<float> l(kFrames), r(kFrames);
    float* channels[2] = {l.data(), r.data()};
    std::vector<double> times(kBlocks);
    for (auto _ : state) {
        for (int block = 0; block < kBlocks; ++block) {
            const float* from = source.data() + std::size_t(block % 100) * 2 * kFrames;
            std::copy(from, from + kFrames, l.begin());
            std::copy(from + kFrames, from + 2 * kFrames, r.begin());
            const double t0 = orvane::bench::threadSeconds();
            chain.head()->SetEffectParam(0, float((block * 3) % 1000));
            chain.head()->Process(channels, channels, kFrames);
            times[std::size_t(block)] = orvane::bench::threadSeconds() - t0;
        }
    }
    orvane::bench::reportBlockShares(state, times, kBlockSeconds);
}
BENCHMARK(BM_EqFilterBlockTime)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
