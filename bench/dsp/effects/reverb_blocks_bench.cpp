// Nanoseconds per sample of the reverb's building blocks at 44.1 kHz, set up
// as the reverb engine runs them: a tank half from the first record, the
// early reflections at the medium hall's delay scale 3.48, the ladder with
// noise modulation, resonance 1 and 8000 Hz, the bass shelf at 300 Hz and
// 3 dB. The blocks run one sample per call, as in the engine; the input is
// noise-like, in blocks of 441 and 1024 samples.
#include "dsp/effects/reverb/bass_boost.h"
#include "dsp/effects/reverb/early_refl.h"
#include "dsp/effects/reverb/low_pass.h"
#include "dsp/effects/reverb/tank.h"
#include "dsp/effects/reverb/tank_param.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kRate = 44100;

std::vector<float> noise(int n)
{
    std::vector<float> x(static_cast<size_t>(n));
    uint32_t g = 12345;
    for (float& v : x) {
        g = g * 1664525u + 1013904223u;
        v = static_cast<float>(static_cast<int32_t>(g)) * 4.656613e-10f * 0.5f;
    }
    return x;
}

void report(benchmark::State& state, int block)
{
    state.SetItemsProcessed(state.iterations() * block);
    state.counters["ns_per_sample"] = benchmark::Counter(double(state.iterations()) * block,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TankHalf(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    const fxreverb::TankParam record = fxreverb::TankParam::FirstHalf(kRate);
    fxreverb::CTank half(&record);
    if (half.GetCreateResult() != 0) {
        state.SkipWithError("creation failed");
        return;
    }
    const auto in = noise(block);
    float feedback = 0.f;
    for (auto _ : state) {
        float sum = 0.f;
        for (float x : in) {
            feedback = half.ProcessSample(x + feedback * 0.5f);
            sum += half.m_fOutA + half.m_fOutB;
        }
        benchmark::DoNotOptimize(sum);
    }
    report(state, block);
}

void BM_EarlyReflections(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    fxreverb::CEarlyRefl er(static_cast<float>(kRate), 1.f);
    if (er.GetCreateResult() != 0) {
        state.SkipWithError("creation failed");
        return;
    }
    er.ScaleDelays(3.48f);
    const auto in = noise(block);
    for (auto _ : state) {
        float pair[2];
        float sum = 0.f;
        for (float x : in) {
            er.ProcessSample(x, pair, fxreverb::CEarlyRefl::kChannel0);
            sum += pair[0] + pair[1];
        }
        benchmark::DoNotOptimize(sum);
    }
    report(state, block);
}

void BM_Ladder(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    fxreverb::CLowPass* lp = nullptr;
    if (fxreverb::CLowPass::CreateInstance(lp, kRate, 1) != 0) {
        state.SkipWithError("creation failed");
        return;
    }
    lp->SetLFOType(fxreverb::CLFO::kLFONoise);
    lp->SetResonance(1.f);
    lp->SetCutOff(8000.f);
    auto in = noise(block);
    for (auto _ : state) {
        float sum = 0.f;
        for (float x : in) {
            lp->Process(&x, &x, 1);
            sum += x;
        }
        benchmark::DoNotOptimize(sum);
    }
    report(state, block);
    fxreverb::CLowPass::DestroyInstance(lp);
}

void BM_BassShelf(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    fxreverb::CBassBoost shelf(static_cast<float>(kRate));
    shelf.CalcCoeff();
    const auto in = noise(block);
    for (auto _ : state) {
        float sum = 0.f;
        for (float x : in) {
            sum += shelf.ProcessSample(x);
        }
        benchmark::DoNotOptimize(sum);
    }
    report(state, block);
}

BENCHMARK(BM_TankHalf)->Arg(441)->Arg(1024);
BENCHMARK(BM_EarlyReflections)->Arg(441)->Arg(1024);
BENCHMARK(BM_Ladder)->Arg(441)->Arg(1024);
BENCHMARK(BM_BassShelf)->Arg(441)->Arg(1024);

}  // namespace
