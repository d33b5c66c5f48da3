// The parametric equaliser engine, stereo at 44.1 kHz, in place on
// noise-like input; frame_time is the time of one stereo frame.
//  - BM_EqOneSection: one peak section;
//  - BM_EqNormalDeck: the ten sections of the "normal" deck equaliser (two
//    low shelves at 260 Hz, six peaks at 500 .. 2000 Hz, two high shelves at
//    3200 Hz), one engine each, run one after another as the chain does.
// Compare with bench/dsp/effects/effect_peer.py (sox "equalizer").
#include "dsp/base/dsp_instance.h"
#include "dsp/effects/parametric_eq/parametric_eq_if.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

struct Band {
    CParametricEqIf::EqType_t type;
    float fc;
    float q;
    float gainDb;
};

const Band kNormalDeck[] = {
    {CParametricEqIf::kLowShelf2, 260.f, 1.f, 6.f},    {CParametricEqIf::kLowShelf2, 260.f, 1.f, -3.f},
    {CParametricEqIf::kPeak2, 500.f, 2.f, 4.f},        {CParametricEqIf::kPeak2, 500.f, 2.f, -2.f},
    {CParametricEqIf::kPeak2, 1000.f, 2.f, 4.f},       {CParametricEqIf::kPeak2, 1000.f, 2.f, -2.f},
    {CParametricEqIf::kPeak2, 2000.f, 2.f, 4.f},       {CParametricEqIf::kPeak2, 2000.f, 2.f, -2.f},
    {CParametricEqIf::kHighShelf2, 3200.f, 0.65f, 6.f}, {CParametricEqIf::kHighShelf2, 3200.f, 0.65f, -3.f},
};

void runSections(benchmark::State& state, const Band* bands, int count)
{
    const int frames = int(state.range(0));
    std::vector<DspInstance<CParametricEqIf>> engines(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        dspCreateInstance(engines[std::size_t(i)], 44100.f, 2);
        engines[std::size_t(i)]->SetType(bands[i].type);
        engines[std::size_t(i)]->SetParam(CParametricEqIf::kFrequency, bands[i].fc);
        engines[std::size_t(i)]->SetParam(CParametricEqIf::kQ, bands[i].q);
        engines[std::size_t(i)]->SetParam(CParametricEqIf::kGain, bands[i].gainDb);
    }
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    std::vector<float> l(static_cast<std::size_t>(frames)), r(static_cast<std::size_t>(frames));
    for (std::size_t i = 0; i < l.size(); ++i) {
        l[i] = dist(rng);
        r[i] = dist(rng);
    }
    float* channels[2] = {l.data(), r.data()};
    for (auto _ : state) {
        for (auto& eq : engines) {
            eq->Process(channels, channels, frames);
        }
        benchmark::ClobberMemory();
    }
    // Seconds per stereo frame (printed with an SI prefix: "2.5n" is 2.5 ns).
    state.counters["frame_time"] =
        benchmark::Counter(double(frames), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_EqOneSection(benchmark::State& state)
{
    const Band peak{CParametricEqIf::kPeak2, 1000.f, 1.f, 6.f};
    runSections(state, &peak, 1);
}
BENCHMARK(BM_EqOneSection)->Arg(441)->Arg(1024);

void BM_EqNormalDeck(benchmark::State& state) { runSections(state, kNormalDeck, 10); }
BENCHMARK(BM_EqNormalDeck)->Arg(441)->Arg(1024);

} // namespace
