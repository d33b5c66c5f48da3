// Cost of the beat tracker's stages on corpus audio: onset tracking on five
// minutes of stereo 44.1 kHz audio decoded into memory (prepared as the
// analysis prepares it), and the backward and forward beat-grid tracking on
// the onsets of a 5- and a 60-minute piece (the piece repeated).
//
// The audio is the corpus' benchmark piece: write it with
//   orvane-testpieces --only bench-5min <folder>
// and run with ORVANE_BENCH_AUDIO=<folder>/bench-5min.wav.
#include "bench_audio.h"

#include "dsp/beat/beat_marks.h"
#include "dsp/beat/beat_track.h"
#include "dsp/beat/onset_tracking.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using beatbench::DecodedAudio;
using beatbench::audio;

// Tracks the onsets of the decoded audio into the tracker.
void trackOnsets(COnsetTracking& tracker, const DecodedAudio& a)
{
    std::vector<float*> channels(static_cast<size_t>(a.channels));
    for (size_t b = 0; b < a.blocks.size(); ++b) {
        for (int c = 0; c < a.channels; ++c) {
            channels[c] = const_cast<float*>(a.blocks[b].data()) + static_cast<size_t>(c) * a.frames[b];
        }
        tracker.Process(channels.data(), a.frames[b]);
    }
    tracker.FinishProcessing();
}

void BM_OnsetTracking(benchmark::State& state)
{
    const DecodedAudio& a = audio();
    if (!a.error.empty()) {
        state.SkipWithError(a.error.c_str());
        return;
    }
    COnsetTracking* tracker = nullptr;
    COnsetTracking::CreateInstance(tracker, static_cast<float>(a.rate), a.channels);
    for (auto _ : state) {
        tracker->Reset();
        tracker->ResetOnsets();
        trackOnsets(*tracker, a);
        benchmark::DoNotOptimize(tracker->GetNumOfOnsetMarks());
    }
    state.counters["onsets"] = tracker->GetNumOfOnsetMarks();
    // Audio seconds per CPU second: multiples of real time on one core.
    state.counters["x_realtime"] =
        benchmark::Counter(a.seconds() * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    COnsetTracking::DestroyInstance(tracker);
}
BENCHMARK(BM_OnsetTracking)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The onsets of the piece repeated `repeats` times.
const std::vector<stBeatInfoEntry>& onsetsOf(int repeats)
{
    static std::vector<stBeatInfoEntry> once;
    static std::vector<std::vector<stBeatInfoEntry>> cache(16);
    const DecodedAudio& a = audio();
    if (once.empty() && a.error.empty()) {
        COnsetTracking* tracker = nullptr;
        COnsetTracking::CreateInstance(tracker, static_cast<float>(a.rate), a.channels);
        trackOnsets(*tracker, a);
        once.assign(tracker->GetMarkBuffer(), tracker->GetMarkBuffer() + tracker->GetNumOfOnsetMarks());
        COnsetTracking::DestroyInstance(tracker);
    }
    std::vector<stBeatInfoEntry>& list = cache[static_cast<size_t>(repeats)];
    if (list.empty()) {
        const int length = static_cast<int>(a.seconds() * a.rate);
        for (int r = 0; r < repeats; ++r) {
            for (stBeatInfoEntry e : once) {
                e.position += r * length;
                list.push_back(e);
            }
        }
    }
    return list;
}

enum class Pass { Backward, BackwardFromEnd, Forward };

// Warm-up and reset as the tracker's driver does (the reset choosing its start
// among the early onsets, or anchored at the last onset), then one pass.
void BM_GridTracking(benchmark::State& state, Pass pass)
{
    const bool backward = pass != Pass::Forward;
    const DecodedAudio& a = audio();
    if (!a.error.empty()) {
        state.SkipWithError(a.error.c_str());
        return;
    }
    const std::vector<stBeatInfoEntry>& list = onsetsOf(static_cast<int>(state.range(0)));
    CBeatMarks onsets;
    onsets.PutBuffers(list.data(), static_cast<int>(list.size()));
    CBeatMarks beats;
    beats.GenerateInitialBuffers(8192);
    CBeatTrackIf* tracker = nullptr;
    CBeatTrackIf::CreateInstance(tracker, &onsets, &beats, 0.0f, a.rate);
    tracker->SetUseEnergyRatio(0.0f);
    tracker->PreProcessData();
    tracker->PreProcessData();
    stBeatGrid* grids = nullptr;
    float power = 1.0f;
    tracker->GetState(grids, &power);
    const std::vector<stBeatGrid> saved(grids, grids + CBeatTrackIf::kGridCount);
    tracker->SetUseEnergyRatio(0.05f);
    for (auto _ : state) {
        state.PauseTiming();
        const int start = pass == Pass::BackwardFromEnd ? onsets.GetLastMark() : 0;
        tracker->Reset(0.0f, saved.data(), power, start, 1);
        beats.Reset();
        if (!backward) {
            tracker->ProcessDataBkwd();
            beats.Reset();
        }
        state.ResumeTiming();
        if (backward) {
            tracker->ProcessDataBkwd();
        } else {
            tracker->ProcessData();
        }
    }
    state.counters["onsets"] = static_cast<double>(list.size());
    state.counters["marks"] = beats.GetNumOfMarks();
    CBeatTrackIf::DestroyInstance(tracker);
}
BENCHMARK_CAPTURE(BM_GridTracking, backward, Pass::Backward)->Arg(1)->Arg(12)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GridTracking, backward_from_end, Pass::BackwardFromEnd)
    ->Arg(1)
    ->Arg(12)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GridTracking, forward, Pass::Forward)->Arg(1)->Arg(12)->Unit(benchmark::kMillisecond);

} // namespace
