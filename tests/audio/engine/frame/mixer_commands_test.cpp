// The mixer, equaliser and monitoring commands through the engine's command
// entry, on scripted decks: what each command changes, what it reports on
// which channel, and whether the monitor volumes were recomputed (seen on a
// prelisten stream of deck 1 whose volume the test spoils before the command).
#include "engine_test_support.h"

#include "audio/engine/types/audio_prop.h"
#include "platform/sound/sound.h"

#include <functional>
#include <string>
#include <vector>

namespace orvane::test::engine {
namespace {

using dj::control_value;

using Engine = dj::audio::BassControl;

// Compared exactly, with EXPECT_EQ and EXPECT_NE, against the volume read back after the commands.
// Any other reading means the engine wrote the prelisten volume.
constexpr float kSpoiled = 0.123f;

// An absolute command value. The cases use 0, 16383 and 32766 as the bottom, centre and top of the
// control range: 16383 is reported as 0.5 and 32766 as 1.0.
control_value setTo(double ui)
{
    control_value v;
    v.kind = dj::VALUE_set;
    v.value = ui;
    return v;
}

// A command value of any kind. The pass filter case uses temporary with pressed true to hold,
// temporary with pressed false to release, and neither to switch.
control_value ofKind(int kind, double value = 0.0, bool temporary = false, bool pressed = false)
{
    control_value v;
    v.kind = kind;
    v.value = value;
    v.temporary = temporary;
    v.pressed = pressed;
    return v;
}

// One call to the engine's command entry. A case's commands are replayed in order, each one
// blocking until the engine thread has run it.
struct Command {
    dj::UIActionEnum action;
    int channel;
    control_value value;
};

// Adds a prelisten stream on deck 1 whose volume shows whether a command recomputed the monitor
// volumes.
class MixerCommandsTest : public EngineTest {
protected:
    // The engine and the stream are dropped before the base teardown rewrites the settings file.
    // The base's engine.reset() then finds nothing left to destroy.
    void TearDown() override
    {
        dropEngine();
        EngineTest::TearDown();
    }

    // The sound calls run inside the engine thread, as every deck call in these tests does.
    void makeEngineWithProbe()
    {
        makeEngine();
        inEngine([&] {
            // The init result is ignored because the device may already be open. deviceSet is what
            // makes the stream below belong to the no-sound device.
            snd::deviceInit(snd::kNoSoundDevice, 44100);  // usually open already
            snd::deviceSet(snd::kNoSoundDevice);
            // A decoding push stream is never played. Only its volume attribute is written and
            // read, so the test needs no real output.
            prelisten = snd::streamCreatePush(44100, 2, snd::kFloat | snd::kDecode);
            // An ASSERT inside the lambda only returns from the lambda, so a failure here skips
            // the lines below without stopping the test body.
            ASSERT_NE(prelisten, 0u);
            decks[0]->setPrelisten(prelisten);
            // The volume is spoiled only after the deck has the stream. Any later change must
            // therefore come from the engine.
            ASSERT_TRUE(snd::channelSetAttribute(prelisten, snd::Attribute::Volume, kSpoiled));
        });
    }
    // The engine goes first, before the stream its deck 1 was given is freed. prelisten is zeroed
    // so that TearDown, which calls this again after the last case, frees nothing twice.
    void dropEngine()
    {
        engine.reset();
        if (prelisten)
            snd::streamFree(prelisten);
        prelisten = 0;
    }
    // The prelisten volume: kSpoiled unless the monitor volumes were recomputed.
    float prelistenVolume()
    {
        // Starts at -1 so that a failed read returns a value no case expects, in addition to the
        // EXPECT failure.
        float v = -1.0f;
        EXPECT_TRUE(snd::channelGetAttribute(prelisten, snd::Attribute::Volume, v));
        return v;
    }

    snd::Handle prelisten = 0;
};

// The emissions of one property code, in order.
std::vector<Emission> ofCode(const std::vector<Emission>& log, dj::AUDIOEnum code)
{
    // Only "property" emissions count: a position, visuals, error or override emission with the
    // same code is left out.
    std::vector<Emission> out;
    for (const Emission& e : log)
        if (e.signal == "property" && e.code == code)
            out.push_back(e);
    return out;
}

double propOf(const Emission& e)
{
    // The property signal's QVariant carries an AudioProp, and the number reported is its value
    // field.
    return e.value.value<dj::AudioProp>().value;
}

// arrange runs in the engine thread before the log is cleared, so its emissions are never checked.
// recomputesMonitor decides whether the prelisten volume must differ from kSpoiled. check receives
// only the emissions of the commands.
struct Case {
    std::string name;
    std::function<void(Engine&, std::array<ScriptedDeck*, 2>&)> arrange;  // engine thread
    std::vector<Command> commands;
    bool recomputesMonitor;
    std::function<void(Engine&, std::array<ScriptedDeck*, 2>&, const std::vector<Emission>&)>
        check;
};

TEST_F(MixerCommandsTest, CommandsChangeAndReportAsTheMixerDefines)
{
    using namespace dj;
    using Decks = std::array<ScriptedDeck*, 2>;
    using Log = std::vector<Emission>;
    // A case that needs no arrangement.
    const auto nothing = [](Engine&, Decks&) {};
    // Deck 1 starts on side `from`, takes one toggle on channel 1 and must end on `to`. The side
    // reports must match `reports` in order, all on channel 1, plus exactly one crossfader report.
    // For example, left on a deck at 2 ends at 1 and reports left true, then right false.
    const auto sideCase = [&](const char* name, int from, UIActionEnum action, int to,
                              std::vector<std::pair<AUDIOEnum, bool>> reports) {
        return Case{name, [from](Engine&, Decks& d) { d[0]->crossfaderSide = from; },
                    {{action, 1, {}}}, true,
                    [to, reports](Engine&, Decks& d, const Log& log) {
                        EXPECT_EQ(d[0]->crossfaderSide, to);
                        std::vector<std::pair<AUDIOEnum, bool>> sent;
                        for (const Emission& e : log)
                            if (e.code == AUDIO_crossfader_source_left || e.code == AUDIO_crossfader_source_right) {
                                EXPECT_EQ(e.channel, 1);
                                sent.emplace_back(AUDIOEnum(e.code), e.value.toBool());
                            }
                        EXPECT_EQ(sent, reports);
                        EXPECT_EQ(ofCode(log, AUDIO_crossfader).size(), 1u) << "the crossfader is applied again";
                    }};
    };
    // band -1 reads the gain, 0 the bass, 1 the mid and anything else the treble. For the gain,
    // centre -7.2361 and top 4.7639 put halfway up at their midpoint -1.2361, and halfway down
    // sits the same 6 below the centre, at -13.2361.
    const auto bandCase = [&](const char* name, UIActionEnum action, double ui, int band, double expected) {
        return Case{name, nothing, {{action, 1, setTo(ui)}}, false,
                    [band, expected](Engine&, Decks& d, const Log&) {
                        const float got = band < 0    ? d[0]->getGain()
                                          : band == 0 ? d[0]->getBass()
                                          : band == 1 ? d[0]->getMid()
                                                      : d[0]->getTreble();
                        EXPECT_NEAR(got, expected, 0.05);
                    }};
    };

    const std::vector<Case> cases{
        {"headphone_volume reports on channel 0", nothing, {{ACTION_headphone_volume, 2, setTo(16383)}}, true,
         [&](Engine&, Decks&, const Log& log) {
             // Sent on channel 2 but reported on channel 0. The prelisten then ends at the
             // reported 0.5.
             const auto sent = ofCode(log, AUDIO_headphone_volume);
             ASSERT_EQ(sent.size(), 1u);
             EXPECT_EQ(sent[0].channel, 0);
             EXPECT_NEAR(propOf(sent[0]), 0.5, 1e-4);
             EXPECT_NEAR(prelistenVolume(), 0.5f, 1e-4);
         }},
        {"headphone_mix reports on channel 0", nothing, {{ACTION_headphone_mix, 1, setTo(32766)}}, true,
         [&](Engine&, Decks&, const Log& log) {
             const auto sent = ofCode(log, AUDIO_headphone_mix);
             ASSERT_EQ(sent.size(), 1u);
             EXPECT_EQ(sent[0].channel, 0);
             EXPECT_NEAR(propOf(sent[0]), 1.0, 1e-6);
             // A full mix of 1.0 leaves the prelisten at exactly 0.
             EXPECT_EQ(prelistenVolume(), 0.0f) << "all mix: nothing of the prelisten";
         }},
        {"set_recording_volume reports on its channel and reaches the recorder", nothing,
         {{ACTION_set_recording_volume, 2, setTo(16383)}}, false,
         [](Engine& e, Decks&, const Log& log) {
             // Unlike the headphone values, the recording volume is reported on the command's own
             // channel and reaches the engine's recorder.
             const auto sent = ofCode(log, AUDIO_recording_volume);
             ASSERT_EQ(sent.size(), 1u);
             EXPECT_EQ(sent[0].channel, 2);
             EXPECT_NEAR(propOf(sent[0]), 0.5, 1e-4);
             EXPECT_NEAR(e.recorder().getRecordingVolume(), 0.5f, 1e-4);
         }},
        {"an increment on headphone_mix and on headphone_cue moves the mix by the same step", nothing,
         {{ACTION_headphone_mix, 0, ofKind(VALUE_increment, 3277)},
          {ACTION_headphone_cue, 0, ofKind(VALUE_increment, 3277)}},
         true,
         [](Engine&, Decks&, const Log& log) {
             // Equal steps s+d and s+2d satisfy s+2d = 2(s+d) only when s = 0. The factor of two
             // therefore also shows that a fresh engine's mix starts at 0.
             const auto sent = ofCode(log, AUDIO_headphone_mix);
             ASSERT_EQ(sent.size(), 2u);
             EXPECT_GT(propOf(sent[0]), 0.05);
             EXPECT_NEAR(propOf(sent[1]), 2.0 * propOf(sent[0]), 1e-6);
         }},
        {"level with kind auto copies the other deck's fader",
         [](Engine&, Decks& d) {
             // Deck 2 is marked playing and its fader set to 80 before deck 1 asks for the auto
             // level.
             d[1]->playing = true;
             ASSERT_TRUE(d[1]->setVolume(80.0f));
         },
         {{ACTION_level, 1, ofKind(VALUE_auto)}}, true,
         [](Engine&, Decks& d, const Log&) { EXPECT_EQ(d[0]->getVolume(), 80.0f); }},
        {"gain with kind auto copies the other deck's gain",
         [](Engine&, Decks& d) {
             d[1]->playing = true;
             d[1]->setGain(2.0f);
         },
         {{ACTION_gain, 1, ofKind(VALUE_auto)}}, false,
         [](Engine&, Decks& d, const Log&) { EXPECT_EQ(d[0]->getGain(), 2.0f); }},
        bandCase("gain at the centre is the default", ACTION_gain, 16383, -1, -7.2361),
        bandCase("gain at the top is the maximum", ACTION_gain, 32766, -1, 4.7639),
        bandCase("gain halfway up the upper segment", ACTION_gain, 24574.5, -1, -1.2361),
        bandCase("gain halfway down the lower segment", ACTION_gain, 8191.5, -1, -13.2361),
        bandCase("bass at the centre is the default", ACTION_bass, 16383, 0, 500.0),
        bandCase("bass halfway down the lower segment", ACTION_bass, 8191.5, 0, 250.0),
        bandCase("medium at the top", ACTION_medium, 32766, 1, 1000.0),
        bandCase("high at the bottom", ACTION_high, 0, 2, 0.0),
        {"eq_reset puts all three bands at the bass default",
         [](Engine&, Decks& d) {
             // The bass knob's default is set to 300 and every band is moved away from it, so a
             // reset landing on 300 shows that all three bands used the bass default.
             d[0]->bandKnob(0).default_value = 300.0;
             ASSERT_TRUE(d[0]->setBass(900.0f));
             ASSERT_TRUE(d[0]->setMid(800.0f));
             ASSERT_TRUE(d[0]->setTreble(700.0f));
         },
         {{ACTION_eq_reset, 1, {}}}, false,
         [](Engine&, Decks& d, const Log&) {
             EXPECT_EQ(d[0]->getBass(), 300.0f);
             EXPECT_EQ(d[0]->getMid(), 300.0f);
             EXPECT_EQ(d[0]->getTreble(), 300.0f);
         }},
        {"the kills toggle the deck's flags", nothing,
         {{ACTION_kill_bass, 2, {}}, {ACTION_kill_high, 2, {}}, {ACTION_kill_high, 2, {}}}, false,
         [](Engine&, Decks& d, const Log&) {
             // The second kill_high toggles the treble back off. Deck 1 took no command and stays
             // unkilled.
             EXPECT_TRUE(d[1]->isKilled(0));
             EXPECT_FALSE(d[1]->isKilled(2));
             EXPECT_FALSE(d[0]->isKilled(0));
         }},
        sideCase("left on a deck assigned right", 2, ACTION_crossfader_toggle_source_left, 1,
                 {{AUDIO_crossfader_source_left, true}, {AUDIO_crossfader_source_right, false}}),
        sideCase("left again", 1, ACTION_crossfader_toggle_source_left, 0, {{AUDIO_crossfader_source_left, false}}),
        sideCase("right on a deck of neither side", 0, ACTION_crossfader_toggle_source_right, 2,
                 {{AUDIO_crossfader_source_right, true}}),
        sideCase("right on a deck assigned left", 1, ACTION_crossfader_toggle_source_right, 2,
                 {{AUDIO_crossfader_source_right, true}, {AUDIO_crossfader_source_left, false}}),
        {"a side toggle for no deck does nothing",
         [](Engine&, Decks& d) {
             // Both decks are given sides so the check can show that channel 3 changed neither of
             // them.
             d[0]->crossfaderSide = 2;
             d[1]->crossfaderSide = 1;
         },
         {{ACTION_crossfader_toggle_source_left, 3, {}}}, false,
         [](Engine&, Decks& d, const Log& log) {
             EXPECT_TRUE(log.empty());
             EXPECT_EQ(d[0]->crossfaderSide, 2);
             EXPECT_EQ(d[1]->crossfaderSide, 1);
         }},
        {"select on channel 2 makes deck 2 active", nothing, {{ACTION_select, 2, {}}}, true,
         [](Engine& e, Decks& d, const Log& log) {
             const auto sent = ofCode(log, AUDIO_active_deck);
             ASSERT_EQ(sent.size(), 1u);
             EXPECT_EQ(sent[0].channel, 2);
             EXPECT_EQ(sent[0].value.toInt(), 2);
             // After deck 2 becomes active, deck 1's brother is deck 2.
             EXPECT_EQ(e.getBrotherDeck(d[0]), d[1]) << "another deck's brother is the active one";
         }},
        {"select on channel 3 only recomputes the monitor volumes", nothing, {{ACTION_select, 3, {}}}, true,
         [](Engine& e, Decks& d, const Log& log) {
             // Channel 3 has no deck: nothing is reported and deck 1 stays active, yet the
             // prelisten volume still changes.
             EXPECT_TRUE(log.empty());
             EXPECT_EQ(e.getBrotherDeck(d[1]), d[0]) << "deck 1 is still the active one";
         }},
        {"pfl_select switches the deck of the channel and reports 71", nothing,
         {{ACTION_pfl_select, 1, {}}}, true,
         [](Engine&, Decks& d, const Log& log) {
             // Only the channel's deck is switched, and one report goes out on channel 1 with
             // true.
             EXPECT_TRUE(d[0]->pflSelected);
             EXPECT_FALSE(d[1]->pflSelected);
             const auto sent = ofCode(log, AUDIO_pfl_select);
             ASSERT_EQ(sent.size(), 1u);
             EXPECT_EQ(sent[0].channel, 1);
             EXPECT_TRUE(sent[0].value.toBool());
         }},
        {"pfl_select for no deck does nothing", nothing, {{ACTION_pfl_select, 0, {}}}, false,
         [](Engine&, Decks& d, const Log& log) {
             EXPECT_TRUE(log.empty());
             EXPECT_FALSE(d[0]->pflSelected || d[1]->pflSelected);
         }},
        {"the crossfader stops automix", [](Engine& e, Decks&) { e.setAutomix(1); },
         {{ACTION_crossfader, 0, setTo(0)}}, true,
         [](Engine& e, Decks&, const Log& log) {
             // The crossfader command sends exactly one automix report, with 0, and also moves the
             // crossfader to 0.
             const auto automix = ofCode(log, AUDIO_automix);
             ASSERT_EQ(automix.size(), 1u);
             EXPECT_EQ(automix[0].value.toInt(), 0);
             EXPECT_EQ(e.getCrossfader(), 0.0f);
         }},
        {"the band faders leave automix running", [](Engine& e, Decks&) { e.setAutomix(1); },
         {{ACTION_bassfader, 0, setTo(32766)},
          {ACTION_mediumfader, 0, setTo(0)},
          {ACTION_highfader, 0, setTo(16383)}},
         false,
         [](Engine& e, Decks&, const Log& log) {
             EXPECT_TRUE(ofCode(log, AUDIO_automix).empty());
             // The band faders map 32766, 0 and 16383 to 100, 0 and 50.
             EXPECT_EQ(e.getBassfader(), 100);
             EXPECT_EQ(e.getMediumfader(), 0);
             EXPECT_EQ(e.getHighfader(), 50);
         }},
        {"master_volume sets the master and recomputes the monitor volumes", nothing,
         {{ACTION_master_volume, 0, setTo(16383)}}, true,
         [](Engine& e, Decks&, const Log&) { EXPECT_NEAR(e.getMasterVolume(), 0.5f, 1e-4); }},
        {"magic_fade toggles both decks whatever the channel", nothing, {{ACTION_magic_fade, 3, {}}}, false,
         [](Engine&, Decks& d, const Log&) {
             // Channel 3 has no deck, yet both decks are switched on.
             EXPECT_TRUE(d[0]->isMagicFadeEnabled());
             EXPECT_TRUE(d[1]->isMagicFadeEnabled());
         }},
        {"toggle_pass_filter held and released, then switched", nothing,
         {{ACTION_toggle_pass_filter, 1, ofKind(VALUE_auto, 0, true, true)}}, false,
         [&](Engine&, Decks& d, const Log&) {
             // These extra commands run after the loop's prelisten check, so that check covers
             // only the held press.
             EXPECT_TRUE(d[0]->isPassFilterEnabled()) << "on while held";
             command(ACTION_toggle_pass_filter, 1, ofKind(VALUE_auto, 0, true, false));
             EXPECT_FALSE(d[0]->isPassFilterEnabled()) << "off on release";
             command(ACTION_toggle_pass_filter, 1, ofKind(VALUE_auto));
             EXPECT_TRUE(d[0]->isPassFilterEnabled()) << "switched";
         }},
        {"set_pass_filter_amount takes the whole value", nothing,
         {{ACTION_set_pass_filter_amount, 2, setTo(32766)}}, false,
         [](Engine&, Decks& d, const Log&) {
             // 32766 sets deck 2's amount to exactly 1.0, and deck 1 stays at 0.
             EXPECT_EQ(d[1]->passFilterAmount().value, 1.0);
             EXPECT_EQ(d[0]->passFilterAmount().value, 0.0);
         }},
    };

    // Each case gets a fresh engine and stream, so no state carries from one case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeEngineWithProbe();
        inEngine([&] { c.arrange(*engine, decks); });
        // Emissions from the constructor and from arrange are discarded, so sent holds only what
        // the commands caused.
        log.take();
        for (const Command& k : c.commands)
            command(k.action, k.channel, k.value);
        const std::vector<Emission> sent = log.take();
        // The prelisten check comes before check because some checks send further commands that
        // would change the volume.
        if (c.recomputesMonitor) {
            EXPECT_NE(prelistenVolume(), kSpoiled) << "the monitor volumes were recomputed";
        } else {
            EXPECT_EQ(prelistenVolume(), kSpoiled) << "the monitor volumes were left alone";
        }
        c.check(*engine, decks, sent);
        dropEngine();
    }
}

}  // namespace
}  // namespace orvane::test::engine
