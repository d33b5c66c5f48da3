// The transport, cue and jog commands on a real deck holding a generated
// MP3, sent through the engine's command entry: each scenario is a command
// sequence with the deck state and the preview messages it must leave.
#include "engine_commands_fixture.h"

#include "audio/deck/scratcher.h"
#include "controllers/types/velocity_data.h"

#include <optional>

namespace orvane::test::engine {
namespace {

using dj::UIActionEnum;

// Length of the generated track; the skip_beat test places the deck half a beat before this end.
constexpr double kTransportSeconds = 4.0;
// One output frame in seconds; cue and end positions are checked within two of these.
constexpr double kTransportFrame = 1.0 / kOutputRate;
constexpr double kTransportTolerance = 0.03;  // seconds: what the output pulls ahead while playing

// One command to deck 1: number and pressed go through pressedValue, and extra then replaces the
// value's extra data (a pad velocity or the wheel touch).
struct Step {
    UIActionEnum action;
    double number = 0.0;
    bool pressed = true;
    QVariant extra = {};
    double renderAfter = 0.0;  // seconds of output rendered after the command
};

// Fields in aggregate order: the state set before the steps, then the state and emissions expected
// after them.
struct Scenario {
    const char* name;
    std::vector<std::pair<int, double>> cues;  // set before, in order (the last is active)
    double start;
    bool startPlaying;
    std::vector<Step> steps;
    bool playingAfter;
    // When empty, the position is not checked.
    std::optional<double> positionAfter;
    std::vector<int> previewsStarted;  // preview codes sent with true, in order
    bool cueingAfter;                  // the deck's cue preview at the end
    // When set, at least one AUDIO_cue_set emission must have been seen, and only the last one is
    // compared.
    std::optional<std::pair<int, double>> cueSetLast;  // the last cue stored: number, seconds
};

// Wraps a velocity_data in a QVariant so it can travel in Step::extra; the pad scenarios send 100
// and 90.
QVariant velocity(int v)
{
    return QVariant::fromValue(dj::velocity_data{true, v});
}

class TransportCommandsTest : public EngineCommandsTest {
protected:
    void SetUp() override
    {
        EngineCommandsTest::SetUp();
        // Each TEST_F runs its own SetUp, so every test loads a freshly generated track into deck
        // 1.
        track = toneMp3("transport.mp3", {{kTransportSeconds, 441.0}});
        load(1, track);
        // Stops the test here if the load failed, so no scenario runs on an empty deck.
        ASSERT_TRUE(onDeck<bool>(1, [](dj::audio::BassStream& d) { return d.isTrackLoaded(); }));
    }
    void run(const Scenario& s)
    {
        // All scenarios run inside one TEST_F, so each failure is labelled with its scenario's
        // name.
        SCOPED_TRACE(s.name);
        // Cues are set in the engine thread in the listed order; per the struct's comment, the
        // last one set becomes the active cue.
        for (const auto& cue : s.cues)
            inEngine([&] { deck(1)->setCue(cue.first, cue.second); });
        placeAt(1, s.start);
        // Play is sent before the log is cleared, so its emissions are not counted as the
        // scenario's own.
        if (s.startPlaying)
            command(dj::ACTION_play, 1);
        // Drops the emissions of cue setup, placement and play, so only those caused by the steps
        // are checked.
        log.take();
        for (const Step& step : s.steps) {
            dj::control_value v = pressedValue(step.number, step.pressed);
            v.extra = step.extra;
            command(step.action, 1, v);
            // Rendering lets a playing deck advance. For example, with cue 1 at 0.5, cue_play from
            // 2.0 jumps to 0.5, and 0.2 s of output leaves 0.7.
            if (step.renderAfter > 0.0)
                renderMaster(step.renderAfter);
        }
        EXPECT_EQ(playing(1), s.playingAfter);
        // Uses the looser 0.03 s tolerance, because rendered output moves the position further
        // than the seconds requested.
        if (s.positionAfter) {
            EXPECT_NEAR(position(1), *s.positionAfter, kTransportTolerance);
        }
        std::vector<int> previews;
        std::optional<std::pair<int, double>> lastCue;
        // Only property emissions count; a preview is listed only when it is switched on, so its
        // later switch-off is not in the list.
        for (const Emission& e : log.take()) {
            if (e.signal != "property")
                continue;
            const bool preview = e.code == dj::AUDIO_cue_preview || e.code == dj::AUDIO_smart_cue_preview;
            if (preview && e.value.toBool())
                previews.push_back(e.code);
            // Each cue_set overwrites lastCue, so the check sees only the most recent stored cue.
            if (e.code == dj::AUDIO_cue_set) {
                const auto cue = e.value.value<dj::AudioCue>();
                lastCue = std::pair<int, double>{cue.number, cue.seconds};
            }
        }
        EXPECT_EQ(previews, s.previewsStarted);
        EXPECT_EQ(onDeck<bool>(1, [](dj::audio::BassStream& d) { return d.isCueing(); }), s.cueingAfter);
        if (s.cueSetLast) {
            ASSERT_TRUE(lastCue.has_value());
            EXPECT_EQ(lastCue->first, s.cueSetLast->first);
            // Allows two output frames of difference between the stored cue and the expected
            // seconds.
            EXPECT_NEAR(lastCue->second, s.cueSetLast->second, 2 * kTransportFrame);
        }
        // Leave the deck stopped, without preview or held pads, for the next scenario.
        inEngine([&] {
            // Runs in the engine thread; without this reset, cues, previews and held pads would
            // carry into the next scenario.
            deck(1)->pause();
            deck(1)->removeAllCues();
            deck(1)->setCueing(false);
            deck(1)->setHotCueing(false);
            // Cleared directly because a scenario may end with a pad still held: the two-pad
            // scenario never releases pad 3.
            deck(1)->heldHotCues = 0;
        });
    }
    QString track;
};

TEST_F(TransportCommandsTest, CueAndHotCueScenarios)
{
    const int preview = dj::AUDIO_cue_preview;
    const int smart = dj::AUDIO_smart_cue_preview;
    // Each entry reads: name, cues, start, startPlaying, steps, playingAfter, positionAfter,
    // previewsStarted, cueingAfter, cueSetLast. For the two-pad case: pad 2 jumps to 1.0, 0.2 s
    // later pad 3 jumps to 2.0, then 0.2 s more plus 0.2 s after pad 2's release gives 2.4.
    const std::vector<Scenario> scenarios = {
        {"cue_stop on a stopped deck without a cue sets cue 1 here and does not play",
         {}, 1.0, false, {{dj::ACTION_cue_stop}}, false, 1.0, {}, false, std::pair<int, double>{1, 1.0}},
        {"cue_stop away from the cue moves the cue; at the cue it previews until released",
         {{1, 0.5}}, 1.0, false,
         {{dj::ACTION_cue_stop}, {dj::ACTION_cue_stop, 0, false}, {dj::ACTION_cue_stop, 0, true, {}, 0.5},
          {dj::ACTION_cue_stop, 0, false}},
         false, 1.0, {preview}, false, std::pair<int, double>{1, 1.0}},
        {"cue_play during play jumps to the cue and plays on; its release plays again",
         {{1, 0.5}}, 2.0, true,
         {{dj::ACTION_cue_play, 0, true, {}, 0.2}, {dj::ACTION_cue_play, 0, false}},
         true, 0.7, {}, false, std::nullopt},
        {"cue_stop during play pauses at the cue",
         {{1, 0.5}}, 2.0, true, {{dj::ACTION_cue_stop, 0, true, {}, 0.2}}, false, 0.5, {}, false, std::nullopt},
        {"smart_cue during play jumps to the cue and plays on",
         {{1, 0.5}}, 2.0, true, {{dj::ACTION_smart_cue, 0, true, {}, 0.2}}, true, 0.7, {}, false, std::nullopt},
        {"smart_cue at the cue of a stopped deck previews while held, then returns and pauses",
         {{1, 0.5}}, 0.5, false,
         {{dj::ACTION_smart_cue, 0, true, {}, 0.3}, {dj::ACTION_smart_cue, 0, false}},
         false, 0.5, {smart}, false, std::nullopt},
        {"play_pause during a preview: the deck plays on after the release",
         {{1, 0.5}}, 0.5, false,
         {{dj::ACTION_cue_stop}, {dj::ACTION_play_pause}, {dj::ACTION_cue_stop, 0, false, {}, 0.2}},
         true, 0.7, {preview}, false, std::nullopt},
        {"two held pads with velocity: the first release plays on, the last returns to its cue and pauses",
         {{2, 1.0}, {3, 2.0}}, 0.0, false,
         {{dj::ACTION_hot_cue, 2, true, velocity(100), 0.2}, {dj::ACTION_hot_cue, 3, true, velocity(90), 0.2},
          {dj::ACTION_hot_cue, 2, false, {}, 0.2}},
         true, 2.4, {}, false, std::nullopt},
        {"hot_cue on an unset cue stores it and neither moves nor starts the deck",
         {}, 1.5, false, {{dj::ACTION_hot_cue, 5}}, false, 1.5, {}, false, std::pair<int, double>{5, 1.5}},
        {"a pad press without velocity on a stopped deck plays from the cue, and its release keeps playing",
         {{2, 1.0}}, 0.0, false,
         {{dj::ACTION_hot_cue, 2, true, {}, 0.2}, {dj::ACTION_hot_cue, 2, false, {}, 0.2}},
         true, 1.4, {}, false, std::nullopt},
    };
    // Every scenario shares deck 1 and its track; run's final reset is what keeps them
    // independent.
    for (const Scenario& s : scenarios)
        run(s);

    // The last pad of the two-pad scenario, released: back at cue 3, paused.
    run({"releasing the last held pad returns to its cue and pauses",
         {{2, 1.0}, {3, 2.0}}, 0.0, false,
         {{dj::ACTION_hot_cue, 2, true, velocity(100), 0.2}, {dj::ACTION_hot_cue, 3, true, velocity(90), 0.2},
          {dj::ACTION_hot_cue, 2, false, {}, 0.2}, {dj::ACTION_hot_cue, 3, false}},
         false, 2.0, {}, false, std::nullopt});
}

TEST_F(TransportCommandsTest, SkipBeatPastTheEndStopsWhileSeekSitsAtTheEnd)
{
    // Without a grid the beat interval is that of the default tempo.
    const double beat = onDeck<double>(1, [](dj::audio::BassStream& d) { return d.GetBeatInterval(); });
    // Guards the placement below, which divides the beat interval.
    ASSERT_GT(beat, 0.0);
    // Half a beat before the end, so a one-beat skip forward lands past the end. For example, with
    // a 0.5 s beat this is 3.75 s.
    placeAt(1, kTransportSeconds - beat / 2);
    command(dj::ACTION_play, 1);
    command(dj::ACTION_skip_beat, 1, pressedValue(1));
    EXPECT_FALSE(playing(1));

    // A set-kind seek with this value is expected to stop exactly at the track's end.
    dj::control_value toEnd = pressedValue(32766);
    toEnd.kind = dj::VALUE_set;
    placeAt(1, 1.0);
    command(dj::ACTION_seek, 1, toEnd);
    // The end is compared with the deck's own reported length, not with kTransportSeconds.
    const double length = onDeck<double>(1, [](dj::audio::BassStream& d) { return d.getOriginalLength(); });
    EXPECT_NEAR(position(1), length, 2 * kTransportFrame);

    // Backwards past the start: 0.
    dj::control_value back = pressedValue(1);
    // The decrement kind turns skip_beat backwards; from half a beat in, one beat back would be
    // negative and is expected to clamp to 0.
    back.kind = dj::VALUE_decrement;
    placeAt(1, beat / 2);
    command(dj::ACTION_skip_beat, 1, back);
    EXPECT_NEAR(position(1), 0.0, 2 * kTransportFrame);
}

TEST_F(TransportCommandsTest, JogMovesScaleByTenWithScratchModeOffAndTheModeSwitchEndsScratches)
{
    // The scratch distance of two jog moves of `amount` (the first only grabs the track).
    auto scratchDistance = [&](double amount) {
        // Each measurement starts from 2.0 s, so the jog target minus 2.0 is the distance moved.
        // The final unpressed move releases the grab.
        placeAt(1, 2.0);
        command(dj::ACTION_scratch, 1, pressedValue(amount));
        command(dj::ACTION_scratch, 1, pressedValue(amount));
        const double moved = onDeck<double>(1, [](dj::audio::BassStream& d) {
            return d.scratcher().getScratcher()->jogTargetSeconds();
        }) - 2.0;
        command(dj::ACTION_scratch, 1, pressedValue(0, false));
        return moved;
    };
    const double byFifty = scratchDistance(50);
    // A positive distance is needed for the tenfold comparison below to mean anything.
    ASSERT_GT(byFifty, 0.0);

    log.take();
    // The scratch_mode emission must come back on channel 7 with false, meaning this toggle
    // switched the mode off.
    command(dj::ACTION_scratch_mode, 7);
    const auto modes = log.take("property", dj::AUDIO_scratch_mode);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0].channel, 7);
    EXPECT_FALSE(modes[0].value.toBool());

    // With the mode off, a move of 5 must travel as far as a move of 50 did with the mode on.
    EXPECT_NEAR(scratchDistance(5), byFifty, 2 * kTransportFrame) << "a move of 5 scratches by 50";

    // On a playing deck a move bends the tempo (a pitch_bend of the entry);
    // a move of 0 does nothing; the wheel touched scratches as usual.
    std::vector<dj::UIActionEnum> entered;
    // The probe is installed in the engine thread and records every action that enters the command
    // entry, including re-entered ones.
    inEngine([&] {
        engine->setCommandProbe([&](dj::audio::CommandFamily, dj::UIActionEnum a, int, dj::audio::BassStream*,
                                    const dj::control_value&) { entered.push_back(a); });
    });
    command(dj::ACTION_play, 1);
    command(dj::ACTION_scratch, 2, pressedValue(0));
    // On the playing deck, this move of 5 enters again as a pitch_bend right after its scratch;
    // the zero moves add no second entry.
    command(dj::ACTION_scratch, 1, pressedValue(5));
    command(dj::ACTION_scratch, 1, pressedValue(0));
    dj::control_value touched = pressedValue(5);
    // Setting extra to true marks the wheel as touched.
    touched.extra = true;
    command(dj::ACTION_scratch_touchwheel, 1, touched);
    EXPECT_TRUE(onDeck<bool>(1, [](dj::audio::BassStream& d) { return d.isJogScratching(); }));
    command(dj::ACTION_scratch_touchwheel, 1, pressedValue(0, false));
    // Cleared before `entered` goes out of scope, because the probe holds a reference to it.
    inEngine([&] { engine->setCommandProbe({}); });
    EXPECT_EQ(entered, (std::vector<dj::UIActionEnum>{dj::ACTION_play, dj::ACTION_scratch, dj::ACTION_scratch,
                                                      dj::ACTION_pitch_bend, dj::ACTION_scratch,
                                                      dj::ACTION_scratch_touchwheel, dj::ACTION_scratch_touchwheel}));
    command(dj::ACTION_pause, 1);

    // Switching the mode off stops a scratch in progress.
    command(dj::ACTION_scratch_mode, 1);  // on again
    // With the mode back on, a move on the stopped deck starts a jog scratch.
    command(dj::ACTION_scratch, 1, pressedValue(10));
    EXPECT_TRUE(onDeck<bool>(1, [](dj::audio::BassStream& d) { return d.isJogScratching(); }));
    command(dj::ACTION_scratch_mode, 1);
    EXPECT_FALSE(onDeck<bool>(1, [](dj::audio::BassStream& d) { return d.isJogScratching(); }));
}

TEST_F(TransportCommandsTest, ChannelsWithoutADeckDoNothing)
{
    placeAt(1, 1.0);
    log.take();
    // None of these channels maps to a deck, so each command must leave deck 1 and the log
    // untouched.
    for (int channel : {3, 1001, 10000}) {
        command(dj::ACTION_reverse, channel);
        command(dj::ACTION_scratch, channel, pressedValue(500));
        command(dj::ACTION_scratch_touchwheel, channel, pressedValue(500));
    }
    EXPECT_FALSE(onDeck<bool>(1, [](dj::audio::BassStream& d) { return d.isPlayingReverse(); }));
    EXPECT_FALSE(onDeck<bool>(1, [](dj::audio::BassStream& d) { return d.isJogScratching(); }));
    EXPECT_NEAR(position(1), 1.0, 2 * kTransportFrame);
    // Only the waveform scan of the loaded track may still report.
    for (const Emission& e : log.take()) {
        // Any emission with a code above AUDIO_peak_scan_finished fails the test.
        if (e.code > dj::AUDIO_peak_scan_finished)
            ADD_FAILURE() << e.signal << " " << e.code << " on " << e.channel;
    }

    // Reverse toggles: the first command turns it on, the second turns it off.
    command(dj::ACTION_reverse, 1);
    EXPECT_TRUE(onDeck<bool>(1, [](dj::audio::BassStream& d) { return d.isPlayingReverse(); }));
    command(dj::ACTION_reverse, 1);
    EXPECT_FALSE(onDeck<bool>(1, [](dj::audio::BassStream& d) { return d.isPlayingReverse(); }));
}

} // namespace
} // namespace orvane::test::engine
