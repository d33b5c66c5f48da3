// Frames per second through the rate converters, stereo float:
//   the windowed-sinc converter 44.1 -> 48 kHz and 48 -> 16 kHz (5 zero
//   crossings as the key detector uses it, and 32), interleaved blocks of 4096
//   frames; the fast Hermite/cubic resampler at step 1.06, two non-interleaved
//   channels in blocks of 4096; the x4 FIR upsampler for comparison.
// items_per_second is input frames per second.
#include "dsp/resample/fast_resample.h"
#include "dsp/resample/resample.h"
#include "dsp/resample/simple_upsample.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Input frames per call for every converter here, so items_per_second compares input frames.
constexpr int kBlock = 4096;

std::vector<float> signal(size_t n)
{
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i) {
        // A slow sine plus a component at 1.3 radians per sample, so the peak stays at or below
        // 0.6.
        x[i] = static_cast<float>(0.5 * std::sin(0.01 * static_cast<double>(i)) + 0.1 * std::sin(1.3 * i));
    }
    return x;
}

void sincStereo(benchmark::State& state, float inRate, float outRate)
{
    // The benchmark argument is the sinc length in zero crossings: 5 as the key detector uses it,
    // or 32.
    const int zeroCrossings = static_cast<int>(state.range(0));
    void* handle = nullptr;
    if (ResampleCreateInstance(&handle, zeroCrossings, kBlock, 2, 0, 0) != 0) {
        state.SkipWithError("creation failed");
        return;
    }
    const auto in = signal(2 * kBlock);
    // Room for up to four times the input plus 64 frames per channel. At 44.1 -> 48 kHz, 4096
    // input frames become about 4458 output frames.
    std::vector<float> out(2 * (kBlock * 4 + 64));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Resample(handle, in.data(), out.data(), inRate, outRate, 2, kBlock));
        benchmark::ClobberMemory();
    }
    // Counts input frames, so the two directions are compared per frame consumed, not per frame
    // produced.
    state.SetItemsProcessed(state.iterations() * kBlock);
    ResampleDestroyInstance(&handle);
}

void BM_Sinc44100To48000(benchmark::State& state)
{
    sincStereo(state, 44100.f, 48000.f);
}

void BM_Sinc48000To16000(benchmark::State& state)
{
    sincStereo(state, 48000.f, 16000.f);
}

void BM_FastResampleStep106(benchmark::State& state)
{
    // The argument carries an interpolation enum value registered below, cast back here.
    const auto type = static_cast<CFastResample::InterpolationType_t>(state.range(0));
    CFastResample r(2, kBlock, type);
    if (r.Init() != 0) {
        state.SkipWithError("init failed");
        return;
    }
    auto left = signal(kBlock);
    auto right = signal(kBlock);
    // Output buffers have eight spare frames beyond the input block.
    std::vector<float> outL(kBlock + 8), outR(kBlock + 8);
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outL.data(), outR.data()};
    for (auto _ : state) {
        benchmark::DoNotOptimize(r.ProcessData(in, kBlock, out, 1.06f));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

void BM_UpsampleX4(benchmark::State& state)
{
    CSimpleUpsample up;
    if (up.Init(2, kBlock, CSimpleUpsample::kUpsampleBy4) != 0) {
        state.SkipWithError("init failed");
        return;
    }
    auto left = signal(kBlock);
    auto right = signal(kBlock);
    // The x4 upsampler writes four output frames per input frame, so each channel holds 4 * 4096
    // samples.
    std::vector<float> outL(kBlock * 4), outR(kBlock * 4);
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outL.data(), outR.data()};
    for (auto _ : state) {
        benchmark::DoNotOptimize(up.ProcessData(in, kBlock, out));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

} // namespace

BENCHMARK(BM_Sinc44100To48000)->Arg(5)->Arg(32);
BENCHMARK(BM_Sinc48000To16000)->Arg(5)->Arg(32);
// The two interpolation types run as separate cases of the same benchmark.
BENCHMARK(BM_FastResampleStep106)->Arg(CFastResample::kInterpolationHermite)->Arg(CFastResample::kInterpolationCubic);
BENCHMARK(BM_UpsampleX4);
