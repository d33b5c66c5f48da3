// A deck with its mixer chain at 44.1 kHz, pulled offline as the splitters
// pull it (the stream callbacks and DSPs run in the calling thread):
// - BM_DeckLoad: loading a 5-minute MP3 or FLAC (generated once with the
//   ffmpeg command): the wall time of OpenStream ("open_ms") and, after
//   play(), the time until the deck mixer delivers its first non-silent frame
//   ("first_sound_ms", counted from the start of OpenStream).
// - BM_DeckPlayBlock: one deck playing a 60 s file at tempo 1.08 with keylock
//   on: CPU time of 1500 pulls of 1024 frames of the deck mixer as a share of
//   the block's 23.2 ms (worst and 99.9th percentile), and the allocations
//   made meanwhile in the pulling thread (the allocation watch).
// - BM_DeckToneEffectsBlock: the same pull at tempo 1 with the deck's tone
//   effects attached (three band effects, low-pass, high-pass, magic fader,
//   post-filtering): "idle" with the filter and the magic fader off (the
//   band effects and the post-filtering run), "moving" with both on and the
//   filter knob and the magic fader amount moved before every block.
#include "audio/deck/decoding_ring_buffer.h"
#include "audio/deck/deck_stream.h"
#include "platform/sound/sound.h"
#include "support/allocation_watch.h"
#include "support/block_timing.h"
#include "support/chord_wav.h"
#include "support/deck_application.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;
constexpr qint64 kBlock = 1024;
constexpr double kBlockSeconds = double(kBlock) / kRate;
constexpr int kBlocks = 1500;

fs::path chordWav(const std::string& name, double seconds)
{
    return orvane::bench::chordWav(fs::temp_directory_path() / name, kRate, qint64(seconds * kRate));
}

fs::path encoded(const std::string& name, const std::string& codec)
{
    const fs::path path = fs::temp_directory_path() / name;
    if (fs::exists(path))
        return path;
    const fs::path wav = chordWav("orvane-deck-bench-5min.wav", 300.0);
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -i '" + wav.string() + "' " + codec +
                                " '" + path.string() + "'";
    if (std::system(command.c_str()) != 0)
        return {};
    return path;
}

dj::AUDIOTrackInfo recordOf(const fs::path& file)
{
    dj::AUDIOTrackInfo info;
    info.mediaInfo.path = QString::fromStdString(file.string());
    info.mediaInfo.bpm = 120.0f;
    info.loudness = -9999.0f;
    return info;
}

// Pulls one block of the deck mixer; false when it delivered nothing.
bool pullBlock(dj::audio::BassStream& deck, std::vector<float>& out)
{
    return snd::channelGetData(deck.deckMixerStream(), out.data(), std::uint32_t(kBlock * 8), snd::kDataFloat) > 0;
}

bool audible(const std::vector<float>& block)
{
    for (float v : block)
        if (v != 0.0f)
            return true;
    return false;
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_DeckLoad(benchmark::State& state)
{
    orvane::bench::ensureDeckApplication(kRate);
    const bool mp3 = state.range(0) == 0;
    state.SetLabel(mp3 ? "mp3_5min" : "flac_5min");
    const fs::path file = mp3 ? encoded("orvane-deck-bench-5min.mp3", "-c:a libmp3lame -b:a 320k")
                              : encoded("orvane-deck-bench-5min.flac", "-c:a flac");
    if (file.empty()) {
        state.SkipWithError("ffmpeg could not make the file");
        return;
    }
    dj::audio::BassStream deck(1, nullptr, nullptr);
    deck.init(kRate);
    std::vector<float> out(2 * kBlock);
    std::vector<double> open;
    std::vector<double> firstSound;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (!deck.OpenStream(QString::fromStdString(file.string()), recordOf(file))) {
            state.SkipWithError("the file did not load");
            return;
        }
        open.push_back(millisecondsSince(start));
        deck.play();
        while (!(pullBlock(deck, out) && audible(out)))
            QThread::yieldCurrentThread();
        firstSound.push_back(millisecondsSince(start));
        deck.close();
    }
    const auto mean = [](const std::vector<double>& v) {
        double sum = 0.0;
        for (double x : v)
            sum += x;
        return v.empty() ? 0.0 : sum / double(v.size());
    };
    state.counters["open_ms"] = mean(open);
    state.counters["first_sound_ms"] = mean(firstSound);
}
BENCHMARK(BM_DeckLoad)->DenseRange(0, 1)->Iterations(10)->Unit(benchmark::kMillisecond);

// Builds the deck's mixer chain and loads the 60 s chord; false, with the
// benchmark skipped, when the file does not load.
bool loadChord(benchmark::State& state, dj::audio::BassStream& deck)
{
    const fs::path file = chordWav("orvane-deck-bench-60s.wav", 60.0);
    deck.init(kRate);
    if (deck.OpenStream(QString::fromStdString(file.string()), recordOf(file)))
        return true;
    state.SkipWithError("the file did not load");
    return false;
}

void BM_DeckPlayBlock(benchmark::State& state)
{
    orvane::bench::ensureDeckApplication(kRate);
    state.SetLabel("tempo_1.08_keylock");
    dj::audio::BassStream deck(1, nullptr, nullptr);
    if (!loadChord(state, deck))
        return;
    deck.setKeylock(true);
    deck.setPitch(8.0f, true);
    deck.play();
    std::vector<float> out(2 * kBlock);
    for (int i = 0; i < 40; ++i)  // the decoder's first blocks, the stretcher's start-up
        pullBlock(deck, out);

    std::vector<double> times;
    times.reserve(kBlocks);
    orvane::test::AllocationCounts allocations;
    for (auto _ : state) {
        orvane::test::AllocationWatch watch;
        for (int i = 0; i < kBlocks; ++i) {
            const double start = orvane::bench::threadSeconds();
            pullBlock(deck, out);
            times.push_back(orvane::bench::threadSeconds() - start);
        }
        allocations = watch.counts();
    }
    state.counters["allocs"] = double(allocations.allocations);
    state.counters["stretch"] = deck.scratcher().getStrechRatio();
    orvane::bench::reportBlockShares(state, times, kBlockSeconds);
}
BENCHMARK(BM_DeckPlayBlock)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DeckToneEffectsBlock(benchmark::State& state)
{
    orvane::bench::ensureDeckApplication(kRate);
    const bool moving = state.range(0) == 1;
    state.SetLabel(moving ? "filter_and_magic_fader_moving" : "filter_and_magic_fader_off");
    dj::audio::BassStream deck(1, nullptr, nullptr);
    if (!loadChord(state, deck))
        return;
    if (!deck.lowPassEffect() || !deck.magicFaderEffect()) {
        state.SkipWithError("the filter or magic fader document does not parse");
        return;
    }
    if (moving) {
        deck.togglePassFiltering(1);
        deck.toggleMagicCrossfader();
    }
    deck.play();
    std::vector<float> out(2 * kBlock);
    for (int i = 0; i < 40; ++i)  // the decoder's first blocks, the stretcher's start-up
        pullBlock(deck, out);

    dj::control_value knob;
    knob.kind = dj::VALUE_set;
    std::vector<double> times;
    times.reserve(kBlocks);
    std::int64_t allocations = 0;  // by the pulls only, not by the knob's report
    for (auto _ : state) {
        for (int i = 0; i < kBlocks; ++i) {
            if (moving) {
                // Sweeps the knob across both halves and the fader over its range.
                knob.value = double((i * 397) % 32767);
                deck.setPassFilterAmount(knob);
                deck.setMagicCrossfaderAmount(float(i % 100) / 100.0f);
            }
            orvane::test::AllocationWatch watch;
            const double start = orvane::bench::threadSeconds();
            pullBlock(deck, out);
            times.push_back(orvane::bench::threadSeconds() - start);
            allocations += watch.allocations() + watch.releases();
        }
    }
    state.counters["allocs"] = double(allocations);
    orvane::bench::reportBlockShares(state, times, kBlockSeconds);
}
BENCHMARK(BM_DeckToneEffectsBlock)->ArgName("moving")->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
