/*
 * Drives the button repeater on a clock the test sets by hand. Each held control maps to its
 * action and the time it was last sent. Each sendMessages call returns at most one binding whose
 * interval has strictly passed and stamps it with the clock's time. It returns null once the scan
 * reaches the end of the map. The next call resumes after the last binding sent, wrapping to the
 * first, so due bindings take turns.
 */
#include "app/core/repeater_buttons.h"

#include <gtest/gtest.h>

namespace {

// A repeater on a clock the test moves by hand.
class Repeater : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda reads m_now on each call, so assigning m_now moves the repeater's time.
        m_repeater.setClock([this] { return m_now; });
    }

    void hold(const QString& control, int intervalMs, qint64 lastSent)
    {
        dj::ConsoleAction action;
        action.control.name = control;
        action.channel = intervalMs; // lets the test tell the bindings apart
        action.value.extra = intervalMs;
        m_repeater.entries().insert(control, {action, lastSent});
    }

    // The controls of the bindings one input-thread turn sends.
    QStringList turn()
    {
        QStringList sent;
        // Calls until null, which gives one pass over the map.
        while (dj::ConsoleAction* action = m_repeater.sendMessages())
            sent << action->control_name();
        return sent;
    }

    qint64 m_now = 1000;
    dj::RepeaterButtons m_repeater;
};

TEST_F(Repeater, SendsABindingOnlyStrictlyAfterItsInterval)
{
    // Last sent at 1000 with a 100 ms interval. At 1100 exactly 100 ms have passed, which is not
    // more, so nothing is sent. At 1101 the binding goes out and is stamped 1101. The next send
    // then needs 1202.
    hold("play", 100, 1000);
    m_now = 1100;
    EXPECT_EQ(turn(), QStringList());
    m_now = 1101;
    EXPECT_EQ(turn(), QStringList({"play"}));
    EXPECT_EQ(m_repeater.entries()["play"].last_sent_ms, 1101) << "stamped when sent";
    m_now = 1201;
    EXPECT_EQ(turn(), QStringList());
    m_now = 1202;
    EXPECT_EQ(turn(), QStringList({"play"}));
}

TEST_F(Repeater, EachCallSendsOneBindingAndTheyTakeTurns)
{
    hold("a", 10, 0);
    hold("b", 10, 0);
    hold("c", 500, 900); // not due
    m_now = 1000;

    dj::ConsoleAction* first = m_repeater.sendMessages();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->control_name(), "a");
    EXPECT_EQ(first->value.extra.toInt(), 10);
    dj::ConsoleAction* second = m_repeater.sendMessages();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->control_name(), "b");
    EXPECT_EQ(m_repeater.sendMessages(), nullptr) << "end of the map";

    m_now = 1011;
    // Both a and b were stamped 1000, so 11 ms have passed. c was last sent at 900 with a 500 ms
    // interval, so it needs a time after 1400 and first shows at 1401.
    EXPECT_EQ(turn(), QStringList({"a", "b"}));
    m_now = 1401;
    EXPECT_EQ(turn(), QStringList({"a", "b", "c"}));
}

TEST_F(Repeater, ResumesAfterTheLastSentBinding)
{
    hold("a", 10, 0);
    hold("b", 10, 0);
    m_now = 1000;
    ASSERT_EQ(m_repeater.sendMessages()->control_name(), "a");
    m_now = 2000;
    // The scan starts after "a"; sending the last entry wraps to the first.
    EXPECT_EQ(m_repeater.sendMessages()->control_name(), "b");
    EXPECT_EQ(m_repeater.sendMessages()->control_name(), "a");
    EXPECT_EQ(m_repeater.sendMessages(), nullptr) << "b is not due again: end of the map";
}

TEST_F(Repeater, KeepsRepeatingAfterEntriesAreRemoved)
{
    hold("a", 10, 0);
    hold("b", 10, 0);
    hold("c", 10, 0);
    m_now = 1000;
    ASSERT_EQ(m_repeater.sendMessages()->control_name(), "a");
    ASSERT_EQ(m_repeater.sendMessages()->control_name(), "b");
    m_repeater.entries().remove("c");
    m_repeater.entries().remove("b");
    m_now = 2000;
    // The scan still works after the entry it would resume from has been removed, and the one left
    // is sent.
    EXPECT_EQ(turn(), QStringList({"a"}));
}

TEST_F(Repeater, EmptyRepeaterSendsNothing)
{
    EXPECT_EQ(m_repeater.sendMessages(), nullptr);
}

TEST(RepeaterClock, DefaultClockIsMonotonicMilliseconds)
{
    dj::RepeaterButtons repeater;
    // The default clock never goes backwards between two readings.
    const qint64 first = repeater.now();
    EXPECT_GE(repeater.now(), first);
}

} // namespace
