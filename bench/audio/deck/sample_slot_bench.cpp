// Four looped sample samplers of one deck, stretched at the deck ratio 1.08, on
// one decoding mixer standing in for the deck mixer: 1024-frame pulls (23.2 ms
// at 44.1 kHz) of the mixer, which runs each slot's stream callback. Counters
// over 1500 pulls: the worst and the 99.9th-percentile CPU time of a pull as a
// share of the block, and the allocations and releases made by the pulls
// (the allocation watch), and the mean share, also per slot, to set beside
// BM_ScratcherBlock at tempo 1.08 (one deck's stretcher).
#include "audio/deck/sample_slot.h"
#include "platform/sound/sound_mixer.h"
#include "support/chord_wav.h"
#include "support/deck_application.h"
#include "support/timed_pulls.h"

#include <benchmark/benchmark.h>

#include <QtCore/QString>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using dj::audio::BassSample3;

constexpr int kBenchRate = 44100;
constexpr std::int64_t kBenchBlock = 1024;
constexpr double kBlockSeconds = double(kBenchBlock) / kBenchRate;
constexpr int kBlocks = 1500;

void BM_SampleSlotsBlock(benchmark::State& state)
{
    orvane::bench::ensureDeckApplication(kBenchRate);
    const snd::Handle mixer = snd::mixerCreate(kBenchRate, 2, snd::kDecode | snd::kFloat | snd::kNonStop);
    // Samples of 1.3 to 2.9 s: two to four beats of the default 90 BPM, fitted.
    const std::array<double, 4> seconds{1.3, 2.1, 2.9, 1.7};
    std::vector<std::unique_ptr<BassSample3>> samplers;
    for (int i = 0; i < 4; ++i) {
        const fs::path file =
            orvane::bench::chordWav(fs::temp_directory_path() / ("orvane-slot-bench-" + std::to_string(i) + ".wav"),
                                    kBenchRate, std::int64_t(seconds[std::size_t(i)] * kBenchRate));
        auto slot = std::make_unique<BassSample3>(i + 1, 1);
        slot->setDeckMixer(mixer);
        if (!slot->open(QString::fromStdString(file.string()), false)) {
            state.SkipWithError("a sample did not load");
            return;
        }
        slot->setLoop(true);
        slot->setStrechRatio(1.08f);
        slot->play();
        samplers.push_back(std::move(slot));
    }
    std::vector<float> out(2 * kBenchBlock);
    const auto pull = [&] { snd::channelGetData(mixer, out.data(), std::uint32_t(out.size() * 4), snd::kDataFloat); };
    for (int i = 0; i < 40; ++i)  // the stretchers' start-up
        pull();
    const double start = orvane::bench::threadSeconds();
    orvane::bench::timePulls(state, kBlocks, kBlockSeconds, pull);
    const double mean = (orvane::bench::threadSeconds() - start) / kBlocks;
    state.counters["mean_pct"] = 100.0 * mean / kBlockSeconds;
    state.counters["per_slot_mean_pct"] = 100.0 * mean / kBlockSeconds / 4.0;
    samplers.clear();
    snd::streamFree(mixer);
}

BENCHMARK(BM_SampleSlotsBlock)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
