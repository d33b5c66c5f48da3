// Construction of a deck (names, property defaults, the sequencer's wiring)
// and the deck's settings slot.
#include "deck_stream_test_support.h"

#include "app/base/app_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace orvane::test::deck;

// For deck ids 1 and 2, checks the object name, the id and every property's value before init.
TEST(DeckConstruction, NamesAndDefaults)
{
    for (int id : {1, 2}) {
        SCOPED_TRACE("deck " + std::to_string(id));
        TestDeck deck(id);
        EXPECT_EQ(deck.objectName(), QStringLiteral("Deck%1").arg(id));
        EXPECT_EQ(deck.getId(), id);
        EXPECT_EQ(deck.trackInfo.mediaInfo.id, id);

        // Gain in single precision: 12 dB either side of the default.
        const AudioProperty& gain = deck.gainProperty();
        // Each expected value goes through double(float), so the comparison matches the stored
        // single-precision value exactly. -7.2361 ± 12 gives the two bounds.
        EXPECT_EQ(gain.min, double(-19.2361f));
        EXPECT_EQ(gain.max, double(4.7639f));
        EXPECT_EQ(gain.default_value, double(-7.2361f));
        EXPECT_EQ(gain.value, double(-7.2361f));
        EXPECT_EQ(deck.getGain(), -7.2361f);

        EXPECT_EQ(deck.getVolume(), 50.0f);
        EXPECT_EQ(deck.getMasterDeckVolume(), 1.0f);
        EXPECT_EQ(deck.getFade(), 1.0f);
        EXPECT_TRUE(deck.isKeylock());
        for (float band : {deck.getBass(), deck.getMid(), deck.getTreble()})
            EXPECT_EQ(band, 500.0f);
        EXPECT_EQ(deck.GetLoopLengthBeats(), 4.0);
        EXPECT_EQ(deck.GetLoopStart(), -1.0);
        EXPECT_FALSE(deck.isLooping());
        EXPECT_TRUE(deck.getEasyLoopMode());
        EXPECT_FALSE(deck.getRunningLoopMode());
        EXPECT_EQ(deck.passFilterAmount().value, 0.0);
        EXPECT_EQ(deck.magicCrossfaderAmount(), 1.0f);
        EXPECT_EQ(deck.getDeckMode(), dj::DECKMODE_track_player);
        EXPECT_EQ(deck.getActiveCue(), -1);
        EXPECT_FALSE(deck.isCueing());
        EXPECT_FALSE(deck.isTrackLoaded());
        EXPECT_FALSE(deck.isPlaying());
        EXPECT_EQ(deck.getBPM(), 0.0);
        EXPECT_EQ(deck.getOriginalSecPosition(), 0.0);
        // An unset grid equals a default-constructed one, and the next check shows its tempo is
        // 90.
        EXPECT_EQ(deck.trackInfo.bpmResults, dj::AUDIOBPMResults{});
        EXPECT_EQ(deck.trackInfo.bpmResults.bpm, 90.0);
        EXPECT_EQ(deck.trackInfo.keyResults, dj::AUDIOKeyResults{});
        EXPECT_EQ(deck.deckMixerStream(), 0u) << "no sound object before init";

        // Each deck starts with only its own bank enabled: bank 0 on deck 1 and bank 1 on deck 2.
        // Both wetness values start at 0.
        const dj::AUDIOEffectBankActivationStatus banks = deck.effectBankStatus();
        EXPECT_EQ(banks.enabled[0], id == 1);
        EXPECT_EQ(banks.enabled[1], id == 2);
        EXPECT_EQ(banks.wetness[0], 0.0f);
        EXPECT_EQ(banks.wetness[1], 0.0f);
        EXPECT_EQ(deck.effectCount(0), 0);
        EXPECT_EQ(deck.effectCount(1), 0);
    }
}

// init names deck 2's sequencer with 10000 times the deck id. Stopping it reports "not playing"
// and then position -1 on channel 20000. A sample error from the sequencer reaches the deck's log
// as an error on the pad's channel, 20003.
TEST(DeckConstruction, TheSequencerReportsThroughTheDeck)
{
    TestDeck deck(2);
    ASSERT_TRUE(deck.init(44100)) << "gives the sequencer its id";
    EXPECT_EQ(deck.arranger().objectName(), QStringLiteral("ArrangerDeck20000"));
    DeckLog log(deck);
    deck.arranger().stopArranger();
    emit deck.arranger().sample_error(dj::DJERROR_sample, 20003, QStringLiteral("pad"));
    const auto got = log.take();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].code, dj::AUDIO_arranger_playing);
    EXPECT_EQ(got[0].channel, 20000);
    EXPECT_EQ(got[0].value, QVariant(false));
    EXPECT_EQ(got[1].code, dj::AUDIO_arranger_position);
    EXPECT_EQ(got[1].value, QVariant(-1));
    EXPECT_TRUE(got[2].error);
    EXPECT_EQ(got[2].code, dj::DJERROR_sample);
    EXPECT_EQ(got[2].channel, 20003);

    // The deck's step-multiplier hook reaches the sequencer, which stays within 1..8.
    const struct {
        double factor;
        int steps;
    } steps[] = {{2.0, 8}, {2.0, 8}, {0.5, 4}, {0.5, 2}, {0.5, 1}, {0.5, 1}, {2.0, 2}};
    for (const auto& s : steps) {
        EXPECT_TRUE(deck.MultiplyArrangerStepsPerBeat(s.factor));
        // Queued into the sequencer's thread: delivered once a later call has run there.
        ASSERT_TRUE(QMetaObject::invokeMethod(&deck.arranger(), [] {}, Qt::BlockingQueuedConnection));
        EXPECT_EQ(deck.arranger().stepsPerBeat(), s.steps) << s.factor;
    }
}

// The deck's settings slot, with the shared settings put back afterwards.
class DeckSettings : public ::testing::Test {
protected:
    // Saves both setting groups and turns auto sync off, so every deck built in a test starts with
    // a manual clock.
    void SetUp() override
    {
        general = dj::global_settings.general.get();
        mixer = dj::global_settings.mixer.get();
        setAutoSync(false);
    }
    // Puts back the saved groups so the shared settings do not leak into other tests.
    void TearDown() override
    {
        dj::global_settings.general.set(general);
        dj::global_settings.mixer.set(mixer);
    }
    static void setAutoSync(bool on)
    {
        dj::global_settings.general.update([on](dj::cfg_general& g) { g.sequencer_auto_sync = on; });
    }

    // These are copies taken in SetUp, used only for the restore.
    dj::cfg_general general;
    dj::cfg_mixer mixer;
};

// A general-settings change sets the clock to manual exactly when sequencer_auto_sync is off. A
// deck built while auto sync is on starts with a non-manual clock.
TEST_F(DeckSettings, GeneralSettingsSetTheClocksManualMode)
{
    TestDeck deck(1);
    EXPECT_TRUE(deck.tempoProvider().isManualBeats()) << "manual while auto sync is off";
    setAutoSync(true);
    emit dj::global_settings.settings_changed(dj::SETTINGS_general);
    EXPECT_FALSE(deck.tempoProvider().isManualBeats());
    setAutoSync(false);
    emit dj::global_settings.settings_changed(dj::SETTINGS_general);
    EXPECT_TRUE(deck.tempoProvider().isManualBeats());

    setAutoSync(true);
    TestDeck synced(2);
    EXPECT_FALSE(synced.tempoProvider().isManualBeats()) << "read at construction";
}

// Changing the equaliser type before the equaliser exists loads nothing and emits no band values.
TEST_F(DeckSettings, MixerSettingsWaitForTheEqualiser)
{
    TestDeck deck(1);
    DeckLog log(deck);
    dj::global_settings.mixer.update([](dj::cfg_mixer& m) { m.eq_type = 3; });
    emit dj::global_settings.settings_changed(dj::SETTINGS_mixer);
    EXPECT_FALSE(deck.isEQLoaded());
    EXPECT_TRUE(log.take().empty()) << "no band is set again before the equaliser is set up";
}

// Both auto sync and the equaliser type are changed first. A deck reacting to any of the other
// categories would then show a non-manual clock or log an emission.
TEST_F(DeckSettings, OtherCategoriesAreIgnored)
{
    TestDeck deck(1);
    DeckLog log(deck);
    // A reaction to any category would show as a changed clock mode or an emission.
    setAutoSync(true);
    dj::global_settings.mixer.update([](dj::cfg_mixer& m) { m.eq_type = 2; });
    // Walks the enum's integer values from SETTINGS_audio to SETTINGS_notice_19, skipping the
    // categories the deck handles, and calls the slot directly for each.
    for (int c = dj::SETTINGS_audio; c <= dj::SETTINGS_notice_19; ++c) {
        const auto category = dj::SettingsCategory_enum(c);
        if (category == dj::SETTINGS_record || category == dj::SETTINGS_general || category == dj::SETTINGS_mixer ||
            category == dj::SETTINGS_eq_switch || category == dj::SETTINGS_eq_kill_switch)
            continue;
        deck.receiveSettingsChanged(category);
        EXPECT_TRUE(deck.tempoProvider().isManualBeats()) << c;
    }
    EXPECT_TRUE(log.take().empty());
}

}  // namespace
