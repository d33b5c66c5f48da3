// The real-time budget of one fully loaded deck at 44.1 kHz: the 60 s chord
// playing at tempo 1.08 with keylock; the whole chain (gain, the band
// effects, a band kill, both effect banks holding copies of every master
// effect with three active in bank 1, the filter knob, the magic fader, the
// post-filtering); the four sample slots looping and stretched at 1.08; the
// sequencer running from its own tempo clock and thread at 8 steps per beat
// with every pad set on every step. The blocks are paced to the wall clock,
// so that the tempo clock, the sequencer's thread and the slots' timers run
// as they do while the program plays.
// - BM_DeckBudgetBlock: the deck mixer pulled in 1024-frame blocks as the
//   splitters pull it; CPU time of 1500 pulls as a share of the block's
//   23.2 ms (worst_pct, p999_pct) and the allocations and releases of the
//   pulling thread (allocs, expected 0). `without` leaves one stage out:
//   0 none, 1 the effect banks, 2 the sample slots, 3 the sequencer, 4 the
//   tone chain (gain, band effects, kill, filter, magic fader), 5 keylock
//   (the tempo by resampling instead).
// - BM_DeckBudgetOutputBlock: both decks loaded so, fanned out by their
//   splitters to a Master, a Headphones and a Deck A mixer on the six-channel
//   no-sound output, as BM_OutputRenderBlock renders its two tones; the
//   render thread's block time as a share of the block (256 and 1024
//   frames, 35 s of blocks), its allocations and the outliers' causes.
#include "app/base/settings_manager.h"
#include "audio/deck/deck_stream.h"
#include "audio/deck/sample_slot.h"
#include "audio/effects/effect_config.h"
#include "audio/engine/io/audio_mixer.h"
#include "audio/engine/io/splitter_manager.h"
#include "platform/sound/sound.h"
#include "platform/sound/sound_mixer.h"
#include "support/block_timing_clock.h"
#include "support/chord_wav.h"
#include "support/deck_application.h"
#include "support/timed_pulls.h"

#include <benchmark/benchmark.h>

#include <QtCore/QThread>

#include <chrono>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using dj::audio::BassStream;
using WallClock = std::chrono::steady_clock;

constexpr int kRate = 44100;
constexpr qint64 kBlock = 1024;
constexpr double kBlockSeconds = double(kBlock) / kRate;
constexpr int kBlocks = 1500;
constexpr double kOutputSeconds = 35.0;
constexpr int kActiveEffects = 3;
constexpr float kPitchPercent = 8.0f;  // tempo 1.08

enum Stage { kNone, kBanks, kSlots, kSequencer, kToneChain, kKeylock };

const char* stageLabel(int without)
{
    static const char* const labels[] = {"everything",        "without_banks",      "without_slots",
                                         "without_sequencer", "without_tone_chain", "without_keylock"};
    return labels[without];
}

bool pullBlock(BassStream& deck, std::vector<float>& out)
{
    return snd::channelGetData(deck.deckMixerStream(), out.data(), std::uint32_t(out.size() * 4), snd::kDataFloat) > 0;
}

// Copies of every master in both banks, in slot order, three active in bank 1.
void attachBanks(BassStream& deck, dj::audio::EffectConfig& config)
{
    deck.updateCustomEffects(&config);
    deck.toggleEffectBank(1);  // both banks on
    for (int bank = 0; bank < BassStream::kEffectBanks; ++bank) {
        QVector<int>& order = deck.effectOrder[std::size_t(bank)];
        order.resize(deck.effectCount(bank));
        std::iota(order.begin(), order.end(), 0);
        deck.setEffectBankWetness(bank, 0.7f);
    }
    for (int slot = 1; slot <= kActiveEffects; ++slot)
        deck.ActivateEffect(slot, 1, 0);
}

void attachToneChain(BassStream& deck)
{
    deck.setGain(2.0f);
    deck.SetDSP_BASSFX_EQ(true);
    deck.killBass(true);
    deck.togglePassFiltering(1);
    dj::control_value knob;
    knob.kind = dj::VALUE_set;
    knob.value = 10000.0;
    deck.setPassFilterAmount(knob);
    deck.toggleMagicCrossfader();
    deck.setMagicCrossfaderAmount(0.4f);
}

// The four slots with the default kit, looping.
bool loopSlots(BassStream& deck)
{
    deck.readSamples();
    for (int n = 1; n <= 4; ++n) {
        dj::audio::BassSample3* slot = deck.sampleSlot(n);
        if (!slot || !slot->isLoaded())
            return false;
        slot->setLoop(true);
        deck.playSample(n);
    }
    return true;
}

// Every pad on every step, 8 steps per beat, started.
bool runSequencer(BassStream& deck)
{
    dj::audio::ArrangerDeck& sequencer = deck.arranger();
    for (int row = 0; row < dj::audio::ArrangerDeck::kRows; ++row) {
        if (!sequencer.pad(row) || !sequencer.pad(row)->isLoaded())
            return false;
        for (int step = 0; step < dj::audio::ArrangerDeck::kSteps; ++step)
            if (!sequencer.beat(row, step))
                sequencer.toggleBeat(row, step);
    }
    deck.MultiplyArrangerStepsPerBeat(2.0);
    for (int wait = 0; sequencer.stepsPerBeat() != 8 && wait < 200; ++wait)
        QThread::msleep(5);
    if (sequencer.stepsPerBeat() != 8)
        return false;
    deck.playArranger();
    return true;
}

// One deck with everything but the stage `without`; an empty text when it runs.
std::string loadDeck(BassStream& deck, dj::audio::EffectConfig& config, int without)
{
    const fs::path file =
        orvane::bench::chordWav(fs::temp_directory_path() / "orvane-deck-bench-60s.wav", kRate, qint64(60 * kRate));
    deck.init(kRate);
    dj::AUDIOTrackInfo info;
    info.mediaInfo.path = QString::fromStdString(file.string());
    info.mediaInfo.bpm = 120.0f;
    info.loudness = -9999.0f;
    if (!deck.OpenStream(info.mediaInfo.path, info))
        return "the file did not load";
    deck.trackInfo.bpmResults.bpm = 120.0;
    deck.trackInfo.bpmResults.beats = {dj::BeatInfo{0.0, 120.0f, 1.0f}};
    if (without != kToneChain)
        attachToneChain(deck);
    if (without != kBanks)
        attachBanks(deck, config);
    if (without != kSlots && !loopSlots(deck))
        return "the default kit is not in the samples folder";
    deck.setKeylock(without != kKeylock);
    deck.setPitch(kPitchPercent, true);  // the slots follow the deck's stretch
    deck.play();
    if (without != kSequencer && !runSequencer(deck))
        return "the sequencer's pads did not load";
    return {};
}

void BM_DeckBudgetBlock(benchmark::State& state)
{
    orvane::bench::ensureDeckApplication(kRate);
    const int without = int(state.range(0));
    state.SetLabel(stageLabel(without));
    dj::audio::EffectConfig config;
    BassStream deck(1, nullptr, nullptr);
    if (const std::string error = loadDeck(deck, config, without); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<float> out(2 * kBlock);
    for (int i = 0; i < 80; ++i)  // the decoder's first blocks, the stretchers' start-up, the effects' fade-in
        pullBlock(deck, out);

    const auto period = std::chrono::duration_cast<WallClock::duration>(std::chrono::duration<double>(kBlockSeconds));
    WallClock::time_point due = WallClock::now();
    orvane::bench::timePulls(state, kBlocks, kBlockSeconds, [&] {
        due += period;
        std::this_thread::sleep_until(due);
        pullBlock(deck, out);
    });
    state.counters["stretch"] = deck.scratcher().getStrechRatio();
    state.counters["steps_per_beat"] = deck.arranger().stepsPerBeat();
    state.counters["sequencer_playing"] = deck.arranger().isPlaying() ? 1.0 : 0.0;
    state.counters["active_effects"] = without == kBanks ? 0.0 : kActiveEffects;
    deck.stopArranger();
    deck.stopAllSamples();
    deck.deleteEffects();
}
BENCHMARK(BM_DeckBudgetBlock)->ArgName("without")->DenseRange(0, 5)->Iterations(1)->Unit(benchmark::kMillisecond);

dj::audio::AudioElement nullRoute(dj::audio::AudioElementType type,
                                  const QSharedPointer<dj::audio::AudioDevice>& device, int channel)
{
    return dj::audio::AudioElement(type, false, 0, device, channel);
}

void BM_DeckBudgetOutputBlock(benchmark::State& state)
{
    orvane::bench::ensureDeckApplication(kRate);
    const auto frames = std::uint32_t(state.range(0));
    const int blocks = int(kOutputSeconds * kRate / frames);
    const double blockSeconds = double(frames) / kRate;
    dj::settings_manager::set_read_only(true);
    auto clock = std::make_shared<orvane::bench::BlockTimingClock>();
    snd::configSet(snd::Config::NullOutputChannels, 6);
    snd::deviceSetClock(snd::kNullOutputDevice, clock);
    std::atomic<float> volume{0.8f};
    {
        const auto card = QSharedPointer<dj::audio::AudioDevice>::create(
            QStringLiteral("No sound output"), QStringLiteral("No sound output"), QStringLiteral("nosound-output"),
            QString(), dj::audio::AudioDeviceTypeEnum::Default, -1, false);
        dj::audio::AudioMixer master(nullRoute(dj::audio::AudioElement_Master, card, 0));
        dj::audio::AudioMixer headphones(nullRoute(dj::audio::AudioElement_Headphones, card, 2));
        dj::audio::AudioMixer deckA(nullRoute(dj::audio::AudioElement_DeckA, card, 4));
        if (!master.init(kRate, 0, &volume) || !headphones.init(kRate, 0, &volume) ||
            !deckA.init(kRate, 0, &volume)) {
            state.SkipWithError("the outputs did not open");
            return;
        }
        snd::configSet(snd::Config::UpdatePeriodMs, 30);  // one block per grant
        const QVector<dj::audio::AudioMixer*> mixers{&master, &headphones, &deckA};

        dj::audio::EffectConfig config;
        BassStream first(1, nullptr, nullptr);
        BassStream second(2, nullptr, nullptr);
        std::array<BassStream*, 2> decks{&first, &second};
        dj::audio::SplitterManager splitters[2];
        for (std::size_t d = 0; d < 2; ++d) {
            if (const std::string error = loadDeck(*decks[d], config, kNone); !error.empty()) {
                state.SkipWithError(error.c_str());
                return;
            }
            splitters[d].setWaiter([](std::chrono::milliseconds) {});
            splitters[d].CreateSplitters(decks[d]->deckMixerStream(), mixers,
                                         d == 0 ? dj::audio::AudioElement_DeckA : dj::audio::AudioElement_DeckB);
            splitters[d].PlaySplitters();
            splitters[d].SetVolumeSplitters(0.6f, true);
        }

        const auto period = std::chrono::duration_cast<WallClock::duration>(std::chrono::duration<double>(blockSeconds));
        WallClock::time_point due = WallClock::now();
        const auto renderBlock = [&] {
            due += period;
            std::this_thread::sleep_until(due);
            clock->advance(frames);
            return clock->waitRendered();
        };
        for (int i = 0; i < int(0.5 * kRate / frames); ++i)  // half a second of warm-up
            renderBlock();

        std::vector<orvane::bench::BlockTimingClock::Block> timed(static_cast<std::size_t>(blocks));
        const orvane::test::AllocationCounts before = orvane::test::watchedTotals();
        for (auto _ : state) {
            for (int b = 0; b < blocks; ++b)
                timed[std::size_t(b)] = renderBlock();
        }
        const orvane::test::AllocationCounts after = orvane::test::watchedTotals();
        std::vector<double> blockTimes;
        for (const auto& t : timed)
            blockTimes.push_back(t.seconds);
        orvane::bench::reportBlockShares(state, blockTimes, blockSeconds);
        orvane::bench::reportOutliers(state, timed, blockSeconds);
        state.counters["allocs"] =
            double(after.allocations - before.allocations + after.releases - before.releases);
        float left = 0.0f;
        float right = 0.0f;
        splitters[0].GetCurrentOutputLevel(left, right);
        state.counters["deck1_level"] = left;  // above 0: the sound went through
        for (auto& s : splitters)
            s.DestroySplitters();
        for (BassStream* d : decks) {
            d->stopArranger();
            d->stopAllSamples();
            d->deleteEffects();
        }
    }
    snd::deviceFree(snd::kNullOutputDevice);
    snd::deviceSetClock(snd::kNullOutputDevice, nullptr);
}
BENCHMARK(BM_DeckBudgetOutputBlock)->ArgName("frames")->Arg(256)->Arg(1024)->Iterations(1);

}  // namespace
