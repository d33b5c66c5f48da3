// Cost of one 30 s downbeat window at 44.1 kHz: chroma frames, bass
// intensity, the periodicity and phase steps, and the whole window. The
// counter "x realtime" is audio seconds per CPU second of one core.
#include "dsp/base/dsp_veclib.h"
#include "dsp/beat/bass_intensity.h"
#include "dsp/beat/chroma.h"
#include "dsp/beat/downbeat.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kBenchRate = 44100;
// 30 s at 44.1 kHz is 1,323,000 samples.
constexpr int kBenchWindow = 30 * kBenchRate;
// 44100 / 4 = 11025 samples between onsets.
constexpr int kBenchBeat = kBenchRate / 4;  // an onset every 0.25 s

struct DownbeatBenchInput {
    std::vector<float> signal;
    std::vector<stBeatInfoEntry> onsets;
    // The signal is one second longer than the window: 1,367,100 samples.
    DownbeatBenchInput() : signal(kBenchWindow + kBenchRate)
    {
        std::mt19937 gen(3);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        for (size_t i = 0; i < signal.size(); ++i) {
            const double t = static_cast<double>(i) / kBenchRate;
            // Each 2 s bar picks a root, and bar % 4 raises it by 5 semitones per step: bar 1
            // gives about 130.81 * 2^(5/12) ≈ 174.6 Hz.
            const int bar = static_cast<int>(t / 2.0);
            const double root = 130.81 * std::pow(2.0, (bar % 4) * 5 / 12.0);
            // A tone at the root and one at 1.5 times the root, each at amplitude 0.1.
            signal[i] = 0.1f * static_cast<float>(std::sin(2 * M_PI * root * t) + std::sin(2 * M_PI * root * 1.5 * t));
            const int inBeat = static_cast<int>(i % kBenchBeat);
            // A noise burst starts at each onset and decays with a time constant of 0.02 s (882
            // samples).
            signal[i] += 0.5f * noise(gen) * static_cast<float>(std::exp(-inBeat / (0.02 * kBenchRate)));
        }
        // Onsets start at 11025, not 0, and stop before the signal's end: 123 marks, the last at
        // 1,356,075.
        for (int p = kBenchBeat; p < static_cast<int>(signal.size()); p += kBenchBeat) {
            onsets.push_back({p, 1.0f, 0.0f, 0.0f});
        }
    }
};

const DownbeatBenchInput& benchInput()
{
    // Built once on first use; every benchmark copies it from here.
    static const DownbeatBenchInput input;
    return input;
}

void realTime(benchmark::State& state)
{
    // 30 s of audio per iteration, as a rate, gives audio seconds per second of measured time.
    state.counters["x realtime"] = benchmark::Counter(30.0 * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}

void BM_DownbeatChromaFrames(benchmark::State& state)
{
    dspVecLibDispatcher(-1);
    // A copy, because the channel pointers passed to Analyze are non-const.
    std::vector<float> signal = benchInput().signal;
    CChroma* chroma = nullptr;
    CChroma::CreateInstance(chroma, kBenchRate, 1);
    float out[12];
    for (auto _ : state) {
        chroma->Reset();
        // 120 frames of one beat each cover the 30 s window.
        for (int at = 0; at < kBenchWindow; at += kBenchBeat) {
            float* ch[1] = {signal.data() + at};
            chroma->Analyze(ch, kBenchBeat);
            chroma->GetResults(out);
        }
        benchmark::DoNotOptimize(out);
    }
    CChroma::DestroyInstance(chroma);
    realTime(state);
}
BENCHMARK(BM_DownbeatChromaFrames)->Unit(benchmark::kMillisecond);

void BM_DownbeatBassIntensity(benchmark::State& state)
{
    dspVecLibDispatcher(-1);
    std::vector<float> signal = benchInput().signal;
    std::vector<int> positions;
    for (const auto& o : benchInput().onsets) {
        positions.push_back(o.position);
    }
    std::vector<float> values(positions.size());
    CBassIntensity* bass = nullptr;
    CBassIntensity::CreateInstance(bass, kBenchRate, 1, 100.0f, 0.08f);
    // The engine writes one value for each onset position into values.
    bass->SetPointers(positions.data(), values.data(), static_cast<int>(positions.size()));
    for (auto _ : state) {
        bass->InitSegment(kBenchWindow, 0, 0);
        for (int at = 0; at < kBenchWindow; at += 4096) {
            float* ch[1] = {signal.data() + at};
            // The window is fed in 4096-sample blocks: 322 full blocks, then a last one of
            // 1,323,000 − 1,318,912 = 4088 samples.
            bass->FeedInBuffer(ch, std::min(4096, kBenchWindow - at));
        }
        benchmark::DoNotOptimize(values.data());
    }
    CBassIntensity::DestroyInstance(bass);
    realTime(state);
}
BENCHMARK(BM_DownbeatBassIntensity)->Unit(benchmark::kMillisecond);

// Grid estimation, feeding and the result; arg 0: only the periodicity and
// phase steps are timed (the window is fed outside the timing).
void BM_DownbeatWindow(benchmark::State& state)
{
    dspVecLibDispatcher(-1);
    // Arg 0 times only Process; arg 1 also times setting the bounds and feeding the window.
    const bool onlyResult = state.range(0) == 0;
    std::vector<float> signal = benchInput().signal;
    std::vector<stBeatInfoEntry> onsets = benchInput().onsets;
    CDownbeat* db = nullptr;
    CDownbeat::CreateInstance(db, kBenchRate, 1, 0);
    db->SetOnsetMarks(onsets.data(), static_cast<int>(onsets.size()));
    for (auto _ : state) {
        if (onlyResult) {
            state.PauseTiming();
        }
        db->SetAnalysisBounds(0, kBenchWindow);
        // Feeding stops early once the engine reports the window complete.
        for (int at = 0; at < kBenchWindow && !db->IsWindowComplete(); at += 4096) {
            float* ch[1] = {signal.data() + at};
            db->Analyse(ch, std::min(4096, kBenchWindow - at));
        }
        if (onlyResult) {
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(db->Process());
    }
    CDownbeat::DestroyInstance(db);
    realTime(state);
}
BENCHMARK(BM_DownbeatWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
