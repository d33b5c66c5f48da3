// The deck chain with its effect banks at 44.1 kHz, pulled offline as the
// splitters pull it: a 60 s chord playing, the gain, the band effects, the
// nine kill filters, the low- and high-pass filter and the post-filtering on
// the deck mixer, and both banks holding copies of the master list
// ("fx.xml") at wetness 0.7. CPU time of 1500 pulls of 1024 frames as a share
// of the block's 23.2 ms (worst and 99.9th percentile) and the allocations
// made by the pulls:
// - copies=0: no bank copies attached (the chain alone, for comparison);
// - copies=1: every master copied into both banks and attached, none active;
// - copies=2: as 1, with three effects active in each bank.
#include "audio/deck/deck_stream.h"
#include "audio/effects/effect_config.h"
#include "platform/sound/sound.h"
#include "support/chord_wav.h"
#include "support/deck_application.h"
#include "support/timed_pulls.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <numeric>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;
constexpr qint64 kBlock = 1024;
constexpr double kBlockSeconds = double(kBlock) / kRate;
constexpr int kBlocks = 1500;
constexpr int kActivePerBank = 3;

bool pullBlock(dj::audio::BassStream& deck, std::vector<float>& out)
{
    return snd::channelGetData(deck.deckMixerStream(), out.data(), std::uint32_t(kBlock * 8), snd::kDataFloat) > 0;
}

// Copies of every master in both banks, slots 1, 2, 3, ... on effects 0, 1, 2, ...
void attachCopies(dj::audio::BassStream& deck, dj::audio::EffectConfig& config, bool active)
{
    deck.updateCustomEffects(&config);
    deck.toggleEffectBank(1);  // both banks on
    for (int bank = 0; bank < dj::audio::BassStream::kEffectBanks; ++bank) {
        QVector<int>& order = deck.effectOrder[std::size_t(bank)];
        order.resize(deck.effectCount(bank));
        std::iota(order.begin(), order.end(), 0);
        deck.setEffectBankWetness(bank, 0.7f);
        for (int slot = 1; active && slot <= kActivePerBank; ++slot)
            deck.ActivateEffect(slot, 1, bank);
    }
}

void BM_DeckEffectBanksBlock(benchmark::State& state)
{
    orvane::bench::ensureDeckApplication(kRate);
    const int copies = int(state.range(0));
    state.SetLabel(copies == 0 ? "no_copies" : copies == 1 ? "copies_inactive" : "copies_3_active_per_bank");
    const fs::path file =
        orvane::bench::chordWav(fs::temp_directory_path() / "orvane-deck-bench-60s.wav", kRate, qint64(60 * kRate));
    dj::audio::EffectConfig config;
    dj::audio::BassStream deck(1, nullptr, nullptr);
    deck.init(kRate);
    dj::AUDIOTrackInfo info;
    info.mediaInfo.path = QString::fromStdString(file.string());
    info.mediaInfo.bpm = 120.0f;
    info.loudness = -9999.0f;
    if (!deck.OpenStream(info.mediaInfo.path, info)) {
        state.SkipWithError("the file did not load");
        return;
    }
    deck.SetDSP_BASSFX_EQ(true);
    deck.togglePassFiltering(1);
    dj::control_value knob;
    knob.kind = dj::VALUE_set;
    knob.value = 10000.0;
    deck.setPassFilterAmount(knob);
    if (copies > 0)
        attachCopies(deck, config, copies == 2);
    deck.play();
    std::vector<float> out(2 * kBlock);
    for (int i = 0; i < 80; ++i)  // the decoder's first blocks, the effects' fade-in
        pullBlock(deck, out);

    orvane::bench::timePulls(state, kBlocks, kBlockSeconds, [&] { pullBlock(deck, out); });
    state.counters["copies"] = double(deck.effectCount(0) + deck.effectCount(1));
    deck.deleteEffects();
}
BENCHMARK(BM_DeckEffectBanksBlock)->ArgName("copies")->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
