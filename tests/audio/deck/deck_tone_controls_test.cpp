// The deck's tone controls on their real effects, with the deck mixer built:
// the band knobs, fades and kills driving parameter 0 of the band effects,
// the EQ type of the mixer settings reloading or replacing them (also for an
// index outside the four types), the documents missing, the band kills as
// low-pass and high-pass, the filter knob and switch, the magic fader and
// the chain rebuilt.
#include "deck_chain_support.h"

#include "audio/effects/c_audio_effect_chain.h"
#include "audio/effects/config_document.h"
#include "platform/sound/sound_mixer.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <array>

// Outside any namespace, as the resource macros require: the compiled-in
// effect documents taken away and given back.
static void dropConfigDocuments()
{
    // The documents are removed after the registration, so the deck built next finds none;
    // restoreConfigDocuments has to follow before any other test reads them.
    dj::audio::registerConfigDocuments();  // once: later readers do not register them again
    Q_CLEANUP_RESOURCE(config);
}

// Called straight after the deck's init in the test without documents, so later tests in the same
// run find the documents again.
static void restoreConfigDocuments() { Q_INIT_RESOURCE(config); }

namespace {

using namespace orvane::test::deck;
using dj::audio::CAudioEffectChain;

// The fixture saves the mixer and general settings before the base SetUp builds the deck and
// writes them back in TearDown, so an EQ type or pitch-reset flag changed by one test does not
// reach the next.
class DeckTone : public ChainedDeck {
protected:
    void SetUp() override
    {
        mixer = dj::global_settings.mixer.get();
        general = dj::global_settings.general.get();
        ChainedDeck::SetUp();
    }
    // The pitch reset is stopped first because the magic fader test leaves one running; then the
    // saved settings are set back.
    void TearDown() override
    {
        deck.pitchReset_stop();
        dj::global_settings.mixer.set(mixer);
        dj::global_settings.general.set(general);
    }
    // The update only stores the index; the settings_changed emission with SETTINGS_mixer is what
    // makes the deck reload or replace its band effects, as the tests below observe.
    static void setEqType(int type)
    {
        dj::global_settings.mixer.update([type](dj::cfg_mixer& m) { m.eq_type = type; });
        emit dj::global_settings.settings_changed(dj::SETTINGS_mixer);
    }
    // Stored without any signal: the deck reads the flag at the moment the magic fader reaches its
    // own side.
    static void setPitchResetOnMagicFade(bool on)
    {
        dj::global_settings.general.update([on](dj::cfg_general& g) { g.magic_fade_pitch_reset = on; });
    }
    // A snapshot of the current pointers; compared with a later call it tells effects reloaded in
    // place from effects replaced.
    std::array<const CAudioEffectChain*, 3> bandEffects() const
    {
        return {deck.bandEffect(0), deck.bandEffect(1), deck.bandEffect(2)};
    }
    // Filters per band: {2, 6, 2} for the normal type and {1, 1, 1} for the low type in these
    // tests.
    std::array<int, 3> filterCounts() const
    {
        std::array<int, 3> counts{};
        for (int band = 0; band < 3; ++band)
            counts[std::size_t(band)] = int(deck.bandEffect(band)->getFilterList().size());
        return counts;
    }
    // Parameter 0 is the one the band knobs, fades and kills drive.
    float param(const CAudioEffectChain* effect) const { return effect->GetParamValue(0); }
    // The const_cast is needed because GetName is called on a non-const effect.
    static QString nameOf(const CAudioEffectChain* effect) { return const_cast<CAudioEffectChain*>(effect)->GetName(); }

    // Filled by SetUp and written back by TearDown.
    dj::cfg_mixer mixer;
    dj::cfg_general general;
};

TEST_F(DeckTone, KnobsFadesAndKillsDriveTheBandEffects)
{
    for (int band = 0; band < 3; ++band) {
        ASSERT_NE(deck.bandEffect(band), nullptr);
        EXPECT_FALSE(deck.bandEffect(band)->getFilterList().isEmpty()) << "read from the equaliser document";
        EXPECT_EQ(deck.bandEffect(band)->attachedChannel(), deck.deckMixerStream());
    }
    EXPECT_TRUE(deck.isEQLoaded());
    DeckLog log(deck);
    // The fade is set before the knob, and the effect gets fade x knob: 0.5 x 800 = 400. getBass
    // reports the effect's 400, not the knob's 800.
    ASSERT_TRUE(deck.applyEQFade(0.5f, 0));
    ASSERT_TRUE(deck.setBass(800.0f));
    EXPECT_EQ(param(deck.bandEffect(0)), 400.0f);
    EXPECT_EQ(deck.getBass(), 400.0f);

    // Killed, the knob still moves and reports but the effect keeps its value.
    ASSERT_TRUE(deck.killBass(true));
    ASSERT_TRUE(deck.setBass(200.0f));
    // The knob records the new 200 even though the killed effect stays at 400.
    EXPECT_EQ(deck.bandKnob(0).value, 200.0);
    EXPECT_EQ(param(deck.bandEffect(0)), 400.0f);
    EXPECT_EQ(deck.getBass(), 400.0f);
    ASSERT_TRUE(deck.applyEQFade(0.25f, 0));
    EXPECT_EQ(param(deck.bandEffect(0)), 400.0f) << "a fade while killed is only stored";
    ASSERT_TRUE(deck.applyEQFade(0.5f, 0));
    // Un-killing applies the current fade to the stored knob: 0.5 x 200 = 100.
    ASSERT_TRUE(deck.killBass(false));
    EXPECT_EQ(param(deck.bandEffect(0)), 100.0f) << "un-killed: 0.5 x knob";
    // Four emissions in all; the third is the bass report made while killed, carrying the knob's
    // 200.
    const auto events = log.take();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2].code, dj::AUDIO_bass);
    EXPECT_EQ(propValue(events[2].value), 200.0);

    ASSERT_TRUE(deck.setMid(600.0f));
    // A fade above 1 is clamped to 1, so the mid effect gets the full 600.
    ASSERT_TRUE(deck.applyEQFade(1.5f, 1));
    EXPECT_EQ(deck.eqFade(1), 1.0f);
    EXPECT_EQ(param(deck.bandEffect(1)), 600.0f);
    // Band 3 lies past the three bands and is refused.
    EXPECT_FALSE(deck.applyEQFade(0.3f, 3));
    EXPECT_EQ(param(deck.bandEffect(2)), 500.0f) << "the other bands untouched";
}

TEST_F(DeckTone, AnEqTypeWithOtherFilterCountsReplacesTheEffectsAndTheSameCountsReloadInPlace)
{
    ASSERT_EQ(filterCounts(), (std::array<int, 3>{2, 6, 2})) << "normal";
    ASSERT_TRUE(deck.setBass(100.0f));
    ASSERT_TRUE(deck.setMid(700.0f));
    // Treble is set after a 0.5 fade on band 2, so its effect holds 900 x 0.5 = 450, the third of
    // the expected values.
    ASSERT_TRUE(deck.applyEQFade(0.5f, 2));
    ASSERT_TRUE(deck.setTreble(900.0f));
    const std::array<float, 3> values{100.0f, 700.0f, 450.0f};

    // Guards, not addresses: a replaced effect's memory may hold its successor.
    const auto normal = bandEffects();
    // A QPointer becomes null once its object is deleted, so a destroyed effect can be told apart
    // from a new one that reuses its address.
    std::array<QPointer<const CAudioEffectChain>, 3> held;
    for (int band = 0; band < 3; ++band)
        held[std::size_t(band)] = normal[std::size_t(band)];
    setEqType(1);  // smooth: the same counts
    // Both checks are needed: the same addresses alone could be reused memory, while live guards
    // show the objects survived.
    EXPECT_EQ(bandEffects(), normal) << "reloaded in place";
    for (const auto& effect : held)
        EXPECT_FALSE(effect.isNull()) << "reloaded in place";
    EXPECT_EQ(filterCounts(), (std::array<int, 3>{2, 6, 2}));
    for (int band = 0; band < 3; ++band)
        EXPECT_EQ(param(deck.bandEffect(band)), values[std::size_t(band)]) << band;

    setEqType(3);  // low: one filter per band
    const auto low = bandEffects();
    EXPECT_EQ(filterCounts(), (std::array<int, 3>{1, 1, 1}));
    for (int band = 0; band < 3; ++band) {
        SCOPED_TRACE(band);
        const QPointer<const CAudioEffectChain>& old = held[std::size_t(band)];
        // Either the old effect was deleted, or it is still alive but is not the new one.
        EXPECT_TRUE(old.isNull() || old.data() != low[std::size_t(band)]) << "replaced";
        // The knob, fade and kill state carries into each replacement unchanged.
        EXPECT_EQ(param(low[std::size_t(band)]), values[std::size_t(band)]);
        EXPECT_EQ(low[std::size_t(band)]->attachedChannel(), deck.deckMixerStream());
    }

    // With the equaliser switched off the replacements stay detached.
    dj::global_settings.general.update([](dj::cfg_general& g) { g.eq_enabled = false; });
    // The switch change is announced before the type change, so the replacements are built while
    // the equaliser is off.
    emit dj::global_settings.settings_changed(dj::SETTINGS_eq_switch);
    setEqType(0);
    EXPECT_EQ(filterCounts(), (std::array<int, 3>{2, 6, 2}));
    for (int band = 0; band < 3; ++band) {
        // A channel of 0 means the effect is attached to nothing.
        EXPECT_EQ(deck.bandEffect(band)->attachedChannel(), 0u) << band;
        EXPECT_EQ(param(deck.bandEffect(band)), values[std::size_t(band)]) << band;
    }
}

// The stored index may be any number: outside 0..3 the first type loads.
TEST_F(DeckTone, AnEqTypeOutsideTheFourNamesLoadsTheFirstType)
{
    // Starting from type 3 makes every step of the loop change the counts: 7 and -1 give {2, 6,
    // 2}, 3 gives {1, 1, 1}, and 1000000 gives {2, 6, 2} again.
    setEqType(3);
    ASSERT_EQ(filterCounts(), (std::array<int, 3>{1, 1, 1}));
    for (int type : {7, -1, 3, 1000000}) {
        SCOPED_TRACE(type);
        setEqType(type);
        EXPECT_EQ(filterCounts(), type == 3 ? (std::array<int, 3>{1, 1, 1}) : (std::array<int, 3>{2, 6, 2}));
    }
    // The same on the first build of a deck.
    dj::global_settings.mixer.update([](dj::cfg_mixer& m) { m.eq_type = -1; });
    TestDeck other(2);
    ASSERT_TRUE(other.init(kRate));
    for (int band = 0; band < 3; ++band)
        EXPECT_EQ(other.bandEffect(band)->getFilterList().size(), band == 1 ? 6 : 2);
}

// Without the documents the band effects pass the sound through, the other
// four are absent, and every control still stores and reports.
TEST(DeckToneWithoutDocuments, EffectsStayEmptyOrAbsentAndTheControlsStillReport)
{
    // The documents are restored before the first assertion, so a failed assertion returning early
    // cannot leave them missing for later tests.
    dropConfigDocuments();
    TestDeck deck(1);
    const bool built = deck.init(kRate);
    restoreConfigDocuments();
    ASSERT_TRUE(built);
    for (int band = 0; band < 3; ++band) {
        ASSERT_NE(deck.bandEffect(band), nullptr);
        EXPECT_TRUE(deck.bandEffect(band)->getFilterList().isEmpty());
        EXPECT_EQ(deck.bandEffect(band)->attachedChannel(), deck.deckMixerStream());
    }
    // The band effects exist but their filter lists are empty, so the EQ does not count as loaded.
    EXPECT_FALSE(deck.isEQLoaded());
    EXPECT_EQ(deck.lowPassEffect(), nullptr);
    EXPECT_EQ(deck.highPassEffect(), nullptr);
    EXPECT_EQ(deck.postFilteringEffect(), nullptr);
    EXPECT_EQ(deck.magicFaderEffect(), nullptr);

    DeckLog log(deck);
    ASSERT_TRUE(deck.setBass(800.0f));
    EXPECT_EQ(deck.getBass(), 800.0f);
    deck.togglePassFiltering(1);
    deck.setPassFilterAmount(uiSet(0.0));
    // UI value 0 is stored as amount -1, the knob's left end.
    EXPECT_EQ(deck.passFilterAmount().value, -1.0);
    deck.setMagicCrossfaderAmount(0.3f);
    EXPECT_EQ(deck.magicCrossfaderAmount(), 0.3f);
    deck.toggleMagicCrossfader();
    // There is one emission per control call, in call order, even with no effect behind the
    // control.
    EXPECT_EQ(log.codes(), (std::vector<int>{dj::AUDIO_bass, dj::AUDIO_pass_filter, dj::AUDIO_pass_filter_amount,
                                             dj::AUDIO_magic_fade}));
    // Toggling the magic fader without its effect starts no pitch reset.
    EXPECT_FALSE(deck.isPitchReseting());
}

TEST_F(DeckTone, KillCombinationsSetTheLowPassAndHighPass)
{
    load(sineFile("tone-kills.wav", 441.0, kRate));
    constexpr float kOff = 0.0f;
    constexpr float kKept = -1.0f;  // the high-pass as it was (on at 123 Hz)
    // Each row gives the three kills and then the low-pass and high-pass centres expected after
    // UpdateKillBands, where kOff means no filter. For example, a bass kill alone gives a 250 Hz
    // high-pass and no low-pass, and all three kills give a 1 Hz low-pass while the 123 Hz
    // high-pass stays.
    const struct {
        bool low, mid, high;
        float lowPass, highPass;
    } cases[] = {
        {false, false, false, kOff, kOff},   {true, false, false, kOff, 250.0f}, {false, true, false, kOff, kOff},
        {false, false, true, 8000.0f, kOff}, {true, true, false, kOff, 8000.0f}, {true, false, true, 8000.0f, 250.0f},
        {false, true, true, 250.0f, kOff},   {true, true, true, 1.0f, kKept},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << c.mid << c.high);
        // Every row starts from the same 3000 Hz low-pass and 123 Hz high-pass, so one row's
        // filters do not carry into the next.
        ASSERT_EQ(deck.SetLPF(3000.0f, 1), 1);
        ASSERT_EQ(deck.SetHPF(123.0f, 1), 1);
        deck.killBass(c.low);
        deck.killMid(c.mid);
        deck.killTreble(c.high);
        deck.UpdateKillBands();
        const std::pair<snd::Handle, float> filters[] = {
            {deck.lowPassFilter(), c.lowPass}, {deck.highPassFilter(), c.highPass == kKept ? 123.0f : c.highPass}};
        for (const auto& [filter, expected] : filters) {
            // A handle of 0 means no filter is set.
            if (expected == kOff) {
                EXPECT_EQ(filter, 0u);
                continue;
            }
            snd::BiquadParameters parameters;
            // The centre frequency is read back from the live filter rather than from the deck's
            // own state.
            ASSERT_TRUE(snd::filterGetParameters(filter, parameters));
            EXPECT_EQ(parameters.centre, expected);
        }
    }
}

TEST_F(DeckTone, TheFilterKnobAndSwitchDriveTheLowPassAndHighPass)
{
    const CAudioEffectChain* lowPass = deck.lowPassEffect();
    const CAudioEffectChain* highPass = deck.highPassEffect();
    ASSERT_NE(lowPass, nullptr);
    ASSERT_NE(highPass, nullptr);
    EXPECT_EQ(nameOf(lowPass), QStringLiteral("LowPassFilter"));
    EXPECT_EQ(nameOf(highPass), QStringLiteral("HighPassFilter"));
    EXPECT_EQ(lowPass->attachedChannel(), deck.deckMixerStream());
    EXPECT_EQ(highPass->attachedChannel(), deck.deckMixerStream());

    enum Step { Knob, Switch };
    // The knob's UI range is 0 .. 32766 with its centre at 16383. The left end drives the low-pass
    // and the right end the high-pass: 32766 gives high-pass 1000, and 8191.5 (a quarter) gives
    // low-pass 500. Switch argument 0 turns the filter off, -1 toggles it, and other values turn
    // it on.
    const struct {
        Step step;
        double value;  // the knob's UI value or the switch's argument
        bool enabled, lowOn, highOn;
        float lowParam, highParam;
    } steps[] = {
        {Knob, 0.0, false, false, false, 0.0f, 500.0f},  // disabled: only the parameter
        {Switch, 5, true, true, false, 0.0f, 500.0f},
        {Knob, 32766.0, true, false, true, 0.0f, 1000.0f},
        {Knob, 16300.0, true, false, false, 0.0f, 1000.0f},  // snaps to the centre: both off
        {Knob, 8191.5, true, true, false, 500.0f, 1000.0f},
        {Switch, 0, false, false, false, 500.0f, 1000.0f},
        {Knob, 24574.5, false, false, false, 500.0f, 500.0f},
        {Switch, -1, true, false, true, 500.0f, 500.0f},
        {Switch, -1, false, false, false, 500.0f, 500.0f},
        {Switch, -1, true, false, true, 500.0f, 500.0f},
        {Knob, 16383.0, true, false, false, 500.0f, 500.0f},
        {Switch, 1, true, false, false, 500.0f, 500.0f},  // centred: the switch turns nothing on
    };
    int row = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(row++);
        // A fresh log per step, since each step must emit exactly one event.
        DeckLog log(deck);
        if (s.step == Knob)
            deck.setPassFilterAmount(uiSet(s.value));
        else
            deck.togglePassFiltering(int(s.value));
        EXPECT_EQ(deck.isPassFilterEnabled(), s.enabled);
        EXPECT_EQ(lowPass->isActive(), s.lowOn);
        EXPECT_EQ(highPass->isActive(), s.highOn);
        EXPECT_NEAR(lowPass->GetParamValue(0), s.lowParam, 0.5);  // half a UI step of 8191.5
        EXPECT_NEAR(highPass->GetParamValue(0), s.highParam, 0.5);
        ASSERT_EQ(log.emissions.size(), 1u);
        EXPECT_EQ(log.emissions[0].code, s.step == Knob ? dj::AUDIO_pass_filter_amount : dj::AUDIO_pass_filter);
        // 16300 lies close enough to the centre to snap, and the emission reports the snapped
        // 16383.
        if (s.step == Knob && s.value == 16300.0) {
            EXPECT_EQ(log.emissions[0].value.value<dj::AudioProp>().uiValue, 16383.0);
        }
    }

    // The switch clears the soft takeover of the amount and of the gain.
    deck.setPassFilterAmount(uiSet(16383.0, true));
    // Both amount and gain are marked as taken over, so the toggle is shown to clear both.
    deck.gainProperty().taken_over = true;
    ASSERT_TRUE(deck.passFilterAmount().taken_over);
    deck.togglePassFiltering(-1);
    EXPECT_FALSE(deck.passFilterAmount().taken_over);
    EXPECT_FALSE(deck.gainProperty().taken_over);
}

TEST_F(DeckTone, TheMagicFaderFollowsTheCrossfaderAndStartsThePitchReset)
{
    const CAudioEffectChain* fader = deck.magicFaderEffect();
    ASSERT_NE(fader, nullptr);
    EXPECT_EQ(nameOf(fader), QStringLiteral("ZuvavUderu"));
    EXPECT_EQ(fader->attachedChannel(), deck.deckMixerStream());
    const CAudioEffectChain* post = deck.postFilteringEffect();
    ASSERT_NE(post, nullptr);
    // The post-filtering effect is always enabled and is driven by none of the controls.
    EXPECT_TRUE(post->getAllwayEnabled());
    EXPECT_EQ(post->attachedChannel(), deck.deckMixerStream());

    // Disabled, the amount is only stored; enabling uses it.
    DeckLog log(deck);
    deck.setMagicCrossfaderAmount(0.7f);
    EXPECT_FALSE(fader->isActive());
    EXPECT_EQ(deck.magicCrossfaderAmount(), 0.7f);
    deck.toggleMagicCrossfader();
    EXPECT_TRUE(fader->isActive());
    // The amount maps to parameter 0 times 1000: 0.7 gives 700.
    EXPECT_FLOAT_EQ(fader->GetParamValue(0), 700.0f);
    deck.setMagicCrossfaderAmount(0.4f);
    EXPECT_TRUE(fader->isActive());
    EXPECT_FLOAT_EQ(fader->GetParamValue(0), 400.0f);

    // At the deck's own side the fader goes off; the pitch reset only with its setting.
    setPitchResetOnMagicFade(false);
    // An amount this close to 0 counts as the deck's own side.
    deck.setMagicCrossfaderAmount(0.0005f);
    EXPECT_FALSE(fader->isActive());
    EXPECT_FALSE(deck.isPitchReseting());
    // Moving away first lets the next move cross to the own side again with the flag now on.
    deck.setMagicCrossfaderAmount(0.4f);
    setPitchResetOnMagicFade(true);
    deck.setMagicCrossfaderAmount(0.0005f);
    EXPECT_FALSE(fader->isActive());
    EXPECT_TRUE(deck.isPitchReseting());
    // Stopped so that the toggle checks below start without a reset running.
    deck.pitchReset_stop();

    // Switching off never starts it; switching on at the own side does.
    deck.setMagicCrossfaderAmount(0.4f);
    deck.toggleMagicCrossfader();
    EXPECT_FALSE(fader->isActive());
    EXPECT_FALSE(deck.isPitchReseting());
    deck.setMagicCrossfaderAmount(0.0f);
    // Switched on at amount 0, the fader stays inactive and the pitch reset starts.
    deck.toggleMagicCrossfader();
    EXPECT_FALSE(fader->isActive());
    EXPECT_TRUE(deck.isPitchReseting());

    const std::vector<DeckEmission> events = log.take();
    // Three magic_fade emissions, one per toggle, and two pitch resets, from the moves at 335 and
    // 346.
    EXPECT_EQ(countCode(events, dj::AUDIO_magic_fade), 3);
    EXPECT_EQ(countCode(events, dj::AUDIO_pitch_reset_started), 2);
}

TEST_F(DeckTone, ARebuiltChainKeepsOneSetOfEffects)
{
    const CAudioEffectChain* before[] = {deck.bandEffect(0),     deck.bandEffect(1),    deck.bandEffect(2),
                                         deck.lowPassEffect(),   deck.highPassEffect(), deck.postFilteringEffect(),
                                         deck.magicFaderEffect()};
    for (int rebuild = 0; rebuild < 2; ++rebuild) {
        // init runs twice more on the built deck and must keep the same seven effects, each still
        // attached to the mixer stream.
        ASSERT_TRUE(deck.init(kRate));
        const CAudioEffectChain* after[] = {deck.bandEffect(0),     deck.bandEffect(1),    deck.bandEffect(2),
                                            deck.lowPassEffect(),   deck.highPassEffect(), deck.postFilteringEffect(),
                                            deck.magicFaderEffect()};
        for (std::size_t k = 0; k < std::size(before); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(after[k], before[k]);
            ASSERT_NE(after[k], nullptr);
            EXPECT_EQ(after[k]->attachedChannel(), deck.deckMixerStream());
        }
    }
}

}  // namespace
