// The delay and chorus/flanger engines, stereo at 44.1 kHz, in place on
// noise-like input; frame_time is the time of one stereo frame.
//  - BM_DelayEngine: 0.3 s mean delay, feedback 0.5 through the low-pass,
//    cross feedback 0.3, triangle oscillator;
//  - BM_ChorusFlangerEngine: preset 0 ("default chorus") and preset 3
//    ("flanger (feedback)");
//  - BM_ResonanceLpEngine: triangle sweep 1000 .. 5000 Hz, resonance 3 (no
//    peer on this machine: sox's low-pass is neither swept nor four-pole);
//  - BM_PhaserEngine: 5 and 10 stages, sine sweep (peer: sox "phaser").
// Compare with bench/dsp/effects/effect_peer.py ("echo 0.8 0.7 300 0.5" beside
// the delay, "chorus 0.7 0.9 55 0.4 0.25 2 -t" and "flanger" beside the
// chorus/flanger, "phaser 0.8 0.74 3 0.4 0.5 -s" beside the phaser).
#include "dsp/base/dsp_instance.h"
#include "dsp/effects/chorus_flanger/chorus_flanger_if.h"
#include "dsp/effects/delay/delay_if.h"
#include "dsp/effects/phaser/phaser_if.h"
#include "dsp/effects/resonance_lp/resonance_lp_if.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

template <class Engine>
void runModulationEngine(benchmark::State& state, Engine& engine)
{
    const int frames = int(state.range(0));
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    std::vector<float> l(static_cast<std::size_t>(frames)), r(static_cast<std::size_t>(frames));
    for (std::size_t i = 0; i < l.size(); ++i) {
        l[i] = dist(rng);
        r[i] = dist(rng);
    }
    float* channels[2] = {l.data(), r.data()};
    for (auto _ : state) {
        engine.Process(channels, channels, frames);
        benchmark::ClobberMemory();
    }
    // Seconds per stereo frame (printed with an SI prefix: "2.5n" is 2.5 ns).
    state.counters["frame_time"] =
        benchmark::Counter(double(frames), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DelayEngine(benchmark::State& state)
{
    DspInstance<CDelayIf> delay;
    dspCreateInstance(delay, 44100.f, 2, 8.f, 0.f);
    delay->SetLfoType(kFxLfoTriangle);
    delay->SetParam(CDelayIf::kFeedback, 0.5f);
    runModulationEngine(state, *delay);
}
BENCHMARK(BM_DelayEngine)->Arg(441)->Arg(1024);

void BM_ChorusFlangerEngine(benchmark::State& state)
{
    DspInstance<CChorusFlangerIf> chorus;
    dspCreateInstance(chorus, 44100.f, 2);
    chorus->SetPreset(CChorusFlangerIf::ChFlPreset_t(state.range(1)));
    runModulationEngine(state, *chorus);
}
BENCHMARK(BM_ChorusFlangerEngine)->ArgNames({"frames", "preset"})->Args({441, 0})->Args({1024, 0})->Args({441, 3});

void BM_ResonanceLpEngine(benchmark::State& state)
{
    DspInstance<CResonanceLpIf> lp;
    dspCreateInstance(lp, 44100.f, 2);
    lp->SetLfoType(kFxLfoTriangle);
    lp->SetParam(CResonanceLpIf::kModulationFreq, 0.5f);
    lp->SetParam(CResonanceLpIf::kCutOff, 1000.f);
    lp->SetParam(CResonanceLpIf::kDepth, 5000.f);
    lp->SetParam(CResonanceLpIf::kResonance, 3.f);
    runModulationEngine(state, *lp);
}
BENCHMARK(BM_ResonanceLpEngine)->Arg(441)->Arg(1024);

void BM_PhaserEngine(benchmark::State& state)
{
    DspInstance<CPhaserIf> phaser;
    dspCreateInstance(phaser, 44100.f, 2);
    phaser->SetNumOfStages(int(state.range(1)));
    runModulationEngine(state, *phaser);
}
BENCHMARK(BM_PhaserEngine)->ArgNames({"frames", "stages"})->Args({441, 5})->Args({1024, 5})->Args({441, 10});

} // namespace
