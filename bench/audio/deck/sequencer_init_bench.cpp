// What the sequencer's init costs the engine thread each time a deck
// re-creates its mixer (a device change, an output re-open): a new sequencer
// mixer, the pads moved into it and the four pads reloaded from a folder.
// - BM_SequencerInit: init again and again on one sequencer, the pads coming
//   from the application's "Sequencer Samples" folder (the program's kit,
//   which the build places there: four WAV sounds of 0.4 to 0.7 s).
//   Wall time per init in milliseconds ("init_ms").
// - BM_SequencerReloadLongPads: the reload alone from a folder of four pads
//   of the largest allowed length (31 s, 44.1 kHz stereo float, about 11 MB
//   each): the worst case a user's folder can hold ("reload_ms").
#include "app/base/file_utils.h"
#include "audio/deck/arranger_deck.h"
#include "platform/sound/sound_mixer.h"
#include "support/chord_wav.h"
#include "support/deck_application.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDir>

#include <chrono>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;
constexpr int kSequencerId = 10000;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int loadedPads(const dj::audio::ArrangerDeck& seq)
{
    int loaded = 0;
    for (int row = 0; row < dj::audio::ArrangerDeck::kRows; ++row)
        loaded += seq.pad(row) && seq.pad(row)->isLoaded();
    return loaded;
}

void BM_SequencerInit(benchmark::State& state)
{
    orvane::bench::ensureDeckApplication(kRate);
    const snd::Handle deckMixer = snd::mixerCreate(kRate, 2, snd::kDecode | snd::kFloat);
    dj::audio::ArrangerDeck seq;
    seq.init(kSequencerId, deckMixer, kRate);
    if (loadedPads(seq) != 4) {
        state.SkipWithError("the kit is not in the application's \"Sequencer Samples\" folder");
        snd::streamFree(deckMixer);
        return;
    }
    double total = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(seq.init(kSequencerId, deckMixer, kRate));
        const double ms = millisecondsSince(start);
        total += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["init_ms"] = total / double(state.iterations());
    snd::streamFree(deckMixer);
}
BENCHMARK(BM_SequencerInit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(3);

void BM_SequencerReloadLongPads(benchmark::State& state)
{
    orvane::bench::ensureDeckApplication(kRate);
    const fs::path folder = fs::temp_directory_path() / "orvane-sequencer-long-pads";
    fs::create_directories(folder);
    for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"})
        orvane::bench::chordWav(folder / name, kRate, std::int64_t(31) * kRate);
    const snd::Handle deckMixer = snd::mixerCreate(kRate, 2, snd::kDecode | snd::kFloat);
    dj::audio::ArrangerDeck seq;
    seq.init(kSequencerId, deckMixer, kRate);
    const QString path = QString::fromStdString(folder.string());
    double total = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(seq.loadSamplesFrom(path));
        const double ms = millisecondsSince(start);
        total += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    if (loadedPads(seq) != 4)
        state.SkipWithError("the long pads did not load");
    state.counters["reload_ms"] = total / double(state.iterations());
    snd::streamFree(deckMixer);
}
BENCHMARK(BM_SequencerReloadLongPads)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);

}  // namespace
