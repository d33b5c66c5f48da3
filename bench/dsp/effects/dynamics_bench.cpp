// The dynamics, gain-riding (AGC) and bit crusher engines, stereo at
// 44.1 kHz, in place on noise-like input in 441-frame blocks; frame_time is
// the time of one stereo frame.
//  - BM_Dynamics: compressor (-20 dB, 4:1) and limiter (-0.1 dB), each
//    unlinked and linked, with 5 ms look-ahead. Peer (effect_peer.py, sox): compand
//    0.001,0.2 -20,-20,0,-5 (a compressor with the same curve).
//  - BM_Agc: the AGC preset of the gain-riding engine on interleaved frames.
//  - BM_BitCrush: 8 bits, factor 2, clipping.
#include "dsp/base/dsp_instance.h"
#include "dsp/effects/agc/effect_dynamics.h"
#include "dsp/effects/bitcrush/bit_crush_if.h"
#include "dsp/effects/dynamics/dynamics_if.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr int kBenchFrames = 441;

struct StereoNoise {
    std::vector<float> l = std::vector<float>(kBenchFrames);
    std::vector<float> r = std::vector<float>(kBenchFrames);
    float* channels[2] = {l.data(), r.data()};

    StereoNoise()
    {
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> dist(-0.9f, 0.9f);
        for (std::size_t i = 0; i < l.size(); ++i) {
            l[i] = dist(rng);
            r[i] = dist(rng);
        }
    }
};

void frameTime(benchmark::State& state)
{
    // Seconds per stereo frame (printed with an SI prefix: "2.5n" is 2.5 ns).
    state.counters["frame_time"] = benchmark::Counter(double(kBenchFrames),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Dynamics(benchmark::State& state)
{
    const auto mode = CDynamicsIf::DynMode_t(state.range(0));
    DspInstance<CDynamicsIf> engine;
    dspCreateInstance(engine, 44100.f, 2);
    engine->SetMode(mode);
    engine->SetChannelLink(state.range(1) != 0);
    engine->SetParam(CDynamicsIf::kThreshold, mode == CDynamicsIf::kLimiter ? -0.1f : -20.f);
    engine->SetParam(CDynamicsIf::kRatio, 4.f);
    engine->SetParam(CDynamicsIf::kLookAhead, 0.005f);
    StereoNoise noise;
    for (auto _ : state) {
        engine->Process(noise.channels, nullptr, noise.channels, kBenchFrames);
        benchmark::ClobberMemory();
    }
    frameTime(state);
}
BENCHMARK(BM_Dynamics)
    ->ArgNames({"mode", "linked"})
    ->Args({CDynamicsIf::kCompressor, 0})
    ->Args({CDynamicsIf::kCompressor, 1})
    ->Args({CDynamicsIf::kLimiter, 0})
    ->Args({CDynamicsIf::kLimiter, 1});

void BM_Agc(benchmark::State& state)
{
    CEffectDynamics engine(nullptr, 44100.f);
    engine.start();
    StereoNoise noise;
    std::vector<float> frames(2 * kBenchFrames);
    for (std::size_t i = 0; i < noise.l.size(); ++i) {
        frames[2 * i] = noise.l[i];
        frames[2 * i + 1] = noise.r[i];
    }
    for (auto _ : state) {
        engine.process(reinterpret_cast<float(*)[2]>(frames.data()), kBenchFrames, 0.f);
        benchmark::ClobberMemory();
    }
    frameTime(state);
}
BENCHMARK(BM_Agc);

void BM_BitCrush(benchmark::State& state)
{
    DspInstance<CBitCrushIf> engine;
    dspCreateInstance(engine, 44100.f, 2);
    engine->SetParam(CBitCrushIf::kBitDepth, 8.f);
    engine->SetParam(CBitCrushIf::kDownsample, 2.f);
    StereoNoise noise;
    std::vector<float> outL(kBenchFrames), outR(kBenchFrames);
    float* out[2] = {outL.data(), outR.data()};
    for (auto _ : state) {
        engine->Process(noise.channels, out, kBenchFrames);
        benchmark::ClobberMemory();
    }
    frameTime(state);
}
BENCHMARK(BM_BitCrush);

} // namespace
