// One render block of the outputs: two stereo sources (decks) fanned out by
// their splitters to a Master, a Headphones and a Deck A mixer (channels 0,
// 2 and 4 of the six-channel no-sound output), with the master volume stage,
// the master limiter and the two level meters. The device's render thread
// renders one block per grant of the bench's clock; blocks of 256 and 1024
// frames at 44.1 kHz, over 60 s of blocks.
// worst_pct and p999_pct: the worst and the 99.9th percentile block time as a
// percentage of the block's duration (CPU time of the render thread, from
// the grant to the report of the rendered block); allocations: operator new
// calls of the render thread during the timed blocks (expected 0);
// deck1_level: the first deck's level at the end. What the outliers are:
// outliers counts the blocks above the 99.9th percentile, of them
// switched_outliers those during which the render thread was preempted
// (involuntary context switch) and faulted_outliers those with a page fault;
// worst_quiet_pct is the worst block with neither (getrusage of the thread,
// taken outside the timed span).
#include "app/base/settings_manager.h"
#include "audio/engine/io/audio_mixer.h"
#include "audio/engine/io/splitter_manager.h"
#include "platform/sound/sound_mixer.h"
#include "support/block_timing_clock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using dj::audio::AudioElement;
using dj::audio::AudioMixer;
using dj::audio::SplitterManager;
using orvane::bench::BlockTimingClock;
using orvane::bench::reportOutliers;

constexpr int kBenchRate = 44100;

// An endless stereo sine, generated in the read.
struct BenchTone {
    double phase = 0.0;
    double step = 0.0;
    static snd::ProcResult proc(snd::Handle, void* buffer, std::uint32_t bytes, void* user)
    {
        auto* t = static_cast<BenchTone*>(user);
        auto* out = static_cast<float*>(buffer);
        for (std::uint32_t f = 0; f < bytes / 8; ++f) {
            const auto s = float(0.4 * std::sin(t->phase));
            out[2 * f] = s;
            out[2 * f + 1] = s;
            t->phase = std::fmod(t->phase + t->step, 2.0 * M_PI);
        }
        return {bytes, false};
    }
};

AudioElement benchRoute(dj::audio::AudioElementType type, const QSharedPointer<dj::audio::AudioDevice>& device,
                        int channel)
{
    return AudioElement(type, false, 0, device, channel);
}

void BM_OutputRenderBlock(benchmark::State& state)
{
    const auto frames = std::uint32_t(state.range(0));
    const int blocks = int(60.0 * kBenchRate / frames);
    const double blockSeconds = double(frames) / kBenchRate;
    dj::settings_manager::set_read_only(true);
    auto clock = std::make_shared<BlockTimingClock>();
    snd::configSet(snd::Config::NullOutputChannels, 6);
    snd::deviceSetClock(snd::kNullOutputDevice, clock);
    std::atomic<float> volume{0.8f};
    {
        const auto card = QSharedPointer<dj::audio::AudioDevice>::create(
            QStringLiteral("No sound output"), QStringLiteral("No sound output"), QStringLiteral("nosound-output"),
            QString(), dj::audio::AudioDeviceTypeEnum::Default, -1, false);
        AudioMixer master(benchRoute(dj::audio::AudioElement_Master, card, 0));
        AudioMixer headphones(benchRoute(dj::audio::AudioElement_Headphones, card, 2));
        AudioMixer deckA(benchRoute(dj::audio::AudioElement_DeckA, card, 4));
        if (!master.init(kBenchRate, 0, &volume) || !headphones.init(kBenchRate, 0, &volume) ||
            !deckA.init(kBenchRate, 0, &volume)) {
            state.SkipWithError("the outputs did not open");
            return;
        }
        // One block per grant: the device's period is longer than the block.
        snd::configSet(snd::Config::UpdatePeriodMs, 30);
        const QVector<AudioMixer*> mixers{&master, &headphones, &deckA};

        BenchTone tones[2]{{0.0, 2.0 * M_PI * 440.0 / kBenchRate}, {0.0, 2.0 * M_PI * 660.0 / kBenchRate}};
        snd::deviceSet(snd::kNoSoundDevice);
        const snd::Handle sources[2]{
            snd::streamCreate(kBenchRate, 2, snd::kFloat | snd::kDecode, &BenchTone::proc, &tones[0]),
            snd::streamCreate(kBenchRate, 2, snd::kFloat | snd::kDecode, &BenchTone::proc, &tones[1])};
        SplitterManager decks[2];
        for (int d = 0; d < 2; ++d) {
            decks[d].setWaiter([](std::chrono::milliseconds) {});
            decks[d].CreateSplitters(sources[d], mixers,
                                     d == 0 ? dj::audio::AudioElement_DeckA : dj::audio::AudioElement_DeckB);
            decks[d].PlaySplitters();
            decks[d].SetVolumeSplitters(0.6f, true);
        }
        for (int i = 0; i < 50; ++i) {  // warm-up
            clock->advance(frames);
            clock->waitRendered();
        }

        std::vector<BlockTimingClock::Block> timed(static_cast<std::size_t>(blocks));
        const orvane::test::AllocationCounts before = orvane::test::watchedTotals();
        for (auto _ : state) {
            for (int b = 0; b < blocks; ++b) {
                clock->advance(frames);
                timed[std::size_t(b)] = clock->waitRendered();
            }
        }
        const orvane::test::AllocationCounts after = orvane::test::watchedTotals();
        std::vector<double> blockTimes;
        for (const auto& t : timed)
            blockTimes.push_back(t.seconds);
        orvane::bench::reportBlockShares(state, blockTimes, blockSeconds);
        reportOutliers(state, timed, blockSeconds);
        state.counters["allocations"] = double(after.allocations - before.allocations);
        float left = 0.0f;
        float right = 0.0f;
        decks[0].GetCurrentOutputLevel(left, right);
        state.counters["deck1_level"] = left;  // above 0: the sound went through
        for (auto& d : decks)
            d.DestroySplitters();
        for (snd::Handle h : sources)
            snd::streamFree(h);
    }
    snd::deviceFree(snd::kNullOutputDevice);
    snd::deviceSetClock(snd::kNullOutputDevice, nullptr);
}
BENCHMARK(BM_OutputRenderBlock)->ArgName("frames")->Arg(256)->Arg(1024)->Iterations(1);

} // namespace
