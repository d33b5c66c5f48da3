// The engine-thread stall of a headphone prelisten: `PrelistenTrack` of a
// 5-minute MP3 decodes the pre-listen time of the file before it returns, so
// every engine command waits behind it. Pre-listen times of 10 s and 60 s
// (the deck holds the setting to 2..15 s, so 60 s costs what 15 s does).
// Wall time per call; the deck has no outputs, so nothing is heard.
#include "app/base/app_settings.h"
#include "audio/deck/deck_stream.h"
#include "support/bench_home.h"
#include "support/deck_application.h"
#include "support/sine_mp3.h"

#include <benchmark/benchmark.h>

#include <QtCore/QString>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
constexpr int kBenchRate = 44100;

void BM_PrelistenMp3(benchmark::State& state)
{
    orvane::bench::isolateBenchHome();
    orvane::bench::ensureDeckApplication(kBenchRate);
    const fs::path mp3 = orvane::bench::fiveMinuteSineMp3("orvane-prelisten-bench.mp3");
    if (mp3.empty()) {
        state.SkipWithError("ffmpeg could not make the MP3");
        return;
    }
    const auto seconds = unsigned(state.range(0));
    dj::global_settings.browser.update([seconds](dj::cfg_browser& b) { b.prelisten_time = seconds; });
    dj::audio::BassStream deck(1, nullptr, nullptr);
    deck.init(kBenchRate);
    const QString path = QString::fromStdString(mp3.string());
    for (auto _ : state) {
        if (!deck.PrelistenTrack(path)) {
            state.SkipWithError("the prelisten failed");
            return;
        }
    }
}
BENCHMARK(BM_PrelistenMp3)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace
