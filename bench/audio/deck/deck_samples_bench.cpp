// The engine-thread cost of a deck's sample slots: `readSamples` of both
// decks at start-up (eight default kit files decoded, slots and stretchers
// made), and the stall of cutting a 16-second loop out of a 5-minute MP3 into
// a slot (`openLoop`: the cut written as WAV, then loaded). Wall time per
// iteration; no library is installed, so no tags or records are written.
#include "audio/deck/deck_stream.h"
#include "audio/deck/sample_slot.h"
#include "support/bench_home.h"
#include "support/deck_application.h"
#include "support/sine_mp3.h"

#include <benchmark/benchmark.h>

#include <QtCore/QString>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
constexpr int kBenchRate = 44100;

void BM_ReadSamplesBothDecks(benchmark::State& state)
{
    orvane::bench::isolateBenchHome();
    orvane::bench::ensureDeckApplication(kBenchRate);
    dj::audio::BassStream deck1(1, nullptr, nullptr);
    dj::audio::BassStream deck2(2, nullptr, nullptr);
    deck1.init(kBenchRate);
    deck2.init(kBenchRate);
    for (auto _ : state) {
        deck1.readSamples();
        deck2.readSamples();
    }
    if (!deck1.sampleSlot(4) || !deck1.sampleSlot(4)->isLoaded())
        state.SkipWithError("the default kit did not load");
}
BENCHMARK(BM_ReadSamplesBothDecks)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_LoopFromMp3(benchmark::State& state)
{
    orvane::bench::isolateBenchHome();
    orvane::bench::ensureDeckApplication(kBenchRate);
    const fs::path mp3 = orvane::bench::fiveMinuteSineMp3("orvane-loop-bench.mp3");
    if (mp3.empty()) {
        state.SkipWithError("ffmpeg could not make the MP3");
        return;
    }
    dj::audio::BassStream deck(1, nullptr, nullptr);
    deck.init(kBenchRate);
    dj::audio::BassSample3 slot(1, 1);
    slot.setDeckMixer(deck.deckMixerStream());
    const QString source = QString::fromStdString(mp3.string());
    for (auto _ : state) {
        if (!slot.openLoop(source, 120.0, 136.0)) {
            state.SkipWithError("the loop was not cut");
            return;
        }
    }
}
BENCHMARK(BM_LoopFromMp3)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
