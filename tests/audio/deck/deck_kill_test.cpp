// The deck's band kills on its mixer chain pulled offline: a file with a
// 100 Hz tone on the left and a 5 kHz tone on the right, levels measured on
// the render. Killing bass cuts the low tone and leaves the high one, three
// kills mute the deck, the nine kill filters are replaced rather than added
// to, a kill survives a rebuilt chain and the kill switch going off and on,
// and a kill without kill filters fails without a report. The pull with the
// filters cutting allocates nothing.
#include "deck_chain_support.h"

#include "platform/sound/sound_mixer.h"
#include "support/allocation_watch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

namespace {

using namespace orvane::test::deck;

constexpr double kLowHz = 100.0;
constexpr double kHighHz = 5000.0;
// A muted deck: the band effects after the gain stage add their denormal
// guard noise (about 1e-20, some 400 dB down) to the silence.
constexpr float kMuted = 1e-15f;

struct Levels {
    double low = 0.0;   // dB of the left channel (the 100 Hz tone)
    double high = 0.0;  // dB of the right channel (the 5 kHz tone)
};

double decibels(double sumOfSquares, qint64 frames)
{
    return 10.0 * std::log10(std::max(sumOfSquares / double(frames), 1e-30));
}

class DeckKills : public ChainedDeck {
protected:
    void SetUp() override
    {
        ChainedDeck::SetUp();
        general = dj::global_settings.general.get();
        load(writeWav("kill-tones.wav", 2, 20 * kRate,
                      [](std::int64_t f, int c) { return sineSample(f, c == 0 ? kLowHz : kHighHz); }));
        deck.setGain(0.0f);
        ASSERT_TRUE(deck.play());
        pull(kRate / 2);  // past the fade-in of the first seek
    }
    void TearDown() override { dj::global_settings.general.set(general); }

    // Levels of the two tones after the filters and the gain glide settled.
    Levels measure()
    {
        pull(kRate / 4);
        const std::vector<float> out = pull(kRate / 2);
        double left = 0.0;
        double right = 0.0;
        for (std::size_t k = 0; k < out.size(); k += 2) {
            left += double(out[k]) * out[k];
            right += double(out[k + 1]) * out[k + 1];
        }
        return {decibels(left, kRate / 2), decibels(right, kRate / 2)};
    }
    void setKillSwitch(bool on)
    {
        dj::global_settings.general.update([on](dj::cfg_general& g) { g.eq_kill_enabled = on; });
        emit dj::global_settings.settings_changed(dj::SETTINGS_eq_kill_switch);
    }
    std::set<snd::Handle> killFilters() const
    {
        std::set<snd::Handle> handles;
        for (int band = 0; band < dj::audio::BassStream::kBands; ++band)
            for (int copy = 0; copy < dj::audio::BassStream::kKillStack; ++copy)
                handles.insert(deck.killFilter(band, copy));
        return handles;
    }

    dj::cfg_general general;
};

TEST_F(DeckKills, KillingBassCutsTheLowToneOnlyAndUnkillingRestoresIt)
{
    const Levels open = measure();
    ASSERT_GT(open.low, -12.0);
    DeckLog log(deck);
    ASSERT_TRUE(deck.killBass(true));
    std::vector<float> block(std::size_t(kRate / 4) * 2, 0.0f);
    {
        orvane::test::AllocationWatch watch;
        pullInto(block);
        EXPECT_EQ(watch.counts(), orvane::test::AllocationCounts{}) << "the kill filters allocate nothing";
    }
    const Levels killed = measure();
    EXPECT_LE(killed.low, open.low - 40.0);
    EXPECT_NEAR(killed.high, open.high, 1.0);
    ASSERT_TRUE(deck.toggleKillBass());
    const Levels restored = measure();
    EXPECT_NEAR(restored.low, open.low, 0.1);
    EXPECT_NEAR(restored.high, open.high, 0.1);

    const auto events = log.take();
    ASSERT_EQ(events.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(events[k].code, dj::AUDIO_kill_bass);
        EXPECT_EQ(events[k].channel, 1);
        EXPECT_EQ(events[k].value.toInt(), k == 0 ? 1 : 0);
    }
}

TEST_F(DeckKills, ThreeKillsMuteTheDeckAndUnkillingOneRestoresTheGain)
{
    deck.setGain(-3.0f);
    ASSERT_TRUE(deck.killMid(true));
    ASSERT_TRUE(deck.killTreble(true));
    EXPECT_FALSE(deck.allBandsSilent());
    const Levels twoKilled = measure();
    ASSERT_TRUE(deck.killBass(true));
    EXPECT_TRUE(deck.allBandsSilent());
    EXPECT_EQ(deck.gainTarget(), 0.0f);
    pull(kRate / 4);
    for (float v : pull(kRate / 2))
        ASSERT_LT(std::fabs(v), kMuted);

    // The gain still moves and reports, but the deck stays muted.
    DeckLog log(deck);
    deck.setGain(-6.0f);
    EXPECT_EQ(deck.gainTarget(), 0.0f);
    EXPECT_EQ(countCode(log.take(), dj::AUDIO_gain), 1);
    ASSERT_TRUE(deck.killBass(false));
    EXPECT_FALSE(deck.allBandsSilent());
    EXPECT_FLOAT_EQ(deck.gainTarget(), float(std::pow(10.0, -6.0 / 20.0)));
    EXPECT_EQ(countCode(log.take(), dj::AUDIO_gain), 1) << "unmuting applies the gain again";
    const Levels back = measure();
    EXPECT_NEAR(back.low, twoKilled.low - 3.0, 0.1);
    EXPECT_NEAR(back.high, twoKilled.high - 3.0, 0.1);
}

TEST_F(DeckKills, InstallingAgainReplacesTheNineFilters)
{
    const std::set<snd::Handle> first = killFilters();
    ASSERT_EQ(first.size(), 9u);
    EXPECT_EQ(first.count(0), 0u);
    deck.SetDSP_BASSFX_EQ(true);
    const std::set<snd::Handle> second = killFilters();
    ASSERT_EQ(second.size(), 9u);
    EXPECT_EQ(second.count(0), 0u);
    for (snd::Handle old : first) {
        EXPECT_EQ(second.count(old), 0u);
        snd::PeakingEqBand band;
        EXPECT_FALSE(snd::filterGetParameters(old, band)) << "the first nine were removed";
    }
    // Each band's sections as set up: low 30 and 100 Hz, mid 500 and 1200 Hz, high 16 kHz.
    const float centres[3][2] = {{30.0f, 100.0f}, {500.0f, 1200.0f}, {16000.0f, 0.0f}};
    for (int band = 0; band < 3; ++band) {
        snd::PeakingEqBand section;
        section.band = 1;
        EXPECT_EQ(snd::filterGetParameters(deck.killFilter(band, 2), section), band < 2);
        section.band = 0;
        ASSERT_TRUE(snd::filterGetParameters(deck.killFilter(band, 2), section));
        EXPECT_EQ(section.centre, centres[band][0]);
        EXPECT_EQ(section.gainDb, 0.0f);
    }

    setKillSwitch(false);
    EXPECT_FALSE(deck.killFiltersInstalled());
    EXPECT_EQ(killFilters(), std::set<snd::Handle>{0});
    for (snd::Handle old : second) {
        snd::PeakingEqBand band;
        EXPECT_FALSE(snd::filterGetParameters(old, band));
    }
}

// A killed bass (and a deck with all three bands killed) stays so through a
// rebuild of the kill filters.
TEST_F(DeckKills, KillsSurviveARebuiltChainAndTheKillSwitch)
{
    const Levels open = measure();
    const std::pair<const char*, std::function<void()>> rebuilds[] = {
        {"chain rebuilt", [&] { ASSERT_TRUE(deck.init(kRate)); }},
        {"kill switch off and on",
         [&] {
             setKillSwitch(false);
             setKillSwitch(true);
         }},
    };
    for (const auto& [name, rebuild] : rebuilds) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(deck.killBass(true));
        rebuild();
        EXPECT_TRUE(deck.isKilled(0));
        const Levels killed = measure();
        EXPECT_LE(killed.low, open.low - 40.0);
        EXPECT_NEAR(killed.high, open.high, 1.0);

        ASSERT_TRUE(deck.killMid(true));
        ASSERT_TRUE(deck.killTreble(true));
        rebuild();
        EXPECT_EQ(deck.gainTarget(), 0.0f);
        pull(kRate / 4);
        for (float v : pull(kRate / 4))
            ASSERT_LT(std::fabs(v), kMuted);

        // Unkilled, the deck plays as before.
        for (int band = 0; band < 3; ++band) {
            ASSERT_TRUE(band == 0 ? deck.killBass(false) : band == 1 ? deck.killMid(false) : deck.killTreble(false));
        }
        const Levels back = measure();
        EXPECT_NEAR(back.low, open.low, 0.1);
        EXPECT_NEAR(back.high, open.high, 0.1);
    }
}

// Without kill filters a kill keeps its flag but fails and reports nothing.
TEST(DeckKillFailures, AKillWithoutKillFiltersFailsWithoutReport)
{
    const std::pair<const char*, bool> cases[] = {{"no deck mixer", false}, {"kill filters removed", true}};
    for (const auto& [name, withMixer] : cases) {
        SCOPED_TRACE(name);
        TestDeck deck(1);
        if (withMixer) {
            ASSERT_TRUE(deck.init(kRate));
            deck.SetDSP_BASSFX_EQ(false);
        }
        DeckLog log(deck);
        EXPECT_FALSE(deck.killBass(true));
        EXPECT_FALSE(deck.toggleKillMid());
        EXPECT_TRUE(deck.isKilled(0));
        EXPECT_TRUE(deck.isKilled(1));
        EXPECT_TRUE(log.take().empty());
    }
}

}  // namespace
