// One binding against one received message: the value on the UI scale by the
// kind of input, the hot cue's and the pads' strength, the conditions, the
// send and release tables, the LSB pairs and their carry, the holds of pitch
// and browser buttons counted in turns, and the values that would divide by 0.
#include "controllers/types/velocity_data.h"
#include "input_binding_support.h"
#include "support/debug_lines.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace dj;
using orvane::test::binding;
using orvane::test::BindingRunner;
using orvane::test::ConditionSlots;
using orvane::test::DebugLines;
using orvane::test::encoder;
using orvane::test::firstInput;
using orvane::test::midiEvent;

// Each test builds a ConsoleAction binding and feeds BindingRunner one MIDI message, a MIDI batch
// with an index, or a HID report. It then checks the InputActions returned and the carry flag, and
// sometimes the repeater entries or the hold state in run.holds. ConditionSlots::set writes the
// slot values that a binding's conditions are checked against. Hold repeats are driven by calling
// holdRepeats once per turn, so a counted turn is one call of it. DebugLines captures the warnings
// and debug lines that some cases count. The step constant works out to 32766 / 128 = 255.984375,
// the literal used in the first encoder case.
constexpr double step = 32766.0 / 128.0;  // one encoder step at 128 steps per turn

// Expects the value's extra payload to convert to velocity_data and returns it; when it does not
// convert, the test fails but still gets whatever value<velocity_data>() yields.
velocity_data velocityOf(const control_value& value)
{
    EXPECT_TRUE(value.extra.canConvert<velocity_data>());
    return value.extra.value<velocity_data>();
}

// The runner keeps its repeater, holds, turn and previous reports across the calls of one test, so
// a test's later steps see what its earlier steps left.
class InputValues : public ::testing::Test {
protected:
    BindingRunner run;
    ConditionSlots conditionSlots;
};

TEST_F(InputValues, FadersAndEncodersGiveTheirValueOnTheUiScale)
{
    ConsoleAction fader = binding(ACTION_level, CONSOLE_MESSAGE_interval);
    ConsoleAction inverted = fader;
    // A copy of the fader that differs only in the inverted flag of its first input.
    firstInput(inverted).inverted = true;
    ConsoleAction knob = encoder(ACTION_level);

    struct Case {
        const char* what;
        const ConsoleAction* binding;
        int data;
        int kind;
        double number;
    };
    // Faders scale by 258 (32766 / 127) outside the centre window: 0x3E is 62 × 258 = 15996 and
    // 0x41 is 65 × 258 = 16770, while 0x3F and 0x40 both give 16383, half of 32766. Encoder 0x01
    // and 0x03 increment by that many steps. 0x7F and 0x40 decrement by 128 minus the code, that
    // is 1 and 64 steps.
    const Case cases[] = {
        {"fader at 3F lands in the centre window", &fader, 0x3F, VALUE_set, 16383},
        {"fader at 40 lands in the centre window", &fader, 0x40, VALUE_set, 16383},
        {"fader at 3E is below the window", &fader, 0x3E, VALUE_set, 15996},
        {"fader at 41 is above the window", &fader, 0x41, VALUE_set, 16770},
        {"fader at the top", &fader, 0x7F, VALUE_set, 32766},
        {"fader at the bottom", &fader, 0x00, VALUE_set, 0},
        {"inverted fader at the bottom", &inverted, 0x00, VALUE_set, 32766},
        {"encoder 01: one step up", &knob, 0x01, VALUE_increment, 255.984375},
        {"encoder 03: three steps up", &knob, 0x03, VALUE_increment, 3 * step},
        {"encoder 7F: one step down", &knob, 0x7F, VALUE_decrement, step},
        {"encoder 40: 64 steps down", &knob, 0x40, VALUE_decrement, 64 * step},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case sends on status B0, controller 0x10, and must yield one pressed action on
        // channel 1 with no carry.
        const auto result = run.midi(*c.binding, 0xB0, 0x10, c.data);
        ASSERT_EQ(result.actions.size(), 1);
        const control_value& value = result.actions[0].value;
        EXPECT_EQ(result.actions[0].action, ACTION_level);
        EXPECT_EQ(result.actions[0].channel, 1);
        EXPECT_EQ(value.kind, c.kind);
        EXPECT_DOUBLE_EQ(value.value, c.number);
        EXPECT_TRUE(value.pressed);
        EXPECT_FALSE(result.carry);
    }
}

TEST_F(InputValues, AnEncoderCodeOutsideBothRangesKeepsTheConfiguredValueWithAWarning)
{
    ConsoleAction knob = encoder(ACTION_level);
    // With rightMax 0x10 and leftMax 0x70, the code 0x40 falls in neither range. The binding's own
    // kind (reset) and value (7) therefore pass through unchanged.
    firstInput(knob).rightMax = 0x10;
    firstInput(knob).leftMax = 0x70;
    knob.value.kind = VALUE_reset;
    knob.value.value = 7;
    DebugLines lines;
    const auto result = run.midi(knob, 0xB0, 0x10, 0x40);
    ASSERT_EQ(result.actions.size(), 1);
    EXPECT_EQ(result.actions[0].value.kind, VALUE_reset);
    EXPECT_EQ(result.actions[0].value.value, 7);
    EXPECT_TRUE(result.actions[0].value.pressed);
    // Exactly one matching line, so the message writes the warning once.
    EXPECT_EQ(DebugLines::lines().filter("not in interval [").size(), 1);
}

TEST_F(InputValues, FourteenBitFadersPairTheirMessageWithTheLowSevenBits)
{
    ConsoleAction fader = binding(ACTION_level, CONSOLE_MESSAGE_interval);
    ConsoleMessage low;
    low.midiMessage = QStringLiteral("B0 30 {value}");
    // The LSB input listens on controller 0x30 of the same status.
    fader.control.lsbInputs << low;

    // MSB 0x40 with LSB 0x00 is 0x40 × 128 = 8192, the 14-bit centre, which maps to 16383 rather
    // than 2 × 8192.
    const auto centre = run.midi(fader, {midiEvent(0xB0, 0x10, 0x40), midiEvent(0xB0, 0x30, 0x00)});
    ASSERT_EQ(centre.actions.size(), 1);
    EXPECT_EQ(centre.actions[0].value.value, 16383) << "8192";
    // 0x7F with 0x7F is 16383, doubled to the top, 32766.
    const auto top = run.midi(fader, {midiEvent(0xB0, 0x10, 0x7F), midiEvent(0xB0, 0x30, 0x7F)});
    EXPECT_EQ(top.actions[0].value.value, 32766) << "16383";
    const auto below = run.midi(fader, {midiEvent(0xB0, 0x10, 0x20), midiEvent(0xB0, 0x30, 0x05)});
    // 0x20 × 128 + 5 = 4101, so 8202: off the centre the 14-bit value is doubled.
    EXPECT_EQ(below.actions[0].value.value, 2.0 * (0x20 * 128 + 5));
    // A next message that is not the LSB leaves the value 7-bit.
    const auto coarse = run.midi(fader, {midiEvent(0xB0, 0x10, 0x7F), midiEvent(0xB0, 0x31, 0x7F)});
    // Controller 0x31 is not the LSB, so 0x7F alone scales 7-bit to 32766.
    EXPECT_EQ(coarse.actions[0].value.value, 32766);
    EXPECT_FALSE(coarse.carry);

    // The MSB that ends its batch is sent 7-bit and carried into the next
    // batch, where its LSB completes it.
    const auto last = run.midi(fader, {midiEvent(0xB0, 0x11, 0x00), midiEvent(0xB0, 0x10, 0x41)}, 1);
    ASSERT_EQ(last.actions.size(), 1);
    EXPECT_EQ(last.actions[0].value.value, 16770);
    EXPECT_TRUE(last.carry);
    // With index 0 the MSB has its LSB after it: 0x41 × 128 + 0x10 = 8336, doubled to 16672, and
    // nothing is carried.
    const auto next = run.midi(fader, {midiEvent(0xB0, 0x10, 0x41), midiEvent(0xB0, 0x30, 0x10)}, 0);
    ASSERT_EQ(next.actions.size(), 1);
    EXPECT_EQ(next.actions[0].value.value, 2.0 * (0x41 * 128 + 0x10));
    EXPECT_FALSE(next.carry);

    // A message that does not match carries nothing.
    EXPECT_FALSE(run.midi(fader, {midiEvent(0xB1, 0x10, 0x41)}).carry);
    // A binding without LSB input never carries.
    EXPECT_FALSE(run.midi(binding(ACTION_level, CONSOLE_MESSAGE_interval), {midiEvent(0xB0, 0x10, 0x41)}).carry);
}

TEST_F(InputValues, TogglesArePressedOnlyAtTheirMaximum)
{
    ConsoleAction play = binding(ACTION_play, CONSOLE_MESSAGE_toggle, "90 3C {value}", "play");
    // The binding is registered with the repeater under the name play, so a press adds its held
    // entry and a release removes it.
    firstInput(play).repeatInterval = 100;
    run.repeater.addAction(play);

    // For a toggle whose maximum is 0x7F, data 100 is a release, and play sends nothing on
    // release.
    const auto weak = run.midi(play, 0x90, 0x3C, 100);
    EXPECT_TRUE(weak.actions.isEmpty()) << "velocity 100 is not the maximum 7F";
    EXPECT_FALSE(run.repeater.entries().contains("play")) << "a release removes the held entry";

    const auto full = run.midi(play, 0x90, 0x3C, 0x7F);
    ASSERT_EQ(full.actions.size(), 1);
    EXPECT_TRUE(full.actions[0].value.pressed);
    EXPECT_EQ(full.actions[0].value.extra.toInt(), 100) << "the interval travels with the value";
    EXPECT_TRUE(run.repeater.entries().contains("play"));
}

TEST_F(InputValues, HotCueTogglesCountAnyValueAndCarryVelocityOne)
{
    ConsoleAction cue = binding(ACTION_hot_cue, CONSOLE_MESSAGE_toggle, "90 24 {value}");
    cue.value.kind = VALUE_set;
    cue.value.value = 3;

    // Even data 0x01 counts as a press for a hot cue toggle. The action carries
    // velocity_data{true, 1} and keeps the configured value 3.
    const auto press = run.midi(cue, 0x90, 0x24, 0x01);
    ASSERT_EQ(press.actions.size(), 1);
    EXPECT_TRUE(press.actions[0].value.pressed);
    EXPECT_EQ(velocityOf(press.actions[0].value), (velocity_data{true, 1}));
    EXPECT_EQ(press.actions[0].value.value, 3);

    // Unlike play, a hot cue toggle sends its release, unpressed.
    const auto release = run.midi(cue, 0x90, 0x24, 0x00);
    ASSERT_EQ(release.actions.size(), 1);
    EXPECT_EQ(release.actions[0].action, ACTION_hot_cue);
    EXPECT_FALSE(release.actions[0].value.pressed);
}

TEST_F(InputValues, PadsCarryTheirStrengthWhenAsked)
{
    ConsoleAction sample = binding(ACTION_sample_play, CONSOLE_MESSAGE_pad_interval, "99 30 {value}");
    ConsoleAction withVelocity = sample;
    firstInput(withVelocity).velocity = true;
    ConsoleAction cue = binding(ACTION_hot_cue, CONSOLE_MESSAGE_pad_interval, "99 30 {value}");

    // Without the velocity flag a pad press is still pressed but carries no extra payload.
    const auto plain = run.midi(sample, 0x99, 0x30, 0x40);
    ASSERT_EQ(plain.actions.size(), 1);
    EXPECT_TRUE(plain.actions[0].value.pressed);
    EXPECT_FALSE(plain.actions[0].value.extra.isValid()) << "no strength without the velocity flag";

    // The strength is 0x40 × 258 = 16512, on the same scale where 0x7F gives 32766.
    const auto strong = run.midi(withVelocity, 0x99, 0x30, 0x40);
    ASSERT_EQ(strong.actions.size(), 1);
    EXPECT_EQ(velocityOf(strong.actions[0].value), (velocity_data{true, 0x40 * 258}));
    EXPECT_TRUE(strong.actions[0].value.pressed);
    // The sample_play pad sends nothing at 0, while the hot cue pad below sends an unpressed
    // action with strength 0.
    EXPECT_TRUE(run.midi(withVelocity, 0x99, 0x30, 0x00).actions.isEmpty()) << "strength 0 is a release";

    // A hot cue pad carries its strength even though the velocity flag is not set.
    const auto hit = run.midi(cue, 0x99, 0x30, 0x7F);
    ASSERT_EQ(hit.actions.size(), 1);
    EXPECT_EQ(velocityOf(hit.actions[0].value), (velocity_data{true, 32766}));
    const auto letGo = run.midi(cue, 0x99, 0x30, 0x00);
    ASSERT_EQ(letGo.actions.size(), 1);
    EXPECT_FALSE(letGo.actions[0].value.pressed);
    EXPECT_EQ(velocityOf(letGo.actions[0].value), (velocity_data{true, 0}));
}

TEST_F(InputValues, ConditionsGateTheBindingOnTheSlots)
{
    ConsoleAction whenOff = binding(ACTION_play, CONSOLE_MESSAGE_toggle);
    // One condition per slot; -1 leaves that slot unread, as the case with slots {-1, 3, 3, 3}
    // shows.
    whenOff.conditions = {0, -1, -1, -1};
    ConsoleAction whenTwo = binding(ACTION_play, CONSOLE_MESSAGE_toggle);
    whenTwo.conditions = {-1, -1, -1, 2};
    ConsoleAction hotCue = binding(ACTION_hot_cue, CONSOLE_MESSAGE_toggle);
    hotCue.conditions = {-1, 5, -1, -1};

    struct Case {
        std::array<int, 4> slotValues;
        const ConsoleAction* binding;
        int data;
        int sent;
    };
    // Condition 0 on slot 0 passes for slot value -1 and fails for 3. Condition 2 on slot 3 passes
    // only for 2, failing for -1 and 3, whatever the other slots hold. The hot cue cases send
    // 0x00, a release, against condition 5 on slot 1.
    const Case cases[] = {
        {{-1, -1, -1, -1}, &whenOff, 0x7F, 1}, {{3, -1, -1, -1}, &whenOff, 0x7F, 0},
        {{-1, 3, 3, 3}, &whenOff, 0x7F, 1},    {{-1, -1, -1, 2}, &whenTwo, 0x7F, 1},
        {{-1, -1, -1, -1}, &whenTwo, 0x7F, 0}, {{-1, -1, -1, 3}, &whenTwo, 0x7F, 0},
        {{2, 2, 2, -1}, &whenTwo, 0x7F, 0},    {{-1, 5, -1, -1}, &hotCue, 0x00, 1},
        {{-1, 4, -1, -1}, &hotCue, 0x00, 0},  // a failed condition also skips the release
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.slotValues));
        // Slots are set before each message, and the binding is checked against these values.
        ConditionSlots::set(c.slotValues);
        EXPECT_EQ(run.midi(*c.binding, 0xB0, 0x10, c.data).actions.size(), c.sent);
    }
}

TEST_F(InputValues, TheTakeoverFlagNeedsTheTurnAndTheBinding)
{
    ConsoleAction fader = binding(ACTION_level, CONSOLE_MESSAGE_interval);
    fader.value.takeover = true;  // not read: the flag comes from the turn and the binding
    for (bool turnOn : {false, true}) {
        for (bool bindingAsks : {false, true}) {
            run.turn.takeover = turnOn;
            fader.takeover = bindingAsks;
            const auto result = run.midi(fader, 0xB0, 0x10, 0x20);
            ASSERT_EQ(result.actions.size(), 1);
            // Of the four combinations, only the turn and the binding both asking set the flag.
            EXPECT_EQ(result.actions[0].value.takeover, turnOn && bindingAsks);
        }
    }
}

TEST_F(InputValues, SendTableBySeekBrowserAndPitch)
{
    // Seek from a button carries extra true; from an encoder, extra false.
    const auto seekButton = run.midi(binding(ACTION_seek, CONSOLE_MESSAGE_toggle), 0xB0, 0x10, 0x7F);
    ASSERT_EQ(seekButton.actions.size(), 1);
    EXPECT_EQ(seekButton.actions[0].value.extra, QVariant(true));
    const auto seekWheel = run.midi(encoder(ACTION_seek), 0xB0, 0x10, 0x01);
    ASSERT_EQ(seekWheel.actions.size(), 1);
    EXPECT_EQ(seekWheel.actions[0].value.extra, QVariant(false));

    // browser_up_down sends from an encoder but not from an interval fader. An incremental toggle
    // sends it twice and also marks the browser hold.
    EXPECT_EQ(run.midi(encoder(ACTION_browser_up_down), 0xB0, 0x10, 0x01).actions.size(), 1);
    EXPECT_EQ(run.midi(binding(ACTION_browser_up_down, CONSOLE_MESSAGE_interval), 0xB0, 0x10, 0x20).actions.size(), 0);
    EXPECT_EQ(run.midi(encoder(ACTION_browser_up_down, CONSOLE_MESSAGE_toggle), 0xB0, 0x10, 0x01).actions.size(), 2)
        << "an incremental toggle is sent twice";
    EXPECT_TRUE(run.holds.browser.held);

    // Pitch from an interval fader sends at once. From a toggle it sends nothing and only sets
    // pitch[0], the hold of the default channel 1.
    EXPECT_EQ(run.midi(binding(ACTION_pitch, CONSOLE_MESSAGE_interval), 0xB0, 0x10, 0x20).actions.size(), 1);
    EXPECT_EQ(run.midi(binding(ACTION_pitch, CONSOLE_MESSAGE_toggle), 0xB0, 0x10, 0x7F).actions.size(), 0)
        << "a pitch button only holds";
    EXPECT_TRUE(run.holds.pitch[0].held);
}

TEST_F(InputValues, ReleaseTableRowByRow)
{
    auto released = [&](ConsoleAction action) {
        // The comment on this line covers why every call here is a release.
        return run.midi(action, 0xB0, 0x10, 0x00).actions;  // toggles, maximum 7F: not pressed
    };

    ConsoleAction scratch = binding(ACTION_scratch, CONSOLE_MESSAGE_toggle);
    scratch.value.value = 100;
    // A plain scratch release returns its configured value, 100.
    const auto plainScratch = released(scratch);
    ASSERT_EQ(plainScratch.size(), 1);
    EXPECT_EQ(plainScratch[0].value.value, 100);
    firstInput(scratch).inverted = true;
    scratch.action = ACTION_scratch_touchwheel;
    const auto invertedScratch = released(scratch);
    ASSERT_EQ(invertedScratch.size(), 1);
    EXPECT_EQ(invertedScratch[0].action, ACTION_scratch_touchwheel);
    // Inverted, the release sends 32766 − 100 = 32666, here under the touchwheel action.
    EXPECT_EQ(invertedScratch[0].value.value, 32666);

    // Both pitch holds start held; the release on channel 2 clears only pitch[1], leaving
    // pitch[0].
    run.holds.pitch = {{{{}, true}, {{}, true}}};
    ConsoleAction pitch = binding(ACTION_pitch, CONSOLE_MESSAGE_toggle);
    pitch.channel = 2;
    EXPECT_TRUE(released(pitch).isEmpty());
    EXPECT_TRUE(run.holds.pitch[0].held);
    EXPECT_FALSE(run.holds.pitch[1].held);

    run.holds.browser.held = true;
    // The browser release clears the hold and resets the delay from 15 back to 35, the first gap
    // of a new hold.
    run.holds.browserDelay = 15;
    EXPECT_TRUE(released(binding(ACTION_browser_up_down, CONSOLE_MESSAGE_toggle)).isEmpty());
    EXPECT_FALSE(run.holds.browser.held);
    EXPECT_EQ(run.holds.browserDelay, 35);

    ConsoleAction condition = binding(ACTION_condition_eight, CONSOLE_MESSAGE_toggle);
    // A condition binding of the fixture's default value kind is released as one unpressed action.
    const auto autoKind = released(condition);
    ASSERT_EQ(autoKind.size(), 1);
    EXPECT_FALSE(autoKind[0].value.pressed);
    condition.value.kind = VALUE_set;
    EXPECT_TRUE(released(condition).isEmpty()) << "only a condition of kind auto is released";

    // A play toggle sends nothing on release.
    EXPECT_TRUE(released(binding(ACTION_play, CONSOLE_MESSAGE_toggle)).isEmpty());
}

TEST_F(InputValues, ATemporaryToggleSendsAndThenRunsItsRelease)
{
    ConsoleAction scratch = binding(ACTION_scratch, CONSOLE_MESSAGE_toggle);
    scratch.value.temporary = true;
    scratch.value.value = 100;
    firstInput(scratch).inverted = true;
    // Data 0x00 is a release for this toggle, yet the temporary flag makes it send first, inverted
    // to 32766 − 100 = 32666, and then run its release.
    const auto result = run.midi(scratch, 0xB0, 0x10, 0x00);
    ASSERT_EQ(result.actions.size(), 2);
    EXPECT_EQ(result.actions[0].value.value, 32666) << "sent inverted";
    EXPECT_EQ(result.actions[1].value.value, 100) << "the release inverts the number as it is then";
    EXPECT_FALSE(result.actions[1].value.pressed);

    // A temporary fader value that is not a toggle or pad is always pressed anyway;
    // a temporary pad is sent at its release too.
    ConsoleAction pad = binding(ACTION_play, CONSOLE_MESSAGE_pad_interval);
    pad.value.temporary = true;
    // The temporary pad sends exactly one action at data 0x00.
    EXPECT_EQ(run.midi(pad, 0xB0, 0x10, 0x00).actions.size(), 1);
}

// The turns (counted from the press turn, 0) in which the holds send.
std::vector<int> holdTurns(BindingRunner& run, int turns)
{
    std::vector<int> sent;
    for (int turn = 0; turn < turns; ++turn) {
        // Each call counts as one turn of the holds, so the loop both advances them and records
        // the turns whose call returned actions.
        if (!dj::midi::holdRepeats(run.holds).isEmpty())
            sent.push_back(turn);
    }
    return sent;
}

TEST_F(InputValues, PitchHoldsRepeatThirtyTurnsAfterThePressThenEveryThirtyOne)
{
    ConsoleAction pitch = binding(ACTION_pitch, CONSOLE_MESSAGE_toggle);
    pitch.value.kind = VALUE_increment;
    pitch.value.value = 12;
    DebugLines lines;
    // The press itself sends nothing. The hold repeats at calls 30, 61 and 92 of 100: 30 turns
    // after the press, then every 31.
    EXPECT_TRUE(run.midi(pitch, 0xB0, 0x10, 0x7F).actions.isEmpty());
    const std::vector<int> expected{30, 61, 92};
    EXPECT_EQ(holdTurns(run, 100), expected);

    // Both decks held: deck 1 first, then deck 2, in the same turn.
    pitch.channel = 2;
    run.midi(pitch, 0xB0, 0x10, 0x7F);
    // Only the result of the 31st call is kept, and in it both decks repeat with the binding's
    // action and value.
    QList<dj::midi::InputAction> both;
    for (int turn = 0; turn <= 30; ++turn)
        both = dj::midi::holdRepeats(run.holds);
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[0].channel, 1);
    EXPECT_EQ(both[1].channel, 2);
    EXPECT_EQ(both[0].value.value, 12);
    EXPECT_EQ(both[0].action, ACTION_pitch);

    // Releasing both decks leaves 100 turns without a repeat.
    run.midi(pitch, 0xB0, 0x10, 0x00);
    pitch.channel = 1;
    run.midi(pitch, 0xB0, 0x10, 0x00);
    EXPECT_TRUE(holdTurns(run, 100).empty());

    // On channel 0 a pitch button only writes its lines.
    lines.lines().clear();
    pitch.channel = 0;
    EXPECT_TRUE(run.midi(pitch, 0xB0, 0x10, 0x7F).actions.isEmpty());
    EXPECT_TRUE(holdTurns(run, 100).empty());
    EXPECT_TRUE(run.midi(pitch, 0xB0, 0x10, 0x00).actions.isEmpty());
    // The two lines are exactly on and off, for the press and the release.
    EXPECT_EQ(DebugLines::lines(), QStringList({"on", "off"}));
}

TEST_F(InputValues, BrowserHoldsRepeatFasterAndFasterUntilReleased)
{
    ConsoleAction browse = binding(ACTION_browser_up_down, CONSOLE_MESSAGE_toggle);
    browse.value.kind = VALUE_increment;
    browse.value.value = 1;
    // Unlike pitch, a browser press sends one action at once.
    ASSERT_EQ(run.midi(browse, 0xB0, 0x10, 0x7F).actions.size(), 1);

    std::vector<int> gaps;
    int previous = 0;
    // Gaps between repeat turns; the first is counted from the press at turn 0.
    for (int turn : holdTurns(run, 260)) {
        gaps.push_back(turn - previous);
        previous = turn;
    }
    // The delay drops by 2, then by 3 per repeat, until it stays at 15. The repeats fall on turns
    // 35, 68, 98, 125, 149, 170, 188, 203, 218, 233 and 248; the next, 263, is past 260.
    const std::vector<int> expected{35, 33, 30, 27, 24, 21, 18, 15, 15, 15, 15};
    EXPECT_EQ(gaps, expected);

    // A release resets the delay: the next press repeats after 35 turns again.
    run.midi(browse, 0xB0, 0x10, 0x00);
    // Released, the browser hold gives no repeat in 40 turns.
    EXPECT_TRUE(holdTurns(run, 40).empty());
    run.midi(browse, 0xB0, 0x10, 0x7F);
    const auto repeats = holdTurns(run, 36);
    ASSERT_EQ(repeats, std::vector<int>{35});
}

TEST_F(InputValues, ValuesThatWouldDivideByZeroSendNothing)
{
    // Four bindings with a zero span: fader max 0, a pad with min equal to max, a velocity pad
    // with max 0, and an encoder with 0 steps per turn.
    ConsoleAction flatFader = binding(ACTION_level, CONSOLE_MESSAGE_interval);
    firstInput(flatFader).max = 0;
    ConsoleAction flatPad = binding(ACTION_hot_cue, CONSOLE_MESSAGE_pad_interval);
    firstInput(flatPad).min = firstInput(flatPad).max = 5;
    ConsoleAction flatVelocityPad = binding(ACTION_sample_play, CONSOLE_MESSAGE_pad_interval);
    firstInput(flatVelocityPad).velocity = true;
    firstInput(flatVelocityPad).max = 0;
    ConsoleAction stoppedKnob = encoder(ACTION_scratch);  // its release would send
    firstInput(stoppedKnob).stepsPerTurn = 0;

    for (const ConsoleAction* action : {&flatFader, &flatPad, &flatVelocityPad, &stoppedKnob}) {
        SCOPED_TRACE(action->action);
        // Each is flagged, and none sends for any of the four data values, releases included.
        EXPECT_TRUE(dj::midi::bindingValueDividesByZero(*action));
        for (int data : {0x01, 0x3F, 0x40, 0x7F})
            EXPECT_TRUE(run.midi(*action, 0xB0, 0x10, data).actions.isEmpty()) << data;
    }

    // Their other cases act as usual.
    ConsoleAction flatPlainPad = binding(ACTION_sample_play, CONSOLE_MESSAGE_pad_interval);
    // A pad without the velocity flag at max 0 is not flagged and sends.
    firstInput(flatPlainPad).max = 0;
    EXPECT_FALSE(dj::midi::bindingValueDividesByZero(flatPlainPad));
    EXPECT_EQ(run.midi(flatPlainPad, 0xB0, 0x10, 0x10).actions.size(), 1);
    // With both ranges set, 0x40 is outside them and sends the configured value, so the encoder
    // with no steps still acts.
    firstInput(stoppedKnob).rightMax = 0x10;
    firstInput(stoppedKnob).leftMax = 0x70;
    DebugLines lines;
    EXPECT_EQ(run.midi(stoppedKnob, 0xB0, 0x10, 0x40).actions.size(), 1) << "a code outside both ranges";
    ConsoleAction flatToggle = binding(ACTION_play, CONSOLE_MESSAGE_toggle);
    // A toggle with min and max both at 0x7F is not flagged and sends at 0x7F.
    firstInput(flatToggle).max = firstInput(flatToggle).min = 0x7F;
    EXPECT_FALSE(dj::midi::bindingValueDividesByZero(flatToggle));
    EXPECT_EQ(run.midi(flatToggle, 0xB0, 0x10, 0x7F).actions.size(), 1);
    EXPECT_FALSE(dj::midi::bindingValueDividesByZero(binding(ACTION_level, CONSOLE_MESSAGE_interval)));
}

TEST_F(InputValues, HidReportsGiveFourteenBitValuesToBindingsWithAnLsbInput)
{
    // The empty MIDI pattern leaves only the HID field to match.
    ConsoleAction fader = binding(ACTION_level, CONSOLE_MESSAGE_interval, QString());
    HidMessage field;
    field.setReportID(1);
    field.setBitOffeset(8);
    // Report 1, 16 bits from bit 8: bytes 1 and 2 of the report.
    field.setBitLength(16);
    firstInput(fader).hidMessage = field;
    ConsoleAction fine = fader;
    fine.control.lsbInputs << ConsoleMessage{};

    // Little-endian, 0x00 + 0x20 × 256 = 8192.
    const std::vector<unsigned char> report{0x01, 0x00, 0x20};  // 8192
    const auto coarse = run.hid(fader, report);
    ASSERT_EQ(coarse.actions.size(), 1);
    // Without an LSB input the field is scaled as if its top were 127, rounded half up.
    EXPECT_EQ(coarse.actions[0].value.value, std::trunc(8192.0 / 127.0 * 32766.0 + 0.5));
    const auto paired = run.hid(fine, report);
    ASSERT_EQ(paired.actions.size(), 1);
    // With an LSB input the value is read on the 14-bit scale, where 8192 is the centre, 16383, as
    // with MIDI.
    EXPECT_EQ(paired.actions[0].value.value, 16383);
    EXPECT_FALSE(paired.carry);

    // Once the report is kept as the previous one, the same bytes give no action.
    dj::midi::keepHidReport(run.previousReports, report.data(), int(report.size()));
    EXPECT_TRUE(run.hid(fine, report).actions.isEmpty()) << "an unchanged field does not act";
}

}  // namespace
