// The loop commands on two real decks holding a generated MP3 with a 120 BPM
// grid (a beat every 0.5 s from 0), sent through the engine's command entry:
// each scenario is a command sequence, the loop it leaves and the loop
// reports of its last command.
#include "engine_commands_fixture.h"

#include "audio/deck/deck_stream.h"
#include "audio/engine/types/audio_loop.h"
#include "audio/engine/types/audio_prop.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace orvane::test::engine {
namespace {

using dj::UIActionEnum;

// Length of the generated track in seconds. In the easy-mode scenario that starts at 10.0, a
// 2-beat loop runs 10.0..11.0 and one increment to 3 beats gives 10.0..11.5. A second increment
// would need 10.0..12.0, which is past 11.8, so the loop stays at 1.5 s and that step reports
// nothing.
constexpr double kLoopTrackSeconds = 11.8;
constexpr double kBeat = 0.5;            // seconds at 120 BPM
// Applied to loop start and loop seconds. Beat counts and the remembered length are compared at
// 1e-6.
constexpr double kLoopTolerance = 1e-3;  // seconds: a frame of the 44.1 kHz track is 23 us

// One command of a scenario. kind becomes the control_value's kind (set, increment or decrement),
// and number becomes its value.
struct LoopStep {
    UIActionEnum action;
    int kind = dj::VALUE_set;
    double number = 0.0;
    // Lets a step such as loop_out or loop_in act at a new position without a step of its own.
    std::optional<double> placeAt = {};  // seconds, before the command
};

// The members from rememberedBefore on have defaults. A table entry that sets one must also give
// every member before it, in order, as "loop_half without a loop" does with 0.0, 4.0, true, 1,
// 2.0.
struct LoopScenario {
    const char* name;
    double start;  // position before the first step
    std::vector<LoopStep> steps;
    bool looping;      // after the last step
    // -1 is also what GetLoopStart gives for a deck without a loop, as the check on the other deck
    // expects.
    double loopStart;  // seconds, -1 without one
    double loopSeconds;
    double loopBeats;                  // the deck's loop length in beats
    // Read from the deck's loopLengthBeats field, which can differ from the running loop's beats.
    // For example, loop_out at three beats gives a 3-beat loop but keeps 2 remembered.
    double remembered;                 // the remembered loop length
    std::vector<std::string> reports;  // of the last step, in order
    // Before the first step.
    double rememberedBefore = 0.0;
    // Written to loopSelection before the first step. 4.0 is the value a fresh engine starts with.
    double selectionBefore = 4.0;
    // false puts the deck in normal mode, where loop_length and loop_shift read the number
    // differently.
    bool easyLoop = true;
    int channel = 1;
    // Checked only when given; most scenarios leave the selector unchecked.
    std::optional<double> selectionAfter = {};
};

std::string decimal(double x)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", std::round(x * 1000.0) / 1000.0);
    return text;
}

// The loop reports, one short line each; other codes are left out.
std::optional<std::string> describe(const Emission& e, int channel)
{
    std::string line;
    switch (e.code) {
    case dj::AUDIO_loop: {
        const auto loop = e.value.value<dj::AUDIOLoop>();
        line = "loop " + decimal(loop.start) + " " + decimal(loop.length) + " " + decimal(loop.beats);
        break;
    }
    case dj::AUDIO_loop_beats: line = "beats " + decimal(e.value.toDouble()); break;
    case dj::AUDIO_loop_length:
    case dj::AUDIO_loop_shift: {
        const auto prop = e.value.value<dj::AudioProp>();
        // Only uiValue is printed. The comparison below marks a report whose other members are not
        // zero or false, so such a report fails the expected string.
        line = std::string(e.code == dj::AUDIO_loop_length ? "loop_length " : "loop_shift ") + decimal(prop.uiValue);
        if (!(prop == dj::AudioProp{prop.uiValue, 0.0, 0.0, false, false}))
            line += " (other members set)";
        break;
    }
    case dj::AUDIO_running_loop_mode: line = std::string("running ") + (e.value.toBool() ? "on" : "off"); break;
    case dj::AUDIO_easy_loop_mode: line = std::string("easy ") + (e.value.toBool() ? "on" : "off"); break;
    default: return std::nullopt;
    }
    // A report for the other channel gets a suffix, so an emission that leaks to the wrong deck
    // never matches an expected line.
    if (e.channel != channel)
        line += " on channel " + std::to_string(e.channel);
    return line;
}

class LoopCommandsTest : public EngineCommandsTest {
protected:
    // Both decks hold the same 11.8 s tone. The grid is overwritten in the engine thread after the
    // load, so the loops depend only on the fixed 120 BPM grid and not on any analysis result.
    void SetUp() override
    {
        EngineCommandsTest::SetUp();
        track = toneMp3("loops.mp3", {{kLoopTrackSeconds, 441.0}});
        for (int id : {1, 2}) {
            load(id, track);
            ASSERT_TRUE(onDeck<bool>(id, [](dj::audio::BassStream& d) { return d.isTrackLoaded(); }));
            inEngine([&] {
                dj::AUDIOBPMResults& grid = deck(id)->trackInfo.bpmResults;
                grid.bpm = 120.0;
                grid.beats = {dj::BeatInfo{0.0, 120.0f, 1.0f}};
            });
        }
    }
    // Clears what an earlier scenario left on the deck: playback, the loop, its length, the
    // remembered length, the selector and easy mode. Running-loop mode is not reset here; the
    // scenario loop handles that.
    void reset(int id, const LoopScenario& s)
    {
        inEngine([&] {
            dj::audio::BassStream* d = deck(id);
            d->pause();
            d->removeLoop();
            d->SetLoopLength(4.0);
            d->loopLengthBeats = s.rememberedBefore;
            d->loopSelection = s.selectionBefore;
            d->setEasyLoopMode(s.easyLoop);
        });
    }
    // Runs the steps, then compares the last step's reports and the deck's loop state with the
    // scenario.
    void run(const LoopScenario& s)
    {
        SCOPED_TRACE(s.name);
        // The deck not under test: 1 gives 2, and 2 gives 1.
        const int other = 3 - s.channel;
        // Both decks are reset, because every scenario asserts that the other deck ends without a
        // loop.
        reset(1, s);
        reset(2, s);
        placeAt(s.channel, s.start);
        std::vector<std::string> reports;
        for (const LoopStep& step : s.steps) {
            if (step.placeAt)
                placeAt(s.channel, *step.placeAt);
            // Drops everything emitted before this command, such as the reports of placeAt, so the
            // log holds only this command's emissions.
            log.take();
            dj::control_value v = pressedValue(step.number);
            v.kind = step.kind;
            command(step.action, s.channel, v);
            // Cleared on each step, so after the loop only the last step's reports remain.
            reports.clear();
            for (const Emission& e : log.take()) {
                // Only the property signal carries loop reports.
                if (e.signal != "property")
                    continue;
                if (auto line = describe(e, s.channel))
                    reports.push_back(*line);
            }
        }
        EXPECT_EQ(reports, s.reports);
        struct {
            bool looping, otherLooping;
            double start, seconds, beats, remembered, selection, otherStart;
        } after{};
        // Every value is read in one engine-thread call, so they all describe the same moment of
        // the deck.
        inEngine([&] {
            dj::audio::BassStream* d = deck(s.channel);
            after = {d->isLooping(),          deck(other)->isLooping(), d->GetLoopStart(), d->GetLoopLengthSeconds(),
                     d->GetLoopLengthBeats(), d->loopLengthBeats,       d->loopSelection,  deck(other)->GetLoopStart()};
        });
        EXPECT_EQ(after.looping, s.looping);
        EXPECT_NEAR(after.start, s.loopStart, kLoopTolerance);
        EXPECT_NEAR(after.seconds, s.loopSeconds, kLoopTolerance);
        EXPECT_NEAR(after.beats, s.loopBeats, 1e-6);
        EXPECT_NEAR(after.remembered, s.remembered, 1e-6);
        if (s.selectionAfter) {
            EXPECT_EQ(after.selection, *s.selectionAfter);
        }
        // No scenario may touch the deck it was not sent to.
        EXPECT_FALSE(after.otherLooping) << "the other deck";
        EXPECT_EQ(after.otherStart, -1.0) << "the other deck";
    }
    QString track;
};

// A loop command with a set number of beats, and optionally a position to move to first.
LoopStep loopSet(double beats, std::optional<double> at = {}) { return {dj::ACTION_loop, dj::VALUE_set, beats, at}; }

// A fresh deck reports 4 loop beats while remembering 0. So loop_toggle, which loops the
// remembered length, neither starts a loop nor sends a loop report.
TEST_F(LoopCommandsTest, AFreshEngineHasTheSelectorAtFourAndRemembersNoLength)
{
    for (int id : {1, 2}) {
        inEngine([&] {
            EXPECT_EQ(deck(id)->loopSelection, 4.0);
            EXPECT_EQ(deck(id)->loopLengthBeats, 0.0);
            EXPECT_EQ(deck(id)->GetLoopLengthBeats(), 4.0);
        });
        log.take();
        command(dj::ACTION_loop_toggle, id, pressedValue(0.0));
        for (const Emission& e : log.take())
            EXPECT_FALSE(describe(e, id).has_value()) << "loop_toggle without a remembered length: " << e.code;
        inEngine([&] { EXPECT_FALSE(deck(id)->isLooping()); });
    }
}

TEST_F(LoopCommandsTest, LoopScenarios)
{
    using namespace dj;
    // Short names for the increment and decrement kinds used in the table.
    const int inc = VALUE_increment;
    const int dec = VALUE_decrement;
    // clang-format off
    const std::vector<LoopScenario> scenarios = {
        {"loop 4 loops four beats from the beat at the position", 1.1, {loopSet(4)},
         true, 1.0, 2.0, 4, 4, {"loop 1 2 4", "beats 0"}},
        {"loop 4 on a running 4-beat loop leaves it and reports the remembered length", 1.0,
         {loopSet(4), loopSet(4)}, false, -1, 0, 4, 4, {"beats 4", "loop -1 0 4"}},
        {"loop 4.005 is the same length and leaves it too", 1.0, {loopSet(4), loopSet(4.005)},
         false, -1, 0, 4.005, 4.005, {"beats 4.005", "loop -1 0 4.005"}},
        {"loop 8 resizes the running loop from the same start", 1.0, {loopSet(4), loopSet(8, 2.0)},
         true, 1.0, 4.0, 8, 8, {"loop 1 4 8", "beats 0"}},
        {"loop 0 loops the current length and leaves with the remembered one", 1.0,
         {loopSet(0), loopSet(0)}, false, -1, 0, 4, 2, {"beats 2", "loop -1 0 4"}, 2.0},
        {"loop increment doubles the length and the running loop", 1.0,
         {loopSet(2), {ACTION_loop, inc}}, true, 1.0, 2.0, 4, 4, {"loop 1 2 4", "beats 0"}},
        {"loop with a set number of -2 on a running loop changes nothing", 1.0,
         {loopSet(4), loopSet(-2)}, true, 1.0, 2.0, 4, 4, {}},
        {"loop_out without a loop start does nothing", 1.0, {{ACTION_loop_out}},
         false, -1, 0, 4, 0, {}},
        {"loop_in and loop_out at two beats remember the defined length", 1.0,
         {{ACTION_loop_in}, {ACTION_loop_out, VALUE_set, 0, 2.0}}, true, 1.0, 1.0, 2, 2,
         {"loop 1 1 2", "beats 0"}},
        {"loop_out at three beats keeps the remembered length", 1.0,
         {{ACTION_loop_in}, {ACTION_loop_out, VALUE_set, 0, 2.5}}, true, 1.0, 1.5, 3, 2,
         {"loop 1 1.5 3", "beats 0"}, 2.0},
        {"loop_out on a running loop leaves it and remembers its defined length", 1.0,
         {{ACTION_loop_in}, {ACTION_loop_out, VALUE_set, 0, 2.0}, {ACTION_loop_out}}, false, -1, 0, 2, 2,
         {"beats 2", "loop -1 0 2"}},
        {"loop_in on a running loop jumps to its start and keeps it", 1.0,
         {loopSet(4), {ACTION_loop_in, VALUE_set, 0, 2.5}}, true, 1.0, 2.0, 4, 4, {}},
        {"loop_half without a loop moves the selector down", 1.0, {{ACTION_loop_half}},
         false, -1, 0, 2, 0, {"beats 2"}, 0.0, 4.0, true, 1, 2.0},
        {"loop_double on a running loop doubles it and remembers the length", 1.0,
         {loopSet(4), {ACTION_loop_double}}, true, 1.0, 4.0, 8, 8, {"loop 1 4 8", "beats 0"}},
        {"loop_half_double decrement halves a running loop and keeps the remembered length", 1.0,
         {loopSet(4), {ACTION_loop_half_double, dec}}, true, 1.0, 1.0, 2, 4, {"loop 1 1 2", "beats 0"}},
        {"loop_select counts eighths of a beat on a running loop", 1.0, {loopSet(4), {ACTION_loop_select, 0, 12}},
         true, 1.0, 0.75, 1.5, 4, {"loop 1 0.75 1.5", "beats 0"}},
        {"loop_select 0 on a running loop changes nothing", 1.0, {loopSet(4), {ACTION_loop_select, 0, 0}},
         true, 1.0, 2.0, 4, 4, {}},
        {"loop_length in easy mode adds a beat", 1.0, {loopSet(2), {ACTION_loop_length, inc, 3}},
         true, 1.0, 1.5, 3, 2, {"loop 1 1.5 3", "beats 0", "loop_length -3"}},
        {"loop_length in easy mode never passes the end of the track", 10.0,
         {loopSet(2), {ACTION_loop_length, inc, 1}, {ACTION_loop_length, inc, 1}}, true, 10.0, 1.5, 3, 2, {}},
        {"loop_length in easy mode never shrinks a loop to nothing", 1.0,
         {loopSet(1), {ACTION_loop_length, dec, 1}}, true, 1.0, 0.5, 1, 1, {}},
        {"loop_length in normal mode stops at an eighth of a beat", 1.0,
         {loopSet(1), {ACTION_loop_length, dec, 32766}}, true, 1.0, 0.0625, 0.125, 0.125,
         {"loop 1 0.062 0.125", "beats 0", "loop_length 32766"}, 0.0, 4.0, false},
        {"loop_length in normal mode at its shortest does nothing more", 1.0,
         {loopSet(1), {ACTION_loop_length, dec, 32766}, {ACTION_loop_length, dec, 32766}}, true, 1.0, 0.0625,
         0.125, 0.125, {}, 0.0, 4.0, false},
        {"loop_shift in easy mode forward moves the loop by its length", 0.0,
         {loopSet(4), {ACTION_loop_shift, inc, 1}}, true, 2.0, 2.0, 4, 4,
         {"loop 2 2 4", "beats 0", "loop_shift -1"}},
        {"loop_shift in easy mode backward from a loop at 0 does nothing", 0.0,
         {loopSet(4), {ACTION_loop_shift, dec, 1}}, true, 0.0, 2.0, 4, 4, {}},
        {"loop_shift in normal mode moves by the number's share of a beat", 1.0,
         {loopSet(4), {ACTION_loop_shift, dec, 16383}}, true, 0.75, 2.0, 4, 4,
         {"loop 0.75 2 4", "beats 0", "loop_shift 16383"}, 0.0, 4.0, false},
        {"loop_toggle loops the remembered length", 1.0, {{ACTION_loop_toggle}},
         true, 1.0, 1.0, 2, 2, {"loop 1 1 2", "beats 0"}, 2.0},
        {"loop_toggle on a running loop leaves it", 1.0, {{ACTION_loop_toggle}, {ACTION_loop_toggle}},
         false, -1, 0, 2, 2, {"beats 2", "loop -1 0 2"}, 2.0},
        {"loop_move_selection increment doubles the selector", 1.0, {{ACTION_loop_move_selection, inc}},
         false, -1, 0, 4, 0, {"beats 8"}, 0.0, 4.0, true, 1, 8.0},
        {"toggle_easy_loop_mode switches it off", 1.0, {{ACTION_toggle_easy_loop_mode}},
         false, -1, 0, 4, 0, {"easy off"}},
        {"running_loop_mode switches it on while no loop runs", 1.0, {{ACTION_running_loop_mode}},
         false, -1, 0, 4, 0, {"running on"}},
        {"running_loop_mode does nothing while a loop runs", 1.0, {loopSet(4), {ACTION_running_loop_mode}},
         true, 1.0, 2.0, 4, 4, {}},
        {"deck 2: loop 2 from its own position", 3.0, {loopSet(2)},
         true, 3.0, 1.0, 2, 2, {"loop 3 1 2", "beats 0"}, 0.0, 4.0, true, 2},
    };
    // clang-format on
    for (const LoopScenario& s : scenarios) {
        run(s);
        // A scenario that switched running-loop mode on leaves it on. It is switched off here,
        // because reset leaves that mode alone and the next scenario would start in it.
        inEngine([&] {
            for (int id : {1, 2}) {
                if (deck(id)->getRunningLoopMode()) {
                    deck(id)->removeLoop();
                    deck(id)->setRunningLoopMode(false);
                }
            }
        });
    }
}

// Running-loop mode decides where a deck that leaves a loop plays on: where
// the track would have been, or where the loop was.
TEST_F(LoopCommandsTest, LeavingALoopResumesWhereRunningLoopModeSays)
{
    // The same sequence runs once in normal mode and once in running-loop mode.
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "running-loop mode" : "normal mode");
        // Each pass starts without a loop and with running-loop mode off, whatever the previous
        // pass left.
        inEngine([&] {
            deck(1)->removeLoop();
            deck(1)->setRunningLoopMode(false);
        });
        // The command toggles the mode, which is known to be off at this point.
        if (running)
            command(dj::ACTION_running_loop_mode, 1);
        placeAt(1, 1.0);
        command(dj::ACTION_play, 1);
        command(dj::ACTION_loop, 1, pressedValue(2.0));  // 1.0 .. 2.0
        ASSERT_TRUE(onDeck<bool>(1, [](dj::audio::BassStream& d) { return d.isLooping(); }));
        // 2.4 s of output is longer than the 1.0 s loop, so the position has wrapped back inside
        // 1.0..2.0.
        renderMaster(2.4);
        const double looped = position(1);
        EXPECT_GE(looped, 1.0);
        EXPECT_LT(looped, 2.0);
        // A loop command with 0 on a running loop leaves it.
        command(dj::ACTION_loop, 1, pressedValue(0.0));
        EXPECT_FALSE(onDeck<bool>(1, [](dj::audio::BassStream& d) { return d.isLooping(); }));
        renderMaster(0.1);
        // In running-loop mode the deck resumes where the track would be without the loop: 1.0
        // plus the 2.4 + 0.1 s rendered, which is 3.5. In normal mode it continues 0.1 s past the
        // looped position.
        EXPECT_NEAR(position(1), running ? 1.0 + 2.5 : looped + 0.1, 0.05);
        // Pauses so that the next pass starts from a stopped deck.
        command(dj::ACTION_pause, 1);
    }
}

}  // namespace
}  // namespace orvane::test::engine
