// The deck's loop: points in seconds, the hand-over to the scratcher, the
// loop report, the break on a seek that leaves the loop, the snap to the
// beat grid, the loop-length selector and running-loop mode.
#include "deck_stream_test_support.h"
#include "scratcher_test_support.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

using namespace orvane::test::deck;

TEST(DeckLoops, WithoutATrackNothingIsLooped)
{
    TestDeck deck(1);
    EXPECT_FALSE(deck.SetLoopStart(1.0));
    EXPECT_FALSE(deck.SetLoopEnd(2.0));
    // With no scratcher the current position reads as 0, so the start can be set there; the end
    // cannot, since it would not come after the start.
    EXPECT_TRUE(deck.SetLoopStart()) << "position 0 without a scratcher";
    EXPECT_FALSE(deck.SetLoopEnd());
    EXPECT_FALSE(deck.removeLoop());
    EXPECT_FALSE(deck.isLooping());
    // -1 is the value for no loop start.
    EXPECT_EQ(deck.GetLoopStart(), -1.0) << "no decoding buffer";
    EXPECT_EQ(deck.GetLoopLengthSeconds(), 0.0);
    // With no track or grid the length in beats is kept unchecked, even 128.
    deck.SetLoopLength(128.0);  // stored as given
    EXPECT_EQ(deck.GetLoopLengthBeats(), 128.0);
}

// A deck whose track scratcher plays a 44.1 kHz file of about 6 s; the
// scratcher and its ring buffer outlive the deck.
class DeckLoopsOnATrack : public ::testing::Test {
protected:
    DeckLoopsOnATrack()
        : rig(writeIndexWav("deck-loops.wav", 2, 4 * B))
        , deck(1)
    {
        // Play factor 0 keeps the scratcher's position still, so the loop tests act on a fixed
        // position.
        rig.scratcher->setPlayFactor(0.0);
        // The deck only borrows the scratcher and ring buffer; the rig is declared first, so it is
        // built before the deck and destroyed after it.
        deck.scratcher().SetPlayScratcher(rig.scratcher.get(), rig.ring.get());
    }

    ScratchRig rig;
    TestDeck deck;
};

TEST_F(DeckLoopsOnATrack, AnEndAfterTheStartIsHandedToTheScratcher)
{
    EXPECT_TRUE(deck.SetLoopStart(2.0));
    EXPECT_FALSE(deck.SetLoopEnd(2.0)) << "end equal to start";
    EXPECT_EQ(rig.scratcher->loop(), nullptr);
    EXPECT_FALSE(deck.isLooping());

    EXPECT_TRUE(deck.SetLoopEnd(4.0));
    EXPECT_TRUE(deck.isLooping());
    ASSERT_NE(rig.scratcher->loop(), nullptr);
    // Seconds become frames at 44.1 kHz: 2 s gives 88200 and 4 s gives 176400.
    EXPECT_EQ(rig.scratcher->loop()->start, quint64(88200));
    EXPECT_EQ(rig.scratcher->loop()->end, quint64(176400));
    EXPECT_DOUBLE_EQ(deck.GetLoopStart(), 2.0);
    EXPECT_DOUBLE_EQ(deck.GetLoopEnd(), 4.0);
    EXPECT_DOUBLE_EQ(deck.GetLoopLengthSeconds(), 2.0);

    DeckLog log(deck);
    deck.sendLoopInfo();
    const auto got = log.take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].code, dj::AUDIO_loop);
    EXPECT_EQ(got[0].value, QVariant::fromValue(dj::AUDIOLoop{2.0, 2.0, 4.0}));
    EXPECT_EQ(got[1].code, dj::AUDIO_loop_beats);
    // There is no grid here, so the loop's length in beats is reported as 0.
    EXPECT_EQ(got[1].value, QVariant(0.0));

    EXPECT_TRUE(deck.removeLoop());
    EXPECT_FALSE(deck.isLooping());
    EXPECT_EQ(deck.GetLoopStart(), -1.0);
    EXPECT_EQ(deck.GetLoopLengthSeconds(), 0.0);
}

TEST_F(DeckLoopsOnATrack, OnlyASeekOutsideTheLoopBreaksIt)
{
    // A seek keeps the loop from just under two frames before its start through its end itself;
    // 1.5 frames before stays in, 3 frames before breaks it.
    const struct {
        double seek;
        bool breaks;
    } cases[] = {
        {3.0, false},
        {4.0, false},                  // the end itself keeps it
        {2.0 - 1.5 / 44100.0, false},  // less than two frames before the start
        {2.0 - 3.0 / 44100.0, true},
        {1.0, true},
        {4.01, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seek);
        // The loop is set again each round because a case that breaks it removes it.
        ASSERT_TRUE(deck.SetLoopStart(2.0));
        ASSERT_TRUE(deck.SetLoopEnd(4.0));
        DeckLog log(deck);
        deck.breakLoopIfSeekOutOfRange(c.seek);
        EXPECT_EQ(deck.isLooping(), !c.breaks);
        const auto got = log.take();
        if (c.breaks) {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].code, dj::AUDIO_loop);
            // A break sends exactly one loop report, with start -1 and length 0.
            EXPECT_EQ(got[0].value, QVariant::fromValue(dj::AUDIOLoop{-1.0, 0.0, 4.0}));
        } else {
            EXPECT_TRUE(got.empty());
        }
    }
}

// The grid of the snapping cases: first beat at frame 22050 of the 44.1 kHz
// track, 120 BPM (a beat of 22050 frames).
constexpr double kFrame = 1.0 / kRate;

double atFrame(double frame)
{
    // The quarter frame keeps floating-point error from landing the time just under the wanted
    // frame; it still truncates to that frame.
    return (frame + 0.25) * kFrame;  // a quarter frame in: truncates to `frame`
}

std::optional<qint64> frameOf(double seconds)
{
    // -1 means no point and maps to an empty optional, so a missing point compares equal to a
    // case's empty field.
    if (seconds == -1.0)
        return std::nullopt;
    return std::llround(seconds * kRate);
}

QStringList gDebugLines;

// Message handler that collects each Qt log line, so a test can count the deck's debug output.
void keepDebugLine(QtMsgType, const QMessageLogContext&, const QString& text) { gDebugLines.append(text); }

class DeckLoopSnapping : public DeckLoopsOnATrack {
protected:
    // A single beat at 0.5 s (frame 22050) at 120 BPM sets the grid: one beat every 22050 frames.
    DeckLoopSnapping() { grid(120.0f); }
    void grid(float tempo) { deck.trackInfo.bpmResults.beats = {dj::BeatInfo{0.5, tempo, 1.0f}}; }
};

TEST_F(DeckLoopSnapping, PointsSnapToTheNearestBeatAndLoopsLastABeat)
{
    const struct {
        const char* name;
        std::optional<qint64> start;  // set unsnapped first
        std::optional<qint64> end;    // then set with snap; without one the start is set with snap
        std::optional<qint64> startAfter;
        std::optional<qint64> endAfter;
        bool looping;
    } cases[] = {
        {"a start rounds to the nearest beat", 40000, {}, 44100, {}, false},
        {"half a beat past a beat rounds up", 55125, {}, 66150, {}, false},
        {"a start before the first beat takes the first beat", 10000, {}, 22050, {}, false},
        {"an end rounds a tenth of a beat early", 44100, 60000, 44100, 66150, true},
        {"a loop is at least one beat long", 44100, 48000, 44100, 66150, true},
        {"an end 0.4 beat past a beat takes the next one", 44100, 75000, 44100, 88200, true},
        {"an end before the first beat ends a beat after it", {}, 10000, {}, 44100, false},
        {"an end snapped before the start stays there", 88200, 30000, 88200, 22050, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from no loop, so an earlier case's start cannot join in.
        deck.removeLoop();
        // Only cases with both points set the start first, unsnapped; cases with only an end snap
        // it with no start at all.
        if (c.start && c.end) {
            ASSERT_TRUE(deck.SetLoopStart(atFrame(double(*c.start))));
        }
        if (c.end) {
            EXPECT_EQ(deck.SetLoopEnd(atFrame(double(*c.end)), true, true), c.looping);
        } else {
            ASSERT_TRUE(deck.SetLoopStart(atFrame(double(*c.start)), true));
        }
        EXPECT_EQ(frameOf(deck.GetLoopStart()), c.startAfter);
        EXPECT_EQ(frameOf(deck.GetLoopEnd()), c.endAfter);
        EXPECT_EQ(deck.isLooping(), c.looping);
    }
}

TEST_F(DeckLoopSnapping, WithoutEasyLoopOrTempoThePointsStayAsSet)
{
    // With easy loop off, snapping is asked for but the points stay on the frames given.
    deck.setEasyLoopMode(false);
    ASSERT_TRUE(deck.SetLoopStart(atFrame(40000), true));
    ASSERT_TRUE(deck.SetLoopEnd(atFrame(60000), true, true));
    EXPECT_EQ(frameOf(deck.GetLoopStart()), 40000);
    EXPECT_EQ(frameOf(deck.GetLoopEnd()), 60000);

    deck.removeLoop();
    deck.setEasyLoopMode(true);
    grid(0.0f);
    gDebugLines.clear();
    // The handler is restored right after the two calls, so only their output is counted and a
    // failing check below still logs normally.
    const QtMessageHandler previous = qInstallMessageHandler(keepDebugLine);
    const bool start = deck.SetLoopStart(atFrame(40000), true);
    const bool end = deck.SetLoopEnd(atFrame(60000), true, true);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(start);
    EXPECT_TRUE(end);
    EXPECT_EQ(frameOf(deck.GetLoopStart()), 40000);
    EXPECT_EQ(frameOf(deck.GetLoopEnd()), 60000);
    // Tempo 0 cannot snap: each of the two calls logs this line once and keeps its point
    // unsnapped.
    EXPECT_EQ(gDebugLines.count(QStringLiteral("Could not resizeLoopToBeats() BPM is 0")), 2)
        << gDebugLines.join('|').toStdString();
}

TEST_F(DeckLoopsOnATrack, ANegativeTimeIsTheFirstFrame)
{
    ASSERT_TRUE(deck.SetLoopStart(-3.0));
    EXPECT_EQ(deck.GetLoopStart(), 0.0);
    EXPECT_TRUE(deck.SetLoopEnd(1.0));
    // -0.5 s clamps to frame 0, which is not after the start at 0; the end is still stored there,
    // as the next check shows.
    EXPECT_FALSE(deck.SetLoopEnd(-0.5)) << "an end at frame 0 is not after the start";
    EXPECT_EQ(deck.GetLoopEnd(), 0.0);
}

TEST_F(DeckLoopsOnATrack, TheSelectorHalvesAndDoublesBetweenItsLimits)
{
    // The selector moves in powers of two from 1/32 to 64 beats; only the exact limits stop it, so
    // 48, a value off that scale, doubles to 96.
    const struct {
        const char* name;
        double from;
        dj::UIValueEnum direction;
        bool looping;
        double to;
        std::optional<double> reported;
    } cases[] = {
        {"from none, a decrement chooses 1/32 silently", 0.0, dj::VALUE_decrement, false, 0.03125, {}},
        {"from none, an increment doubles 1/32", 0.0, dj::VALUE_increment, false, 0.0625, 0.0625},
        {"while looping the report is 0", 0.0, dj::VALUE_increment, true, 0.0625, 0.0},
        {"at 64 an increment does nothing", 64.0, dj::VALUE_increment, false, 64.0, {}},
        {"at 1/32 a decrement does nothing", 0.03125, dj::VALUE_decrement, false, 0.03125, {}},
        {"4 halves to 2", 4.0, dj::VALUE_decrement, false, 2.0, 2.0},
        {"the limits are exact values: 48 doubles to 96", 48.0, dj::VALUE_increment, false, 96.0, 96.0},
        {"another direction only reports", 8.0, dj::VALUE_set, false, 8.0, 8.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        deck.removeLoop();
        // The looping case needs a loop running while the selector moves, because then the report
        // carries 0.
        if (c.looping) {
            ASSERT_TRUE(deck.SetLoopStart(1.0));
            ASSERT_TRUE(deck.SetLoopEnd(2.0));
        }
        // Written directly, so the starting value needs no earlier moves.
        deck.loopSelection = c.from;
        DeckLog log(deck);
        deck.moveLoopSelection(c.direction);
        EXPECT_EQ(deck.loopSelection, c.to);
        const auto got = log.take();
        if (c.reported) {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].code, dj::AUDIO_loop_beats);
            EXPECT_EQ(got[0].value, QVariant(*c.reported));
        } else {
            EXPECT_TRUE(got.empty());
        }
    }
}

TEST_F(DeckLoopsOnATrack, RunningLoopModeCannotChangeWhileLooping)
{
    ASSERT_TRUE(deck.SetLoopStart(1.0));
    ASSERT_TRUE(deck.SetLoopEnd(2.0));
    DeckLog log(deck);
    // While a loop runs the change is refused silently: the mode stays off and nothing is
    // reported.
    deck.setRunningLoopMode(true);
    EXPECT_FALSE(deck.getRunningLoopMode());
    EXPECT_TRUE(log.take().empty());

    deck.removeLoop();
    deck.setRunningLoopMode(true);
    EXPECT_TRUE(deck.getRunningLoopMode());
    const auto got = log.take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].code, dj::AUDIO_running_loop_mode);
    EXPECT_EQ(got[0].value, QVariant(true));
}

}  // namespace
