// The deck's transport and positions on an installed track pair: what each
// transport operation emits and leaves, the refusals without a scratcher,
// seeks by frames, seconds and UI value read back, and the held seek.
#include "deck_on_track_support.h"

#include "app/vocabulary/control_value.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using namespace orvane::test::deck;

using Emitted = std::vector<std::pair<int, QVariant>>;

// Reduces the emissions to code and value pairs so a case can compare them with a brace list; the
// channel is dropped.
Emitted emitted(const std::vector<DeckEmission>& got)
{
    Emitted e;
    for (const DeckEmission& g : got)
        e.emplace_back(g.code, g.value);
    return e;
}

// before runs ahead of the log, so its emissions are not counted; act must return true; playFactor
// and seconds are checked afterwards.
struct TransportCase {
    const char* name;
    std::function<void(TestDeck&)> before;
    std::function<bool(TestDeck&)> act;
    Emitted expected;
    double playFactor;
    double seconds;  // position afterwards
};

TEST(DeckTransport, EachOperationEmitsAndLeavesTheScratcherAsExpected)
{
    const auto nothing = [](TestDeck&) {};
    const auto playingAtOneSecond = [](TestDeck& d) {
        d.play();
        d.setSecPosition(1.0, 0);
    };
    // Stop, for example, starts from playing at 1 s and emits pause then stop, leaving factor 0 at
    // 0 s. Play with the device disabled returns true yet emits nothing and does not start.
    const TransportCase cases[] = {
        {"play with the device absent", [](TestDeck& d) { d.setCurrentDeviceEnabled(false); },
         [](TestDeck& d) { return d.play(); }, {}, 0.0, 0.0},
        {"play", [](TestDeck& d) { d.setCueing(true); }, [](TestDeck& d) { return d.play(); },
         {{dj::AUDIO_cue_preview, false}, {dj::AUDIO_smart_cue_preview, false}, {dj::AUDIO_play, 0}}, 1.0, 0.0},
        {"pause", playingAtOneSecond, [](TestDeck& d) { return d.pause(); }, {{dj::AUDIO_pause, 0}}, 0.0, 1.0},
        {"stop", playingAtOneSecond, [](TestDeck& d) { return d.stop(); },
         {{dj::AUDIO_pause, 0}, {dj::AUDIO_stop, 0}}, 0.0, 0.0},
        {"restart", playingAtOneSecond, [](TestDeck& d) { return d.restart(); },
         {{dj::AUDIO_pause, 0},
          {dj::AUDIO_stop, 0},
          {dj::AUDIO_cue_preview, false},
          {dj::AUDIO_smart_cue_preview, false},
          {dj::AUDIO_play, 0}},
         1.0, 0.0},
        {"reverse", nothing, [](TestDeck& d) { return d.setPlayReverse(5); }, {{dj::AUDIO_reverse, 1}}, 0.0, 0.0},
    };
    for (const TransportCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new file and deck, so no case's state reaches the next.
        DeckOnTrack t(writeIndexWav("transport.wav", 2, 3 * kRate));
        c.before(t.deck);
        DeckLog log(t.deck);
        EXPECT_TRUE(c.act(t.deck));
        EXPECT_EQ(emitted(log.take()), c.expected);
        EXPECT_EQ(t.rig.scratcher->playFactor(), c.playFactor);
        EXPECT_DOUBLE_EQ(t.deck.getOriginalSecPosition(), c.seconds);
        // The play case turns cueing on beforehand; play clears it and emits both previews as
        // false.
        EXPECT_FALSE(t.deck.isCueing());
    }
}

TEST(DeckTransport, ReverseIsSetAndClearedOnTheScratcher)
{
    DeckOnTrack t(writeIndexWav("transport-reverse.wav", 2, kRate));
    // A non-zero argument sets reverse and 0 clears it; the case above passes 5 and sees reverse
    // emitted as 1.
    ASSERT_TRUE(t.deck.setPlayReverse(1));
    EXPECT_TRUE(t.rig.scratcher->reverse());
    EXPECT_TRUE(t.deck.isPlayingReverse());
    ASSERT_TRUE(t.deck.setPlayReverse(0));
    EXPECT_FALSE(t.deck.isPlayingReverse());
}

TEST(DeckTransport, WithoutAScratcherEveryOperationFailsAndNothingIsEmitted)
{
    TestDeck deck(1);
    DeckLog log(deck);
    EXPECT_FALSE(deck.play());
    EXPECT_FALSE(deck.pause());
    EXPECT_FALSE(deck.stop());
    EXPECT_FALSE(deck.restart());
    EXPECT_FALSE(deck.setPlayReverse(1));
    EXPECT_FALSE(deck.isPlayingReverse());
    EXPECT_FALSE(deck.setSecPosition(1.0, 0));
    // setBytesPosition and setPositionFromUIValue succeed without a scratcher, while
    // setSecPosition fails.
    EXPECT_TRUE(deck.setBytesPosition(100)) << "nothing to move, nothing refused";
    EXPECT_TRUE(deck.setPositionFromUIValue(dj::control_value{}));
    EXPECT_EQ(deck.getSecPosition(), 0.0);
    EXPECT_EQ(deck.getMixerBytesPosition(false), 0u);
    // The size is reported in frames: the track of 3 s reads back as 3 * kRate.
    EXPECT_EQ(deck.getBytesSize(), 0);
    EXPECT_EQ(deck.getNumChannels(), 0);
    EXPECT_TRUE(log.emissions.empty());
}

TEST(DeckPositions, SeeksGoThroughThePendingPositionAndReadBack)
{
    DeckOnTrack t(writeIndexWav("positions.wav", 2, 3 * kRate));
    EXPECT_DOUBLE_EQ(t.deck.getOriginalLength(), 3.0);
    EXPECT_EQ(t.deck.getBytesSize(), 3 * kRate);
    EXPECT_TRUE(t.deck.isStereo());

    ASSERT_TRUE(t.deck.setSecPosition(1.5, 0));
    // 1.5 s becomes frame 66150, that is 1.5 x 44100, and 22050 below is 0.5 s.
    EXPECT_EQ(t.rig.scratcher->pendingPosition(), 66150);
    EXPECT_EQ(t.deck.getMixerBytesPosition(false), 66150u);
    EXPECT_DOUBLE_EQ(t.deck.getOriginalSecPosition(), 1.5);

    ASSERT_TRUE(t.deck.setBytesPosition(22050));
    EXPECT_DOUBLE_EQ(t.deck.getOriginalSecPosition(), 0.5);
    EXPECT_EQ(t.deck.getMixerBytesPosition(false), 22050u);

    // A negative time clamps to frame 0.
    ASSERT_TRUE(t.deck.setSecPosition(-2.0, 0));
    EXPECT_EQ(t.deck.getMixerBytesPosition(false), 0u) << "a time before the start is frame 0";

    // At twice the speed the listener's time line runs at half the source's.
    ASSERT_TRUE(t.deck.setSecPosition(1.0, 0));
    // Pitch 100 doubles the speed, so 1.0 s of source reads as 0.5 s and the 3 s track as 1.5 s.
    ASSERT_TRUE(t.deck.setPitch(100.0f, false));
    EXPECT_NEAR(t.deck.getSecPosition(), 0.5, 1e-6);
    EXPECT_NEAR(t.deck.getCurrentLength(), 1.5, 1e-6);

    // Half-way on the UI scale is half-way through the file.
    dj::control_value half;
    // 16383 is half of 32766, so the seek lands at 1.5 s of 3, within one frame.
    half.value = 16383.0;
    ASSERT_TRUE(t.deck.setPositionFromUIValue(half));
    EXPECT_NEAR(t.deck.getOriginalSecPosition(), 1.5, 1.0 / kRate);
}

TEST(DeckPositions, ASeekLeavingTheLoopDropsItUnlessAskedToKeepIt)
{
    DeckOnTrack t(writeIndexWav("positions-loop.wav", 2, 6 * kRate));
    ASSERT_TRUE(t.deck.SetLoopStart(2.0));
    ASSERT_TRUE(t.deck.SetLoopEnd(4.0));
    // With the second argument 1, a seek outside the loop keeps it; the later seek with 0 drops
    // it.
    ASSERT_TRUE(t.deck.setSecPosition(1.0, 1));
    EXPECT_TRUE(t.deck.isLooping());
    ASSERT_TRUE(t.deck.setSecPosition(3.0, 0));
    EXPECT_TRUE(t.deck.isLooping()) << "inside the loop";
    ASSERT_TRUE(t.deck.setSecPosition(1.0, 0));
    EXPECT_FALSE(t.deck.isLooping());
}

TEST(DeckPositions, AHeldSeekPastTheEndStopsAtZeroAndMovesOnFromThere)
{
    DeckOnTrack t(writeIndexWav("seek-forward.wav", 2, 3 * kRate));
    ASSERT_TRUE(t.deck.setSecPosition(2.5, 0));
    DeckLog log(t.deck);
    // Starting past the end emits pause and stop and lands at 0 s; each onTimer_seek then steps by
    // the 1 s given.
    t.deck.seek_timer_start(1.0);
    EXPECT_TRUE(t.deck.is_timer_seeking());
    EXPECT_EQ(log.codes(), (std::vector<int>{dj::AUDIO_pause, dj::AUDIO_stop}));
    EXPECT_DOUBLE_EQ(t.deck.getOriginalSecPosition(), 0.0);

    t.deck.seek_timer_start(-1.0);  // already running: ignored
    runSlot(t.deck, "onTimer_seek");
    EXPECT_DOUBLE_EQ(t.deck.getOriginalSecPosition(), 1.0);
    runSlot(t.deck, "onTimer_seek");
    EXPECT_DOUBLE_EQ(t.deck.getOriginalSecPosition(), 2.0);
    t.deck.seek_timer_stop();
    EXPECT_FALSE(t.deck.is_timer_seeking());
}

TEST(DeckPositions, AHeldSeekBackwardBeforeTheStartLandsOnZero)
{
    DeckOnTrack t(writeIndexWav("seek-backward.wav", 2, 3 * kRate));
    ASSERT_TRUE(t.deck.setSecPosition(1.0, 0));
    // From 1 s, a step of -2 s lands on 0 s with the scratcher stopped.
    t.deck.seek_timer_start(-2.0);
    EXPECT_DOUBLE_EQ(t.deck.getOriginalSecPosition(), 0.0);
    EXPECT_EQ(t.rig.scratcher->playFactor(), 0.0);
    t.deck.seek_timer_stop();
}

}  // namespace
