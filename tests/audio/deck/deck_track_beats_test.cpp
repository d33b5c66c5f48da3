// The beats of the deck's track: the scratcher reports them to the deck in
// the mixing thread, and the engine's tick publishes the latest once.
#include "deck_stream_test_support.h"
#include "scratcher_test_support.h"
#include "support/allocation_watch.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace orvane::test::deck;
using orvane::test::AllocationCounts;
using orvane::test::AllocationWatch;

TEST(DeckTrackBeats, ABeatFromTheMixingThreadIsReportedOnce)
{
    TestDeck deck(2);
    DeckLog log(deck);
    deck.sendCurrentBeatId();
    EXPECT_TRUE(log.take().empty()) << "no beat yet";

    std::thread mixing([&deck] { deck.receiveBeatFromTrack(7, 12.5); });
    mixing.join();
    deck.sendCurrentBeatId();
    deck.sendCurrentBeatId();
    auto got = log.take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].code, dj::AUDIO_track_beat);
    EXPECT_EQ(got[0].channel, 2);
    EXPECT_EQ(got[0].value, QVariant(qlonglong(7)));

    // The idle clock (-1) is not reported, and the same beat after it is new again.
    deck.receiveBeatFromTrack(-1, 13.0);
    deck.sendCurrentBeatId();
    deck.receiveBeatFromTrack(7, 13.5);
    deck.sendCurrentBeatId();
    got = log.take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].value, QVariant(qlonglong(7)));
}

TEST(DeckTrackBeats, BeatsOfThePlayingTrackReachTheDeckWithoutAllocating)
{
    ScratchRig rig(writeWav("deck-beats.wav", 2, 8 * B, [](std::int64_t f, int c) { return sineSample(f, 330.0 + c); }));
    TestDeck deck(1);
    DeckLog log(deck);
    dj::AUDIOBPMResults grid;  // a beat every 0.5 s from 0.1 s
    grid.beats = {dj::BeatInfo{0.1, 120.0f, 1.0f}};
    rig.scratcher->setBeatInfo(grid, kRate);
    rig.scratcher->setBeatListener(&deck);
    std::vector<float> out(std::size_t(2 * 2 * kRate));
    rig.pull(out.data(), kRate / 4);  // warm up

    AllocationCounts counts;
    {
        AllocationWatch watch;
        rig.pull(out.data(), 2 * kRate, 512);
        counts = watch.counts();
    }
    EXPECT_EQ(counts, AllocationCounts{});

    deck.sendCurrentBeatId();
    deck.sendCurrentBeatId();
    const auto got = log.take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].code, dj::AUDIO_track_beat);
    const qlonglong beat = got[0].value.toLongLong();
    EXPECT_GE(beat, 3) << "2.25 s of play cross the beats at 0.1, 0.6, 1.1, 1.6 and 2.1 s";
    EXPECT_LE(beat, 4);
    rig.scratcher->setBeatListener(nullptr);
}

}  // namespace
