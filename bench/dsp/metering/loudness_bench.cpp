// Loudness measurement of a whole track, stereo 44.1 kHz, 60 s of a
// music-like mix, passed in blocks of 4096 frames as the analysis does:
// create, measure, read the programme loudness and the loudness range,
// destroy. Beside it, on the same audio in the same run, libebur128 in mode
// I (programme loudness) and in mode I + LRA (with the loudness range).
// The counter x_realtime is seconds of audio measured per second.
#include "dsp/metering/loudness_if.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#if ORVANE_HAVE_LIBEBUR128
#include <ebur128.h>
#endif

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kSeconds = 60;
constexpr size_t kFrames = static_cast<size_t>(kRate) * kSeconds;
constexpr size_t kBlock = 4096;

// Kick, hi-hat noise, a bass line and a pad, in sections of different level.
struct Track {
    std::vector<std::vector<float>> planar;
    std::vector<float> interleaved;

    Track()
        : planar(kChannels, std::vector<float>(kFrames))
        , interleaved(kFrames * kChannels)
    {
        std::mt19937 gen(3);
        std::uniform_real_distribution<double> uniform(-1.0, 1.0);
        const double twoPi = 2.0 * std::numbers::pi;
        for (size_t n = 0; n < kFrames; ++n) {
            const double t = static_cast<double>(n) / kRate;
            const double beat = std::fmod(t, 0.5);
            const double kick = std::sin(twoPi * 60.0 * beat) * std::exp(-beat * 12.0);
            const double hat = uniform(gen) * std::exp(-std::fmod(t, 0.25) * 60.0) * 0.3;
            const double bass = 0.35 * std::sin(twoPi * (t < 30.0 ? 55.0 : 73.42) * t);
            const double pad = 0.2 * std::sin(twoPi * 277.18 * t) * (0.75 + 0.25 * std::sin(twoPi * 0.5 * t));
            const double section = std::fmod(t, 20.0) < 5.0 ? 0.3 : 0.8;
            const double v[2] = {section * (0.5 * kick + hat + bass + pad), section * (0.5 * kick + 0.6 * hat + bass)};
            for (int c = 0; c < kChannels; ++c) {
                planar[c][n] = static_cast<float>(v[c]);
                interleaved[n * kChannels + c] = static_cast<float>(v[c]);
            }
        }
    }
};

const Track& track()
{
    static const Track t;
    return t;
}

void report(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kFrames));
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kSeconds, benchmark::Counter::kIsRate);
}

void BM_LoudnessEBUR128(benchmark::State& state)
{
    const Track& t = track();
    for (auto _ : state) {
        CLoudnessIf* meter = nullptr;
        if (CLoudnessIf::CreateInstance(meter, kRate, kChannels, kFrames, static_cast<int>(kBlock)) != 0) {
            state.SkipWithError("creation failed");
            return;
        }
        for (size_t pos = 0; pos < kFrames; pos += kBlock) {
            const float* ptrs[kChannels] = {t.planar[0].data() + pos, t.planar[1].data() + pos};
            meter->Process(ptrs, static_cast<int>(std::min(kBlock, kFrames - pos)));
        }
        float low = 0.f, high = 0.f;
        benchmark::DoNotOptimize(meter->GetProgrammeLoudness());
        benchmark::DoNotOptimize(meter->GetLoudnessRange(low, high));
        CLoudnessIf::DestroyInstance(meter);
    }
    report(state);
}
BENCHMARK(BM_LoudnessEBUR128)->Unit(benchmark::kMillisecond);

#if ORVANE_HAVE_LIBEBUR128
void libebur128(benchmark::State& state, int mode)
{
    const Track& t = track();
    for (auto _ : state) {
        ebur128_state* st = ebur128_init(kChannels, kRate, mode);
        if (!st) {
            state.SkipWithError("creation failed");
            return;
        }
        for (size_t pos = 0; pos < kFrames; pos += kBlock) {
            ebur128_add_frames_float(st, t.interleaved.data() + pos * kChannels, std::min(kBlock, kFrames - pos));
        }
        double value = 0.0;
        ebur128_loudness_global(st, &value);
        benchmark::DoNotOptimize(value);
        if (mode & EBUR128_MODE_LRA) {
            ebur128_loudness_range(st, &value);
            benchmark::DoNotOptimize(value);
        }
        ebur128_destroy(&st);
    }
    report(state);
}

void BM_Libebur128_ModeI(benchmark::State& state)
{
    libebur128(state, EBUR128_MODE_I);
}
BENCHMARK(BM_Libebur128_ModeI)->Unit(benchmark::kMillisecond);

void BM_Libebur128_ModeI_LRA(benchmark::State& state)
{
    libebur128(state, EBUR128_MODE_I | EBUR128_MODE_LRA);
}
BENCHMARK(BM_Libebur128_ModeI_LRA)->Unit(benchmark::kMillisecond);
#endif

} // namespace
