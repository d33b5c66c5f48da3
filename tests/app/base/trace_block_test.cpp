/*
 * Tests of trace output. A Block writes a BEGIN line when it is built and an END__ line with the
 * elapsed time when it is destroyed, reading the clock at both ends. TRACE formats printf-style
 * arguments into one line. The fixture swaps in a recording sink and a scripted clock through
 * setSink() and setClock(), and restores the previous ones afterwards. Without a sink, nothing is
 * formatted.
 */
#include "app/base/block.h"
#include "app/base/trace.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <deque>
#include <optional>

namespace {

// Keeps every line the sink gets, so tests compare the exact output sequence.
class RecordingSink : public trace::Sink {
public:
    void write(const QString& line) override { lines << line; }
    QStringList lines;
};

// Readings the fake clock hands out in turn; an empty reading fails.
std::deque<std::optional<trace::TimeOfDay>> readings;

// Hands out the next scripted reading. An empty deque or a nullopt entry makes the clock report
// failure.
bool fakeClock(trace::TimeOfDay& now)
{
    if (readings.empty())
        return false;
    const std::optional<trace::TimeOfDay> next = readings.front();
    readings.pop_front();
    if (!next)
        return false;
    now = *next;
    return true;
}

class TraceBlock : public ::testing::Test {
protected:
    void SetUp() override
    {
        // readings is global, so clearing it keeps one test's leftover readings out of the next.
        readings.clear();
        // The previous sink and clock are kept so that TearDown can restore them; TraceWithoutSink
        // then finds no sink set.
        m_previousSink = trace::setSink(&m_sink);
        m_previousClock = trace::setClock(&fakeClock);
    }
    void TearDown() override
    {
        trace::setSink(m_previousSink);
        trace::setClock(m_previousClock);
    }

    RecordingSink m_sink;

private:
    trace::Sink* m_previousSink = nullptr;
    trace::Clock m_previousClock = nullptr;
};

struct TimingCase {
    trace::TimeOfDay start;
    trace::TimeOfDay end;
    const char* exitLine;
};

TEST_F(TraceBlock, WritesEntryAndExitLinesWithTheElapsedTime)
{
    // Readings are seconds and microseconds. From {100,900000} to {101,150000} a second is
    // borrowed: 1.15 - 0.9 = 0.25s. Anything of 5s or more is marked "DELAY Took (quite long)",
    // and 1 microsecond prints as 1e-06s.
    const TimingCase cases[] = {
        {{100, 0}, {100, 250000}, "orvane: END__: void f() - Took 0.25s"},
        {{100, 900000}, {101, 150000}, "orvane: END__: void f() - Took 0.25s"}, // borrows a second
        {{100, 0}, {104, 900000}, "orvane: END__: void f() - Took 4.9s"},
        {{100, 0}, {105, 0}, "orvane: END__: void f() - DELAY Took (quite long) 5s"},
        {{100, 500000}, {107, 500000}, "orvane: END__: void f() - DELAY Took (quite long) 7s"},
        {{100, 0}, {100, 1}, "orvane: END__: void f() - Took 1e-06s"},
    };
    for (const TimingCase& c : cases) {
        m_sink.lines.clear();
        readings = {c.start, c.end};
        {
            Block block("void f()");
        }
        EXPECT_EQ(m_sink.lines, QStringList({"orvane: BEGIN: void f()", c.exitLine}));
    }
}

TEST_F(TraceBlock, NestedBlocksCloseInReverseOrder)
{
    // Reads happen outer start, inner start, inner end, outer end. Inner runs from 1.0 to 1.5, or
    // 0.5s; outer runs from 1.0 to 3.0, or 2s.
    readings = {trace::TimeOfDay{1, 0}, trace::TimeOfDay{1, 0}, trace::TimeOfDay{1, 500000},
                trace::TimeOfDay{3, 0}};
    {
        Block outer("outer");
        Block inner("inner");
    }
    EXPECT_EQ(m_sink.lines, QStringList({"orvane: BEGIN: outer", "orvane: BEGIN: inner",
                                         "orvane: END__: inner - Took 0.5s",
                                         "orvane: END__: outer - Took 2s"}));
}

TEST_F(TraceBlock, FailedClockAtTheEndSkipsTheExitLine)
{
    // The start reading succeeds and the end reading fails, so no elapsed time exists and only
    // BEGIN is written.
    readings = {trace::TimeOfDay{1, 0}, std::nullopt};
    {
        Block block("g");
    }
    EXPECT_EQ(m_sink.lines, QStringList({"orvane: BEGIN: g"}));
}

TEST_F(TraceBlock, PercentSignsInTheNameAreKept)
{
    readings = {trace::TimeOfDay{1, 0}, trace::TimeOfDay{1, 0}};
    {
        // The name is written as plain text, not used as a format, so the % sequences come out
        // unchanged.
        Block block("int Money::operator%(int) %s %n");
    }
    ASSERT_EQ(m_sink.lines.size(), 2);
    EXPECT_EQ(m_sink.lines[1], "orvane: END__: int Money::operator%(int) %s %n - Took 0s");
}

TEST_F(TraceBlock, TraceFormatsItsArguments)
{
    TRACE(QStringLiteral("%s has %d tracks (%.1f%%)"), "crate", 12, 37.5);
    // A leading channel argument is taken and is not printed in the line.
    TRACE(LOG_CHANNEL_2, QStringLiteral("channel %d"), 2);
    EXPECT_EQ(m_sink.lines, QStringList({"crate has 12 tracks (37.5%)", "channel 2"}));
}

TEST_F(TraceBlock, LongTraceLinesAreCutAt8191Characters)
{
    const QByteArray longText(10000, 'x');
    // 10000 characters go in; the sink gets exactly 8191.
    TRACE(QStringLiteral("%s"), longText.constData());
    ASSERT_EQ(m_sink.lines.size(), 1);
    EXPECT_EQ(m_sink.lines[0].size(), 8191);
}

TEST(TraceWithoutSink, LinesAreDiscardedWithoutBeingFormatted)
{
    // This test has no fixture, so no sink is installed; passing means neither call crashed.
    ASSERT_FALSE(trace::hasSink());
    // Formatting these without arguments would read and write through
    // missing pointers; without a sink nothing is formatted.
    TRACE(QStringLiteral("%s %s %n %n"));
    {
        Block block("quiet");
    }
    SUCCEED();
}

} // namespace
