// The deck's controls before its effects exist: band knobs and fades, the
// filter knob and switches, and the effect bank reports.
#include "deck_stream_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace orvane::test::deck;
using dj::audio::BassStream;

// Pairs a band with its setter, its getter and the code it reports under, so that one test body
// runs for bass, mid and treble through member-function pointers.
struct BandCase {
    const char* name;
    bool (BassStream::*set)(float);
    float (BassStream::*get)() const;
    dj::AUDIOEnum code;
};

const BandCase kBands[] = {
    {"bass", &BassStream::setBass, &BassStream::getBass, dj::AUDIO_bass},
    {"mid", &BassStream::setMid, &BassStream::getMid, dj::AUDIO_medium},
    {"treble", &BassStream::setTreble, &BassStream::getTreble, dj::AUDIO_high},
};

// The knob range is 0..1000. 1000.5 and -0.5 are refused silently, and the knob stays at 500. Each
// bound is accepted and gives one emission on channel 1, carrying the value and the default of
// 500.
TEST(DeckEqualiser, KnobsRefuseValuesOutsideTheirRange)
{
    for (const BandCase& band : kBands) {
        SCOPED_TRACE(band.name);
        TestDeck deck(1);
        DeckLog log(deck);
        EXPECT_FALSE((deck.*band.set)(1000.5f));
        EXPECT_FALSE((deck.*band.set)(-0.5f));
        EXPECT_TRUE(log.take().empty());
        EXPECT_EQ((deck.*band.get)(), 500.0f);

        for (float value : {0.0f, 1000.0f}) {
            EXPECT_TRUE((deck.*band.set)(value));
            const auto got = log.take();
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].code, band.code);
            EXPECT_EQ(got[0].channel, 1);
            const auto prop = got[0].value.value<dj::AudioProp>();
            EXPECT_EQ(prop.value, double(value));
            EXPECT_EQ(prop.defaultValue, 500.0);
            EXPECT_EQ((deck.*band.get)(), value);
        }
    }
}

TEST(DeckEqualiser, BandFadesNeedTheDeckMixer)
{
    TestDeck deck(1);
    EXPECT_FALSE(deck.applyEQFade(0.5f, 0)) << "no mixer before init";
    EXPECT_EQ(deck.eqFade(0), 1.0f);
    ASSERT_TRUE(deck.init(44100));

    const struct {
        float factor;
        int band;
        bool accepted;
        float stored;
    } cases[] = {{1.5f, 1, true, 1.0f}, {-0.25f, 2, true, 0.0f}, {0.5f, 0, true, 0.5f},
                 {0.3f, 3, false, 0.0f}, {0.3f, -1, false, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.band);
        EXPECT_EQ(deck.applyEQFade(c.factor, c.band), c.accepted);
        EXPECT_EQ(deck.eqFade(c.band), c.stored);
    }
    // Later knob changes use the stored fade.
    ASSERT_TRUE(deck.setBass(800.0f));
    EXPECT_EQ(deck.getBass(), 400.0f);
    EXPECT_EQ(deck.getMid(), 500.0f);
    EXPECT_EQ(deck.getTreble(), 0.0f);
}

// Here the amount is ui/16383 - 1 on the 0..32766 scale, so 0 gives -1 and 32766 gives 1.
// 16200.966796875 and 16565.033203125 both lie 182.033203125 from the centre 16383 and snap to 0,
// while 16200 does not. A snapped report also sets uiValue to 16383.
TEST(DeckFilter, TheKnobSnapsToTheCentre)
{
    const struct {
        double ui;
        double amount;
    } cases[] = {
        {16300.0, 0.0},
        {16200.966796875, 0.0},
        {16565.033203125, 0.0},
        {16200.0, 16200.0 / 16383.0 - 1.0},
        {0.0, -1.0},
        {32766.0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ui);
        TestDeck deck(1);
        DeckLog log(deck);
        dj::control_value value;
        value.kind = dj::VALUE_set;
        value.value = c.ui;
        deck.setPassFilterAmount(value);
        EXPECT_NEAR(deck.passFilterAmount().value, c.amount, 1e-6);
        const auto got = log.take();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].code, dj::AUDIO_pass_filter_amount);
        const auto prop = got[0].value.value<dj::AudioProp>();
        EXPECT_NEAR(prop.value, c.amount, 1e-6);
        EXPECT_TRUE(prop.flag);
        if (c.amount == 0.0) {
            EXPECT_EQ(prop.uiValue, 16383.0);
        }
    }
}

// -1 toggles the filter. A positive value enables it, so 5 twice stays on, and 0 disables it.
// Every call reports, giving five emissions. The magic crossfader toggle adds a sixth, and setting
// its amount adds none.
TEST(DeckFilter, SwitchesReportTheirState)
{
    TestDeck deck(1);
    DeckLog log(deck);
    const struct {
        int value;
        bool enabled;
    } filterCases[] = {{-1, true}, {-1, false}, {5, true}, {5, true}, {0, false}};
    for (const auto& c : filterCases) {
        deck.togglePassFiltering(c.value);
        EXPECT_EQ(deck.isPassFilterEnabled(), c.enabled) << c.value;
    }
    deck.toggleMagicCrossfader();
    deck.setMagicCrossfaderAmount(0.7f);  // only stored
    const auto got = log.take();
    ASSERT_EQ(got.size(), 6u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(got[i].code, dj::AUDIO_pass_filter);
        EXPECT_EQ(got[i].value, QVariant(filterCases[i].enabled));
    }
    EXPECT_EQ(got[5].code, dj::AUDIO_magic_fade);
    EXPECT_EQ(got[5].value, QVariant(true));
    EXPECT_EQ(deck.magicCrossfaderAmount(), 0.7f);
}

// An effects report goes to channel 2 for bank 1 and to channel 1 for bank 0. Wetness and
// bank-status reports carry the whole status on the deck's channel. Activating in an empty bank,
// or in bank 2, fails without an emission.
TEST(DeckEffectBanks, ReportsGoToTheBanksChannels)
{
    TestDeck deck(1);
    DeckLog log(deck);
    deck.effectOrder[1] = {2, 0, 1};
    deck.sendEffects(1);
    deck.sendEffects(0);
    deck.setEffectBankWetness(1, 0.25f);
    deck.toggleEffectBank(1);
    EXPECT_FALSE(deck.ActivateEffect(1, 1, 0)) << "an empty bank";
    EXPECT_FALSE(deck.ActivateEffect(0, 1, 2)) << "no bank 2";

    const auto got = log.take();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].code, dj::AUDIO_effects);
    EXPECT_EQ(got[0].channel, 2) << "bank 1 is effect unit 2, whatever the deck";
    EXPECT_EQ(got[0].value.value<dj::AUDIOEffects>().order, (QVector<int>{2, 0, 1}));
    EXPECT_EQ(got[1].channel, 1);

    // The expected status is deck 1's default, with bank 0 enabled, plus the wetness of 0.25. The
    // following toggle then enables bank 1 as well.
    dj::AUDIOEffectBankActivationStatus status;
    status.wetness[1] = 0.25f;
    status.enabled[0] = true;
    EXPECT_EQ(got[2].code, dj::AUDIO_effect_bank_wetness);
    EXPECT_EQ(got[2].channel, 1);
    EXPECT_EQ(got[2].value.value<dj::AUDIOEffectBankActivationStatus>(), status);
    status.enabled[1] = true;
    EXPECT_EQ(got[3].code, dj::AUDIO_effect_bank_status);
    EXPECT_EQ(got[3].value.value<dj::AUDIOEffectBankActivationStatus>(), status);
}

}  // namespace
