// Held buttons with a repeat interval, pressed and released through the
// per-binding procedure, with the input thread's turns every 5 ms on a clock
// the test moves.
#include "input_binding_support.h"

#include <gtest/gtest.h>

namespace {

using namespace dj;
using orvane::test::binding;
using orvane::test::BindingRunner;
using orvane::test::ConditionSlots;
using orvane::test::firstInput;

// The clock moves 5 ms per turn, so a repeat lands on the first turn after it is due, at most one
// turn late.
constexpr int turnMs = 5;

// The condition slots are all -1 for each test. Because `start` is declared after `run`, it is
// initialised from the runner's starting clock.
class HeldButtons : public ::testing::Test {
protected:
    // A toggle on note 3C with a repeat interval; the channel lets two bindings share one control
    // name.
    ConsoleAction button(const QString& name, int intervalMs, int channel = 1)
    {
        ConsoleAction result = binding(ACTION_pitch_bend, CONSOLE_MESSAGE_toggle, "90 3C {value}", name);
        firstInput(result).repeatInterval = intervalMs;
        result.channel = channel;
        return result;
    }

    // Both return how many actions the binding sent at once: velocity 7F presses and velocity 00
    // releases.
    int press(const ConsoleAction& action) { return int(run.midi(action, 0x90, 0x3C, 0x7F).actions.size()); }
    int release(const ConsoleAction& action) { return int(run.midi(action, 0x90, 0x3C, 0x00).actions.size()); }

    // Runs turns until `untilMs`; the times at which the repeater sent.
    std::vector<qint64> turnsUntil(qint64 untilMs)
    {
        // Every binding sent in a turn records that turn's time, so two due repeats in one turn
        // add the same time twice. The last turn is at or before `untilMs`.
        std::vector<qint64> sent;
        while (run.now + turnMs <= untilMs) {
            run.now += turnMs;
            const qsizetype repeated = run.repeats().size();
            for (qsizetype i = 0; i < repeated; ++i)
                sent.push_back(run.now);
        }
        return sent;
    }

    BindingRunner run;
    ConditionSlots conditionSlots;
    const qint64 start = run.now;
};

TEST_F(HeldButtons, AHeldButtonRepeatsStrictlyAfterEachInterval)
{
    const ConsoleAction halve = button("halve", 100);
    ASSERT_EQ(press(halve), 1) << "the press itself is sent at once";
    const std::vector<qint64> sent = turnsUntil(start + 1000);
    // With 5 ms turns, each repeat comes 105 ms after the one before: start+105, +210 and so on up
    // to +945. The tenth, at +1050, falls past +1000.
    ASSERT_EQ(sent.size(), 9u);
    qint64 previous = start;
    for (qint64 at : sent) {
        EXPECT_GT(at - previous, 100);
        EXPECT_LE(at - previous, 100 + turnMs);
        previous = at;
    }
    // The repeat sends the binding as it was pressed, interval included.
    run.now += 200;
    ConsoleAction* repeated = run.repeater.sendMessages();
    ASSERT_NE(repeated, nullptr);
    EXPECT_EQ(repeated->action, ACTION_pitch_bend);
    EXPECT_TRUE(repeated->value.pressed);
    EXPECT_EQ(repeated->value.extra.toInt(), 100);
}

TEST_F(HeldButtons, OfTwoBindingsOnOneControlTheLaterOneRepeats)
{
    const ConsoleAction first = button("shared", 50, 1);
    const ConsoleAction second = button("shared", 50, 2);
    EXPECT_EQ(press(first), 1);
    EXPECT_EQ(press(second), 1);
    // Entries are kept per control name, so the second press replaced the first one's entry.
    ASSERT_EQ(run.repeater.entries().size(), 1);
    run.now += 60;
    ConsoleAction* repeated = run.repeater.sendMessages();
    ASSERT_NE(repeated, nullptr);
    EXPECT_EQ(repeated->channel, 2);
    // After one send the entry waits a full interval again, so nothing more is due.
    EXPECT_EQ(run.repeater.sendMessages(), nullptr);
}

TEST_F(HeldButtons, ASecondPressRestartsTheInterval)
{
    const ConsoleAction halve = button("halve", 100);
    press(halve);
    EXPECT_TRUE(turnsUntil(start + 60).empty());
    // Pressed at start+60, so the next repeat must wait until after start+160.
    press(halve);
    EXPECT_TRUE(turnsUntil(start + 160).empty()) << "no repeat 100 ms after the first press";
    EXPECT_EQ(turnsUntil(start + 165), std::vector<qint64>{start + 165});
}

TEST_F(HeldButtons, AReleaseStopsTheRepeatsAtOnce)
{
    const ConsoleAction halve = button("halve", 100);
    const ConsoleAction other = button("other", 100);
    press(halve);
    press(other);
    EXPECT_EQ(turnsUntil(start + 105).size(), 2u);
    run.now = start + 300;  // both are due
    // The release sends no action and drops only the released binding's entry.
    EXPECT_EQ(release(halve), 0);
    EXPECT_EQ(run.repeats(), QStringList({"other"}));
    // From start+300, `other` repeats at +405, +510, +615, +720, +825 and +930.
    EXPECT_TRUE(turnsUntil(start + 1000).size() == 6u) << "only the other one goes on";
}

TEST_F(HeldButtons, APressWhoseConditionsFailIsNotSentButStillRepeats)
{
    ConsoleAction gated = button("gated", 100);
    // Slot 0 stays at -1 under the fixture, so requiring 2 fails and the press sends nothing, yet
    // it still makes a repeater entry.
    gated.conditions = {2, -1, -1, -1};
    EXPECT_EQ(press(gated), 0);
    ASSERT_TRUE(run.repeater.entries().contains("gated"));
    EXPECT_EQ(turnsUntil(start + 105).size(), 1u);
    EXPECT_EQ(release(gated), 0);
    EXPECT_TRUE(run.repeater.entries().isEmpty());
}

TEST_F(HeldButtons, OnlyTogglesWithAnIntervalAreHeld)
{
    // Plain toggles without an interval, pad intervals, incremental inputs and negative intervals
    // are each still sent on press, but none is held.
    EXPECT_EQ(press(button("plain", 0)), 1);
    ConsoleAction pad = button("pad", 100);
    firstInput(pad).type = CONSOLE_MESSAGE_pad_interval;
    EXPECT_EQ(press(pad), 1);
    ConsoleAction knob = button("knob", 100);
    firstInput(knob).incremental = true;
    press(knob);
    EXPECT_TRUE(run.repeater.entries().isEmpty());

    // A negative interval from a mapping file would be due at every call and
    // keep the thread's walk over the due repeats going for ever.
    EXPECT_EQ(press(button("negative", -1)), 1);
    EXPECT_TRUE(run.repeater.entries().isEmpty());
}

}  // namespace
