// The deck's loop: points in seconds, the hand-over to the scratcher, the
// loop report and the break on a seek that leaves the loop.
#include "deck_stream_test_support.h"
#include "scratcher_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace orvane::test::deck;

TEST(DeckLoops, WithoutATrackNothingIsLooped)
{
    TestDeck deck(1);
    EXPECT_FALSE(deck.SetLoopStart(1.0));
    EXPECT_FALSE(deck.SetLoopEnd(2.0));
    EXPECT_TRUE(deck.SetLoopStart()) << "position 0 without a scratcher";
    EXPECT_FALSE(deck.SetLoopEnd());
    EXPECT_FALSE(deck.removeLoop());
    EXPECT_FALSE(deck.isLooping());
    EXPECT_EQ(deck.GetLoopStart(), -1.0) << "no decoding buffer";
    EXPECT_EQ(deck.GetLoopLengthSeconds(), 0.0);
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
        rig.scratcher->setPlayFactor(0.0);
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
    EXPECT_EQ(got[1].value, QVariant(0.0));

    EXPECT_TRUE(deck.removeLoop());
    EXPECT_FALSE(deck.isLooping());
    EXPECT_EQ(deck.GetLoopStart(), -1.0);
    EXPECT_EQ(deck.GetLoopLengthSeconds(), 0.0);
}

TEST_F(DeckLoopsOnATrack, OnlyASeekOutsideTheLoopBreaksIt)
{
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
        ASSERT_TRUE(deck.SetLoopStart(2.0));
        ASSERT_TRUE(deck.SetLoopEnd(4.0));
        DeckLog log(deck);
        deck.breakLoopIfSeekOutOfRange(c.seek);
        EXPECT_EQ(deck.isLooping(), !c.breaks);
        const auto got = log.take();
        if (c.breaks) {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].code, dj::AUDIO_loop);
            EXPECT_EQ(got[0].value, QVariant::fromValue(dj::AUDIOLoop{-1.0, 0.0, 4.0}));
        } else {
            EXPECT_TRUE(got.empty());
        }
    }
}

}  // namespace
