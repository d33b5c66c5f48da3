// Cost per frame of the level meters, stereo 44.1 kHz, interleaved blocks of
// the given size (512 as an audio callback passes them, 4096 as the analysis
// does): type 0 (the splitters' peak programme meter, linear readings, noise
// on), type 8 (x4 FIR true peak) and,
// for comparison, type 7 (x4.13 Hermite true peak) and, when present,
// libebur128's true-peak mode on the same buffers.
// items_per_second is frames per second; time per iteration / block is the
// cost per frame.
#include "dsp/metering/metering_if.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#if ORVANE_HAVE_LIBEBUR128
#include <ebur128.h>
#endif

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;

std::vector<float> testBlock(int block)
{
    std::vector<float> source(static_cast<size_t>(block) * kChannels);
    for (size_t i = 0; i < source.size(); ++i) {
        source[i] = static_cast<float>(0.7 * std::sin(0.013 * static_cast<double>(i)));
    }
    return source;
}

void meterStereo(benchmark::State& state, CMeteringIf::MeterTypes_t type)
{
    const int block = static_cast<int>(state.range(0));
    CMeteringIf* meter = nullptr;
    if (CMeteringIf::CreateInstance(meter, kRate, kChannels, type) != 0) {
        state.SkipWithError("creation failed");
        return;
    }
    meter->Reset(true);
    meter->SetAddDenormalNoise(true);
    meter->SetOutputInDB(false);
    std::vector<float> source = testBlock(block);
    std::vector<float> readings(source.size());
    for (auto _ : state) {
        meter->Process(source.data(), readings.data(), block);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * block);
    CMeteringIf::DestroyInstance(meter);
}

void BM_MeterType0Stereo(benchmark::State& state)
{
    meterStereo(state, CMeteringIf::kMeterPPM);
}

void BM_MeterType8Stereo(benchmark::State& state)
{
    meterStereo(state, CMeteringIf::kMeterTruePeak);
}

void BM_MeterType7Stereo(benchmark::State& state)
{
    meterStereo(state, CMeteringIf::kMeterTruePeakFast);
}

#if ORVANE_HAVE_LIBEBUR128
void BM_Libebur128TruePeakStereo(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    ebur128_state* st = ebur128_init(kChannels, kRate, EBUR128_MODE_TRUE_PEAK);
    const std::vector<float> source = testBlock(block);
    for (auto _ : state) {
        ebur128_add_frames_float(st, source.data(), static_cast<size_t>(block));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * block);
    ebur128_destroy(&st);
}
BENCHMARK(BM_Libebur128TruePeakStereo)->Arg(512)->Arg(4096);
#endif

} // namespace

BENCHMARK(BM_MeterType0Stereo)->Arg(512)->Arg(4096);
BENCHMARK(BM_MeterType8Stereo)->Arg(512)->Arg(4096);
BENCHMARK(BM_MeterType7Stereo)->Arg(512)->Arg(4096);
