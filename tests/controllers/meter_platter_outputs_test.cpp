// The level meters (the visuals signal) and the platter ring (the position
// signal): the four-sample smoothing, the range bounds, the deck each channel
// follows, the ring's turn of 60/33 s with ranges that wrap past its top, and
// that steady signals write nothing.
#include "controllers/meter_platter_outputs.h"
#include "state_output_support.h"

#include <gtest/gtest.h>

#include <QtCore/QHash>

#include <algorithm>
#include <cmath>

namespace {

using orvane::test::positions;
using orvane::test::StateBinding;
using orvane::test::visuals;
using dj::midi::platterTurnSeconds;

StateBinding meter(const char* name, int channel, const char* range)
{
    return {QString::fromLatin1(name), orvane::test::actionText(channel, "level", QStringLiteral("range:") + range)};
}

StateBinding platter(const char* name, int channel, const char* range)
{
    return {QString::fromLatin1(name), orvane::test::actionText(channel, "led_jog", QStringLiteral("range:") + range)};
}

class MeterPlatterOutputs : public orvane::test::StateOutputTest {
protected:
    void levels(const QVariant& v, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            device->receive_audio_visuals_changed(dj::AUDIO_visuals, 1, v);
    }
    void position(double deck1, double deck2 = -1.0)
    {
        device->received_audio_position_changed(dj::AUDIO_song_position, 1, positions(deck1, deck2));
    }
};

TEST_F(MeterPlatterOutputs, AMeterLightsOnTheMeanOfTheLastFourSamples)
{
    // A steady 0.6 after silence sums to 0.15, 0.30, 0.45 and 0.60.
    open({meter("meter", 1, "0.5-1")});
    levels(visuals(0.6f, 0.0f), 3);
    EXPECT_EQ(changes(), QStringList{"meter off"});
    levels(visuals(0.6f, 0.0f));
    EXPECT_EQ(changes(), QStringList{"meter on"});
    // Silence again: 0.45 at once.
    levels(visuals(0.0f, 0.0f));
    EXPECT_EQ(changes(), QStringList{"meter off"});
}

TEST_F(MeterPlatterOutputs, TheRangeExcludesItsMinimumAndIncludesItsMaximum)
{
    struct Case {
        const char* name;
        const char* range;
        float steady;  // four samples of this level
        float next;    // then one of this
        QStringList expected;
    };
    const Case cases[] = {
        {"exactly the minimum is off; just above it on", "0.5-1", 0.5f, 0.52f, {"meter off", "meter on"}},
        {"exactly the maximum is on; just above it off", "0-0.75", 0.75f, 0.8f, {"meter on", "meter off"}},
        {"levels above 1 count as 1", "0.9-1", 3.0f, 3.0f, {"meter off", "meter on"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open({meter("meter", 1, c.range)});
        levels(visuals(c.steady, 0.0f), 4);
        levels(visuals(c.next, 0.0f));
        EXPECT_EQ(changes(), c.expected);
    }
}

TEST_F(MeterPlatterOutputs, EachDeckHasItsOwnLevelAndHistory)
{
    open({meter("deck1", 1, "0.1-1"), meter("deck2", 2, "0.1-1"), meter("other", 3, "0-1")});
    // Deck 1 reads its left level, deck 2 its right one.
    levels(visuals(0.0f, 0.0f, /*deck1Right*/ 0.9f, /*deck2Left*/ 0.9f));
    EXPECT_EQ(changes(), (QStringList{"deck1 off", "deck2 off"}));
    levels(visuals(0.0f, 0.9f));
    EXPECT_EQ(changes(), QStringList{"deck2 on"});
    levels(visuals(0.9f, 0.9f));
    EXPECT_EQ(changes(), QStringList{"deck1 on"});
}

// Each meter binding of a deck stores a sample of its own before its test.
TEST_F(MeterPlatterOutputs, MetersOfOneDeckShareItsHistory)
{
    open({meter("low", 1, "0.5-1"), meter("high", 1, "0.5-1")});
    levels(visuals(0.6f, 0.0f));
    EXPECT_EQ(changes(), (QStringList{"low off", "high off"}));
    levels(visuals(0.6f, 0.0f));  // "low" sees three samples (0.45), "high" four (0.60)
    EXPECT_EQ(changes(), QStringList{"high on"});
}

TEST_F(MeterPlatterOutputs, ARingLedLightsInItsPartOfEachTurn)
{
    struct Step {
        double fraction;  // of a turn; the position is (turn + fraction) x 60/33 s
        int turn;
        bool firstQuarter;  // range 0 to 0.25
        bool wrapped;       // range 0.9 to 1.1
    };
    const Step steps[] = {
        {0.0, 0, true, true},    {0.05, 0, true, true},   {0.2, 0, true, false},  {0.3, 0, false, false},
        {0.5, 0, false, false},  {0.89, 0, false, false}, {0.95, 0, false, true}, {0.02, 1, true, true},
        {0.24, 1, true, false},  {0.26, 1, false, false}, {0.12, 7, true, false}, {0.97, 7, false, true},
        {0.099, 7, true, true},  {0.101, 8, true, false},
    };
    open({platter("quarter", 1, "0-0.25"), platter("wrap", 1, "0.9-1.1")});
    bool quarter = false, wrap = false;
    bool first = true;
    for (const Step& s : steps) {
        SCOPED_TRACE(QStringLiteral("turn %1, fraction %2").arg(s.turn).arg(s.fraction).toStdString());
        position((s.turn + s.fraction) * platterTurnSeconds);
        QStringList expected;
        if (first || quarter != s.firstQuarter)
            expected << (s.firstQuarter ? "quarter on" : "quarter off");
        if (first || wrap != s.wrapped)
            expected << (s.wrapped ? "wrap on" : "wrap off");
        EXPECT_EQ(changes(), expected);
        quarter = s.firstQuarter;
        wrap = s.wrapped;
        first = false;
    }
}

TEST_F(MeterPlatterOutputs, ARingStaysOffWithoutATrackAndOffTheDecks)
{
    open({platter("deck1", 1, "0-0.6"), platter("deck2", 2, "0-1"), platter("other", 3, "0-0.5"),
          platter("active", -1, "0-1")});
    // Deck 1 without a track (-1 s): about -0.55 of a turn. Channels that are
    // no deck stay off, whatever the range.
    position(-1.0, 0.5);
    EXPECT_EQ(changes(), (QStringList{"deck1 off", "deck2 on", "other off", "active off"}));
    position(0.0, -1.0);
    EXPECT_EQ(changes(), (QStringList{"deck1 on", "deck2 off"}));
}

// Eight LEDs round the platter, one eighth of a turn each: while deck 1 plays
// (positions every 33 ms), exactly one is lit and each lights once a turn.
TEST_F(MeterPlatterOutputs, APlayingDeckTurnsTheRing)
{
    QList<StateBinding> leds;
    for (int i = 0; i < 8; ++i)
        leds << platter(qPrintable(QStringLiteral("led%1").arg(i)),
                        1, qPrintable(QStringLiteral("%1-%2").arg(i / 8.0).arg((i + 1) / 8.0)));
    open(leds);
    QHash<QString, bool> lit;
    QHash<QString, int> lightings;
    const int stepsPerThreeTurns = int(3 * platterTurnSeconds / 0.033);
    for (int step = 0; step < stepsPerThreeTurns; ++step) {
        position(10.0 * platterTurnSeconds + step * 0.033);
        for (const QString& change : changes()) {
            const QStringList parts = change.split(u' ');
            const bool on = parts.at(1) == QLatin1String("on");
            lit[parts.at(0)] = on;
            lightings[parts.at(0)] += on ? 1 : 0;
        }
        EXPECT_EQ(std::count(lit.cbegin(), lit.cend(), true), 1) << "step " << step;
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(lightings.value(QStringLiteral("led%1").arg(i)), 3, 1) << "led" << i;
}

// The engine repeats both signals every 33 ms; only changes are written.
TEST_F(MeterPlatterOutputs, SteadySignalsWriteNothingAfterTheFirst)
{
    open({meter("meter", 1, "0.1-1"), platter("ring", 1, "0-0.5"), platter("ring2", 2, "0-0.5")});
    levels(visuals(0.9f, 0.0f));
    position(12.3, 40.0);
    EXPECT_EQ(changes().size(), 3);
    levels(visuals(0.9f, 0.0f), 100);
    for (int i = 0; i < 100; ++i)
        position(12.3, 40.0);
    EXPECT_EQ(changes(), QStringList{});
}

TEST(PlatterTurn, FractionsOfATurnAtThirtyThreeRevolutions)
{
    EXPECT_DOUBLE_EQ(platterTurnSeconds, 1.8181818181818181);
    struct Case {
        double position;
        double fraction;
    };
    const Case cases[] = {
        {0.0, 0.0}, {0.909090909090909, 0.5}, {1.8181818181818181 * 3 + 0.45454545454545453, 0.25},
        {-1.0, -0.55}, {-2.0, -0.1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(dj::midi::platterTurnFraction(c.position), c.fraction, 1e-9) << c.position;
}

}  // namespace
