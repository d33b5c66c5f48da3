// The tempo, pitch, key and beat-grid commands through the engine's command
// entry on two real decks holding generated MP3s with library grids: beat
// sync, the pitch magnet on a scripted clock, the pitch range, key shift,
// BPM edits, re-analysis, grid moves, the grid from the play position and
// tap tempo, also sent from an offscreen main window.
#include "engine_commands_fixture.h"

#include "app/base/settings_manager.h"
#include "audio/engine/types/analyze_data.h"
#include "ui/elements/gui_view.h"

#include <QtTest/QTest>

#include <optional>

namespace orvane::test::engine {
namespace {

using dj::UIActionEnum;
using dj::audio::BassStream;

constexpr double kTempoSeconds = 4.0;
constexpr double kFrame = 1.0 / kOutputRate;

// Starts from pressedValue(number, pressed) and overrides only the kind, so kindValue(VALUE_set,
// 12.0) is a pressed set command carrying 12.
dj::control_value kindValue(int kind, double number = 0.0, bool pressed = true)
{
    dj::control_value v = pressedValue(number, pressed);
    v.kind = kind;
    return v;
}

class TempoCommandsTest : public EngineCommandsTest {
protected:
    // Both library entries are written before the loads, so each deck loads with its stored BPM
    // and grid instead of asking for an analysis.
    void SetUp() override
    {
        EngineCommandsTest::SetUp();
        files = {toneMp3("tempo-a.mp3", {{kTempoSeconds, 441.0}}), toneMp3("tempo-b.mp3", {{kTempoSeconds, 331.0}})};
        analysedTrack(files[0], 120.0);
        analysedTrack(files[1], 126.0);
        load(1, files[0]);
        load(2, files[1]);
        // Deck 1's magnet reads the fixture's `now` rather than a real clock, so movePitch can
        // script the time of each slider move.
        inEngine([this] { engine->setMagnetClock([this] { return now; }); });
        // Emissions and analysis requests from the set-up loads are dropped, so each test sees
        // only what its own commands cause.
        log.take();
        analyzed.clear();
    }
    // The file in the library's table, analysed, with a grid from 0 at `bpm`.
    void analysedTrack(const QString& file, double bpm)
    {
        auto track = libraryTrack(file, {{dj::dbase::COLUMN_bpm, QString::number(bpm)},
                                         {dj::dbase::COLUMN_length, QString::number(kTempoSeconds)}});
        QVector<double> beats;
        // Beats are spaced 60 / bpm apart from 0 up to kTempoSeconds: at 120 BPM they fall at 0,
        // 0.5, … 3.5 (eight beats), and at 126 BPM about 0.476 s apart.
        for (double t = 0.0; t < kTempoSeconds; t += 60.0 / bpm)
            beats.append(t);
        track->setBeatGrid(beats, 4, 0.0);
        track->setAnalyzed(true);
    }
    // Deck `id` at `bpm` (its grid rebuilt from its first beat) and pitch 0.
    void setTempo(int id, double bpm)
    {
        inEngine([&] {
            deck(id)->setEditBPM(bpm);
            // With the pitch at 0, getBPM reports the edited tempo unscaled, which the sync cases
            // use as each deck's starting BPM.
            deck(id)->setPitch(0.0f, true);
        });
    }
    // The pitch as getPitch reports it; the sync test checks it against the tempo ratio, (bpmAfter
    // / own - 1) * 100.
    double pitchOf(int id)
    {
        return onDeck<double>(id, [](BassStream& d) { return double(d.getPitch()); });
    }
    // The pitch as the deck was last given it.
    double sliderOf(int id)
    {
        return onDeck<double>(id, [](BassStream& d) { return d.pitch.value; });
    }
    double bpmOf(int id)
    {
        return onDeck<double>(id, [](BassStream& d) { return d.getBPM(); });
    }
    double originalBpmOf(int id)
    {
        return onDeck<double>(id, [](BassStream& d) { return d.getOriginalBPM(); });
    }
    int pitchRange()
    {
        // The -1 is returned only if the engine-side lambda never wrote the range.
        int range = -1;
        inEngine([&] { range = engine->getPitchRange(); });
        return range;
    }
    void setPitchRange(int index)
    {
        inEngine([&] { engine->setPitchRange(index); });
    }
    // A pitch slider move to `percent` (set on the UI scale of the deck's range).
    void movePitch(double seconds, double percent)
    {
        // The scripted time is set before the command, so the magnet judges the move at this clock
        // value.
        now = seconds;
        const double max = onDeck<double>(1, [](BassStream& d) { return d.pitch.max; });
        // The percent is mapped from [-max, max] onto 0 … 32766 and rounded: with max 8, a 5 %
        // move gives 13/16 of 32766 = 26622.375, which is sent as 26622.
        command(dj::ACTION_pitch, 1, kindValue(dj::VALUE_set, std::round((percent + max) / (2.0 * max) * 32766.0)));
    }
    QVector<double> gridTimes(int id)
    {
        // The times come from the deck's current bpmResults, so they reflect any grid change the
        // engine has applied to the loaded track.
        return onDeck<QVector<double>>(id, [](BassStream& d) {
            QVector<double> times;
            for (const dj::BeatInfo& beat : d.trackInfo.bpmResults.beats)
                times.append(beat.time);
            return times;
        });
    }

    std::array<QString, 2> files;
    // Starts at 50 s, the time of the magnet script's first step.
    double now = 50.0;
};

TEST_F(TempoCommandsTest, SyncMatchesTheBrothersTempoAndWidensThePitchRange)
{
    const struct {
        const char* name;
        double own;
        double other;
        int range;
        bool pressed;
        double bpmAfter;
        int rangeAfter;
    } cases[] = {
        {"a brother at 29 BPM is too slow", 120.0, 29.0, 1, true, 120.0, 1},
        {"the release does nothing", 120.0, 63.0, 1, false, 120.0, 1},
        {"63 BPM: the octave nearest 120", 120.0, 63.0, 1, true, 126.0, 1},
        {"9 % with range 8 selects range 10", 120.0, 130.8, 1, true, 130.8, 2},
        {"a pitch within the range keeps it", 120.0, 114.0, 3, true, 114.0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The range and both tempos are reset for every case, so no case depends on what the
        // previous one left behind.
        setPitchRange(c.range);
        setTempo(1, c.own);
        setTempo(2, c.other);
        command(dj::ACTION_sync, 1, pressedValue(0.0, c.pressed));
        EXPECT_NEAR(bpmOf(1), c.bpmAfter, 1e-3);
        // Example: own 120 with a brother at 63 is matched to 126, the octave of 63 nearest 120,
        // so the pitch must be (126 / 120 - 1) * 100 = 5 %.
        EXPECT_NEAR(pitchOf(1), (c.bpmAfter / c.own - 1.0) * 100.0, 1e-3);
        // At 130.8 the needed pitch is 9 %, beyond the 8 % of range 1, so sync moves the range up
        // to 2; within range 3, the 114 BPM case keeps its range.
        EXPECT_EQ(pitchRange(), c.rangeAfter);
        EXPECT_NEAR(bpmOf(2), c.other, 1e-3) << "the brother stays";
    }
}

TEST_F(TempoCommandsTest, SyncWithBothDecksPlayingAlignsTheBeats)
{
    setPitchRange(1);
    setTempo(2, 126.0);
    placeAt(1, 1.1);
    placeAt(2, 0.3);
    command(dj::ACTION_play, 1);
    command(dj::ACTION_play, 2);
    // Deck 2 is marked synced beforehand, so the checks below show that syncing deck 1 takes the
    // flag from the brother.
    inEngine([&] { deck(2)->synced = true; });
    command(dj::ACTION_sync, 1, pressedValue());
    EXPECT_NEAR(bpmOf(1), 126.0, 1e-3);
    double distance = 1.0;
    bool synced1 = false, synced2 = true;
    inEngine([&] {
        distance = engine->getDistanceBetweenBeats(deck(1), deck(2));
        synced1 = deck(1)->synced;
        synced2 = deck(2)->synced;
    });
    // After the sync, the beats of the two playing decks lie at most one output frame apart.
    EXPECT_LE(std::fabs(distance), kFrame + 1e-9);
    EXPECT_TRUE(synced1);
    EXPECT_FALSE(synced2);
    // Deck 1 was placed at 1.1 s; a move of more than 10 ms shows the sync shifted its position
    // onto deck 2's beats rather than only its tempo.
    EXPECT_GT(std::fabs(position(1) - 1.1), 0.01) << "the deck moved onto the brother's beats";
}

TEST_F(TempoCommandsTest, ThePitchMagnetCatchesTheBrothersTempoForAWhile)
{
    setPitchRange(1);  // 8 %: a window of 0.16 BPM, released 0.36 % away
    setTempo(2, 126.0);
    // Reads the magnetArmed flag of deck `id`; the script checks it on deck 2 after every move of
    // deck 1.
    const auto armed = [this](int id) { return onDeck<bool>(id, [](BassStream& d) { return d.magnetArmed; }); };
    const struct {
        double seconds;
        double slider;
        double pitch;
        bool brotherArmed;
    } script[] = {
        {50.0, 5.1, 5.0, false},                             // into the window: exactly 126 BPM
        {50.2, 4.95, 5.0, false},                            // still in the window within 0.4 s
        {50.38, 5.12, 5.0, false}, {50.5, 5.1, 5.1, false},  // after 0.4 s the slider acts plainly
        {50.6, 5.5, 5.5, true},                              // 0.5 % away: both decks re-armed
        {50.7, 5.05, 5.0, false},                            // caught again
    };
    for (const auto& step : script) {
        SCOPED_TRACE(step.seconds);
        movePitch(step.seconds, step.slider);
        if (step.pitch == 5.0) {
            // A catch must set exactly 5.0, the pitch that turns 120 BPM into 126, so this
            // comparison is exact rather than near.
            EXPECT_EQ(sliderOf(1), 5.0) << "the matching pitch exactly";
        } else {
            EXPECT_NEAR(sliderOf(1), step.pitch, 1e-3);
        }
        EXPECT_EQ(armed(2), step.brotherArmed);
    }
    // The last step was caught, so deck 1 ends at 120 * 1.05 = 126 BPM.
    EXPECT_NEAR(bpmOf(1), 126.0, 1e-3);

    // Two decks without a tempo: nothing to match, the slider acts plainly.
    inEngine([&] {
        // With both tempos zeroed, no matching pitch can be computed, which the plain slider
        // values below rely on.
        for (int id : {1, 2})
            deck(id)->trackInfo.bpmResults.bpm = 0.0;
    });
    for (double slider : {0.0, 0.05, -0.02}) {
        movePitch(60.0, slider);
        EXPECT_NEAR(sliderOf(1), slider, 1e-3);
    }
}

TEST_F(TempoCommandsTest, PitchResetTogglesAndPitchBendBendsOrScratches)
{
    // The first reset command starts a reset and the second cancels it.
    const auto resetting = [this] { return onDeck<bool>(1, [](BassStream& d) { return d.isPitchReseting(); }); };
    command(dj::ACTION_pitch_reset, 1);
    EXPECT_TRUE(resetting());
    command(dj::ACTION_pitch_reset, 1);
    EXPECT_FALSE(resetting());

    // Held on a playing deck: a bend by the value's percent until release.
    command(dj::ACTION_play, 1);
    // The play command's emissions are dropped, so only the bend reports are counted below.
    log.take();
    // A held decrement of 5 bends by -5 %, which is reported as -0.05; releasing it reports 0.
    dj::control_value held = kindValue(dj::VALUE_decrement, 5.0);
    held.temporary = true;
    command(dj::ACTION_pitch_bend, 1, held);
    held.pressed = false;
    command(dj::ACTION_pitch_bend, 1, held);
    std::vector<double> bends;
    for (const Emission& e : log.take("property", dj::AUDIO_pitch_bend))
        bends.push_back(e.value.toDouble());
    // Exactly two bend reports: one when the button is pressed and one when it is released.
    ASSERT_EQ(bends.size(), 2u);
    EXPECT_NEAR(bends[0], -0.05, 1e-6);
    EXPECT_EQ(bends[1], 0.0);

    // A jog move on a stopped deck scratches it.
    command(dj::ACTION_pause, 1);
    // On a paused deck, an increment makes the same command scratch instead of bending; an
    // unpressed value with 0 ends the scratch.
    command(dj::ACTION_pitch_bend, 1, kindValue(dj::VALUE_increment, 100.0));
    EXPECT_TRUE(onDeck<bool>(1, [](BassStream& d) { return d.isJogScratching(); }));
    command(dj::ACTION_pitch_bend, 1, kindValue(dj::VALUE_increment, 0.0, false));
    EXPECT_FALSE(onDeck<bool>(1, [](BassStream& d) { return d.isJogScratching(); }));
}

TEST_F(TempoCommandsTest, ThePitchRangeStepsThroughTheTable)
{
    const struct {
        const char* name;
        int stored;
        dj::control_value value;
        int after;
    } cases[] = {
        {"increment from 9 wraps to 0", 9, kindValue(dj::VALUE_increment), 0},
        {"increment", 3, kindValue(dj::VALUE_increment), 4},
        {"decrement from 0 wraps to 9", 0, kindValue(dj::VALUE_decrement), 9},
        {"decrement", 5, kindValue(dj::VALUE_decrement), 4},
        {"set 12 gives 9", 4, kindValue(dj::VALUE_set, 12.0), 9},
        {"set -3 gives 0", 4, kindValue(dj::VALUE_set, -3.0), 0},
        {"set 2.7 truncates", 4, kindValue(dj::VALUE_set, 2.7), 2},
        {"set not a number gives 0", 4, kindValue(dj::VALUE_set, std::nan("")), 0},
        {"any other kind gives 0", 6, kindValue(dj::VALUE_auto), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setPitchRange(c.stored);
        // Sent on channel 0. Check the wrap cases: they show that the table's indices run 0 to 9.
        command(dj::ACTION_pitch_range, 0, c.value);
        EXPECT_EQ(pitchRange(), c.after);
        // Deck 2's pitch maximum must equal the table entry, so a new range reaches the decks and
        // not only the stored index.
        EXPECT_EQ(onDeck<double>(2, [](BassStream& d) { return d.pitch.max; }), dj::pitch_range[std::size_t(c.after)]);
    }
}

TEST_F(TempoCommandsTest, KeyCommandsFollowTheBrotherAndTheHeldButton)
{
    inEngine([&] {
        // Deck 2 gets key shift switched on and key 3, so the auto key command on deck 1 has a
        // brother key to copy.
        deck(2)->toggleKey(1);
        deck(2)->setKey(3.0f);
    });
    command(dj::ACTION_key, 1, kindValue(dj::VALUE_auto));
    EXPECT_EQ(onDeck<double>(1, [](BassStream& d) { return d.keyProperty().value; }), 3.0);

    const auto keyShift = [this] { return onDeck<bool>(1, [](BassStream& d) { return d.isKeyShiftOn(); }); };
    dj::control_value held = pressedValue();
    held.temporary = true;
    // A temporary (held) value switches key shift on while pressed and off on release; a plain
    // press toggles it and leaves it switched.
    command(dj::ACTION_toggle_key, 1, held);
    EXPECT_TRUE(keyShift()) << "on while pressed";
    held.pressed = false;
    command(dj::ACTION_toggle_key, 1, held);
    EXPECT_FALSE(keyShift()) << "off on release";
    command(dj::ACTION_toggle_key, 1, pressedValue());
    EXPECT_TRUE(keyShift()) << "a plain press switches";
    // The toggles change only the switch: the key copied from the brother is still 3.
    EXPECT_EQ(onDeck<float>(1, [](BassStream& d) { return d.getKey(); }), 3.0f);

    // The keylock check compares against the starting state, so it passes whichever way that state
    // starts.
    const bool keylock = onDeck<bool>(1, [](BassStream& d) { return d.getKeylock(); });
    command(dj::ACTION_toggle_keylock, 1);
    EXPECT_NE(onDeck<bool>(1, [](BassStream& d) { return d.getKeylock(); }), keylock);
}

TEST_F(TempoCommandsTest, BpmEditsWithinFortyToThreeHundredOnADecksChannel)
{
    // A BPM edit arrives as a string-kind value with the number in `extra` as a float; the "fast"
    // case carries no such number and is refused.
    const auto edited = [](double bpm) {
        dj::control_value v;
        v.kind = dj::VALUE_string;
        v.extra = QVariant(float(bpm));
        return v;
    };
    const struct {
        const char* name;
        UIActionEnum action;
        int channel;
        dj::control_value value;
        double start;
        double after;
    } cases[] = {
        {"edit 39.9 is too slow", dj::ACTION_edit_bpm, 1, edited(39.9), 120.0, 120.0},
        {"edit 300.1 is too fast", dj::ACTION_edit_bpm, 1, edited(300.1), 120.0, 120.0},
        {"edit 128", dj::ACTION_edit_bpm, 2, edited(128.0), 120.0, 128.0},
        {"edit without a number", dj::ACTION_edit_bpm, 1, textValue(QStringLiteral("fast")), 120.0, 120.0},
        {"edit on channel 0", dj::ACTION_edit_bpm, 0, edited(128.0), 120.0, 120.0},
        {"edit on the active deck", dj::ACTION_edit_bpm, -1, edited(128.0), 120.0, 120.0},
        {"double", dj::ACTION_double_bpm, 1, kindValue(dj::VALUE_set), 120.0, 240.0},
        {"double only with set", dj::ACTION_double_bpm, 1, kindValue(dj::VALUE_increment), 120.0, 120.0},
        {"double past 300", dj::ACTION_double_bpm, 1, kindValue(dj::VALUE_set), 150.5, 150.5},
        {"divide", dj::ACTION_divide_bpm, 1, kindValue(dj::VALUE_set), 120.0, 60.0},
        {"divide below 40", dj::ACTION_divide_bpm, 1, kindValue(dj::VALUE_set), 79.0, 79.0},
        {"modify up", dj::ACTION_modify_bpm, 1, kindValue(dj::VALUE_increment), 120.0, 121.0},
        {"modify down at 40.5", dj::ACTION_modify_bpm, 1, kindValue(dj::VALUE_decrement), 40.5, 40.5},
        {"modify on channel 0", dj::ACTION_modify_bpm, 0, kindValue(dj::VALUE_increment), 120.0, 120.0},
        {"modify on the active deck", dj::ACTION_modify_bpm, -1, kindValue(dj::VALUE_increment), 120.0, 120.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case except the one on channel 2 is checked on deck 1, including those sent on
        // channel 0 and -1, which must change neither deck.
        const int id = c.channel == 2 ? 2 : 1;
        setTempo(1, c.start);
        setTempo(2, c.start);
        log.take();
        command(c.action, c.channel, c.value);
        EXPECT_NEAR(originalBpmOf(id), c.after, 1e-4);
        // The deck not addressed must keep its starting tempo: 3 - id picks deck 2 for deck 1 and
        // deck 1 for deck 2.
        EXPECT_NEAR(originalBpmOf(3 - id), c.start, 1e-4) << "the other deck";
        const bool changed = c.after != c.start;
        // A media-info report is sent once when the tempo changes and never for a refused edit:
        // doubling 150.5 to 301, halving 79 to 39.5 and stepping 40.5 down to 39.5 all leave 40 …
        // 300.
        EXPECT_EQ(log.take("property", dj::AUDIO_media_info).size(), changed ? 1u : 0u);
    }
}

TEST_F(TempoCommandsTest, ResetBpmQueuesAnAnalysisOfTheDecksFile)
{
    // A non-zero grid offset is planted so that the 0.0 read back below shows the reset cleared
    // it.
    inEngine([&] { deck(2)->trackInfo.bpmResults.gridOffset = 0.75; });
    command(dj::ACTION_resetBPM, 2, textValue(QString()));
    ASSERT_EQ(analyzed.size(), 1u);
    EXPECT_EQ(analyzed[0].path, files[1]);
    EXPECT_EQ(analyzed[0].channel, 2);
    // The queued analysis is a background request for deck 2's own file on channel 2, unlike the
    // urgent request a new file gets on load.
    EXPECT_EQ(analyzed[0].priority, dj::ANALYZE_background);
    EXPECT_EQ(onDeck<double>(2, [](BassStream& d) { return d.trackInfo.bpmResults.gridOffset; }), 0.0);
}

TEST_F(TempoCommandsTest, MoveGridShiftsTheBeatsByMilliseconds)
{
    const QVector<double> before = gridTimes(1);
    ASSERT_FALSE(before.isEmpty());
    // An increment of 10 moves every beat 10 ms later: the first beat gains 0.01 s, the 0.5 s
    // spacing of 120 BPM is kept, and the grid offset becomes 0.01.
    command(dj::ACTION_moveGrid, 1, kindValue(dj::VALUE_increment, 10.0));
    QVector<double> after = gridTimes(1);
    ASSERT_FALSE(after.isEmpty());
    EXPECT_NEAR(after.front(), before.front() + 0.01, 1e-12);
    EXPECT_NEAR(after[1] - after[0], 0.5, 1e-12);
    EXPECT_NEAR(onDeck<double>(1, [](BassStream& d) { return d.trackInfo.bpmResults.gridOffset; }), 0.01, 1e-12);
    command(dj::ACTION_moveGrid, 1, kindValue(dj::VALUE_decrement, 4.0));
    // A decrement of 4 then takes 4 ms back, leaving the first beat 0.006 s after where it
    // started.
    EXPECT_NEAR(gridTimes(1).front(), before.front() + 0.006, 1e-12);
    command(dj::ACTION_moveGrid, 1, kindValue(dj::VALUE_set, 10.0));
    EXPECT_NEAR(gridTimes(1).front(), before.front() + 0.006, 1e-12) << "other kinds move nothing";
}

TEST_F(TempoCommandsTest, TheGridFromThePlayPositionGoesToTheLibraryOnly)
{
    const QVector<double> held = gridTimes(1);
    // Takes the AUDIO_bpm_results reports, expects exactly one on channel 1, and returns empty
    // results when none came, so the checks after it fail without indexing an empty vector.
    const auto proposed = [this] {
        std::vector<Emission> sent = log.take("property", dj::AUDIO_bpm_results);
        EXPECT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent.empty() ? 0 : sent.front().channel, 1);
        return sent.empty() ? dj::AUDIOBPMResults() : sent.front().value.value<dj::AUDIOBPMResults>();
    };
    placeAt(1, 1.2);
    command(dj::ACTION_reset_first_beat_notPlaying, 1);
    dj::AUDIOBPMResults grid = proposed();
    const double length = onDeck<double>(1, [](BassStream& d) { return d.getOriginalLength(); });
    // Beats run every 0.5 s from the play position to the track's end: if the length were exactly
    // 4.0 s, ceil((4.0 - 1.2) / 0.5) = ceil(5.6) = 6 beats.
    ASSERT_EQ(grid.beats.size(), qsizetype(std::ceil((length - 1.2) / 0.5)));
    EXPECT_NEAR(grid.beats.front().time, 1.2, kFrame);
    EXPECT_NEAR(grid.beats[1].time, 1.7, kFrame);
    EXPECT_EQ(grid.beats.front().tempo, 120.0f);
    EXPECT_EQ(grid.bpm, 120.0);
    // The proposed grid is only reported; the deck keeps its old beats.
    EXPECT_EQ(gridTimes(1), held) << "the deck's grid waits for the library";

    // Pitched, the first beat is still the play position on the track.
    inEngine([&] { deck(1)->setPitch(5.0f, true); });
    command(dj::ACTION_reset_first_beat_notPlaying, 1);
    EXPECT_NEAR(proposed().beats.front().time, 1.2, kFrame);

    // At the very end of the track no beat fits, so the proposal is empty and the deck's grid is
    // again untouched.
    placeAt(1, length);
    command(dj::ACTION_reset_first_beat_notPlaying, 1);
    EXPECT_TRUE(proposed().beats.isEmpty()) << "at the end of the track";
    EXPECT_EQ(gridTimes(1), held);
}

TEST_F(TempoCommandsTest, TapsOnAnyChannelReachBothListeningDecks)
{
    std::array<double, 2> clocks{10.0, 20.0};
    inEngine([&] {
        for (int id : {1, 2}) {
            // Each deck's tap clock adds 0.5 s to its own counter on every read, from 10 and 20 s,
            // so evenly spaced taps give 60 / 0.5 = 120 BPM on both decks.
            deck(id)->setTapClock([&clocks, id] { return clocks[std::size_t(id - 1)] += 0.5; });
        }
    });
    command(dj::ACTION_BPM_tap_listen_toggle, 1);
    command(dj::ACTION_BPM_tap_listen_toggle, 2);
    // Taps sent on channels 0, -1 and 2 all reach both decks, because both are listening.
    for (int channel : {0, -1, 2})
        command(dj::ACTION_BPM_tap, channel);
    for (int id : {1, 2}) {
        EXPECT_TRUE(onDeck<bool>(id, [](BassStream& d) { return d.isBpmTapListening(); }));
        EXPECT_DOUBLE_EQ(onDeck<double>(id, [](BassStream& d) { return d.tappedBPM(); }), 120.0) << id;
    }
    std::vector<Emission> taps = log.take("property", dj::AUDIO_bpm_tap);
    // The taps above produce exactly four tap reports in total.
    ASSERT_EQ(taps.size(), 4u);
}

// The main window's view of the engine: what it sends and what comes back.
class RecordingView : public dj::view::GUIView {
public:
    void received_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value) override
    {
        // Only the tap-listen and tap reports are kept, so other engine reports cannot change the
        // counts in the window test.
        if (property == dj::AUDIO_bpm_tap_listen || property == dj::AUDIO_bpm_tap)
            received.push_back({"property", property, channel, value});
    }
    std::vector<Emission> received;
};

TEST_F(TempoCommandsTest, TapTempoFromTheWindow)
{
    double clock = 10.0;
    // Deck 1's tap clock advances 0.5 s per read, which makes the last tap report 120 BPM.
    inEngine([&] { deck(1)->setTapClock([&clock] { return clock += 0.5; }); });
    RecordingView view;
    QObject::connect(&view, &dj::view::GUIView::send_ui_action, engine.get(),
                     &dj::audio::BassControl::received_ui_action);
    QObject::connect(engine.get(), &dj::audio::BassControl::send_audio_property_changed, &view,
                     &dj::view::GUIView::received_audio_property_changed);
    // Listening is switched on before the taps are sent, and its report is the first one expected
    // back.
    emit view.send_ui_action(dj::ACTION_BPM_tap_listen_toggle, 1, dj::control_value());
    for (int k = 0; k < 3; ++k)
        emit view.send_ui_action(dj::ACTION_BPM_tap, 1, pressedValue());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.received.size() >= 3; }, 120000));
    // After the third report arrives, a short extra wait lets any further report show up, so the
    // exact count below also rules out extras.
    QTest::qWait(20);
    ASSERT_EQ(view.received.size(), 3u);
    EXPECT_EQ(view.received[0].code, dj::AUDIO_bpm_tap_listen);
    EXPECT_TRUE(view.received[0].value.toBool());
    EXPECT_EQ(view.received[1].code, dj::AUDIO_bpm_tap);
    // The first tap report carries 0 and the second 120; all three reports come back on channel 1.
    EXPECT_EQ(view.received[1].value.toDouble(), 0.0);
    EXPECT_EQ(view.received[2].code, dj::AUDIO_bpm_tap);
    EXPECT_DOUBLE_EQ(view.received[2].value.toDouble(), 120.0);
    for (const Emission& e : view.received)
        EXPECT_EQ(e.channel, 1);
}

}  // namespace
}  // namespace orvane::test::engine
