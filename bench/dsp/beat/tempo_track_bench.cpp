// Cost of the whole beat tracker (version 1, as the analysis queue runs it)
// on the corpus' benchmark piece decoded into memory, split by stage, and of
// the straight grid on the dynamic marks of a 5- and a 60-minute piece (the
// piece's marks repeated). The 60-minute run of the whole tracker reports the
// peak resident memory of the process. "x_realtime" is audio seconds per CPU
// second of one core. The audio: see bench_audio.h.
#include "bench_audio.h"

#include "dsp/base/dsp_instance.h"
#include "dsp/beat/beat_marks.h"
#include "dsp/beat/tempo_summary.h"
#include "dsp/beat/tempo_track3.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <vector>

namespace {

using beatbench::audio;
using beatbench::DecodedAudio;

enum class Stage { PreAnalysis, Finish, Process, Whole };

DspInstance<CTempoTrack3> newTracker(const DecodedAudio& a)
{
    DspInstance<CTempoTrack3> t;
    dspCreateInstance(t, a.rate, a.channels, 30.0f, nullptr);
    t->SetBeatMusicOpt(true);
    return t;
}

void feedAll(CTempoTrack3& t, const DecodedAudio& a, int repeats)
{
    std::vector<float*> channels;
    for (int r = 0; r < repeats; ++r) {
        for (size_t b = 0; b < a.blocks.size(); ++b) {
            beatbench::blockChannels(a, b, channels);
            t.PreAnalysis(channels.data(), a.frames[b]);
        }
    }
}

// Stages: the pre-analysis (onsets and downbeat windows), finishing (the last
// window and the warm-up), Process (backward and forward passes and the
// straight grid), or all three.
void BM_TempoTrack(benchmark::State& state, Stage stage)
{
    const DecodedAudio& a = audio();
    if (!a.error.empty()) {
        state.SkipWithError(a.error.c_str());
        return;
    }
    const int repeats = static_cast<int>(state.range(0));
    int marks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DspInstance<CTempoTrack3> t = newTracker(a);
        if (stage == Stage::Finish || stage == Stage::Process) {
            feedAll(*t, a, repeats);
        }
        if (stage == Stage::Process) {
            t->FinishPreAnalysis(true);
        }
        state.ResumeTiming();
        if (stage == Stage::PreAnalysis || stage == Stage::Whole) {
            feedAll(*t, a, repeats);
        }
        if (stage == Stage::Finish || stage == Stage::Whole) {
            t->FinishPreAnalysis(true);
        }
        if (stage == Stage::Process || stage == Stage::Whole) {
            t->Process(0.0f, 0, false, false);
        }
        marks = t->GetNumBeatMarks(CTempoTrack_If::kTempoModeDynamic);
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
    state.counters["marks"] = marks;
    state.counters["x_realtime"] = benchmark::Counter(
        a.seconds() * repeats * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK_CAPTURE(BM_TempoTrack, whole, Stage::Whole)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_TempoTrack, pre_analysis, Stage::PreAnalysis)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_TempoTrack, finish, Stage::Finish)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_TempoTrack, process, Stage::Process)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_TempoTrack, whole_60min, Stage::Whole)
    ->Arg(12)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// The dynamic marks of the piece, repeated `repeats` times.
std::vector<stBeatInfoEntry> dynamicMarks(const DecodedAudio& a, int repeats, int* downbeat)
{
    static std::vector<stBeatInfoEntry> once;
    static int first = 0;
    if (once.empty()) {
        DspInstance<CTempoTrack3> t = newTracker(a);
        feedAll(*t, a, 1);
        t->FinishPreAnalysis(true);
        t->Process(0.0f, 0, false, false);
        const int n = t->GetNumBeatMarks(CTempoTrack_If::kTempoModeDynamic);
        for (int i = 0; i < n; ++i) {
            stBeatInfo m;
            t->GetBeatMark(&m, i, CTempoTrack_If::kTempoModeDynamic);
            once.push_back({m.position, 1.0f, m.tempo, m.confidence});
        }
        first = t->GetBestDownbeat().downbeatPosition;
    }
    *downbeat = first;
    const int length = static_cast<int>(a.seconds() * a.rate);
    std::vector<stBeatInfoEntry> out;
    for (int r = 0; r < repeats; ++r) {
        for (stBeatInfoEntry e : once) {
            e.position += r * length;
            out.push_back(e);
        }
    }
    return out;
}

void BM_StraightGrid(benchmark::State& state)
{
    const DecodedAudio& a = audio();
    if (!a.error.empty()) {
        state.SkipWithError(a.error.c_str());
        return;
    }
    int downbeat = 0;
    const std::vector<stBeatInfoEntry> marks = dynamicMarks(a, static_cast<int>(state.range(0)), &downbeat);
    CBeatMarks straight;
    float bpm = 0.0f;
    for (auto _ : state) {
        dspbeat::CStraightGrid grid(a.rate);
        bpm = grid.Compute(marks.data(), static_cast<int>(marks.size()), downbeat, straight);
    }
    state.counters["marks"] = static_cast<double>(marks.size());
    state.counters["bpm"] = bpm;
}
BENCHMARK(BM_StraightGrid)->Arg(1)->Arg(12)->Unit(benchmark::kMillisecond);

} // namespace
