// The deck's tempo and beat grid: the beat queries of beat sync, the beat
// interval, the user's tempo edit with the grid rebuild, and the grid handed
// to an installed track scratcher, whose beat reports reach the deck.
#include "deck_on_track_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace orvane::test::deck;

// Makes the grid a single beat at firstBeat carrying the tempo, and sets the overall tempo to
// match. The beat queries below extend that one beat into a regular grid whose period is 60/bpm.
void setGrid(TestDeck& deck, double firstBeat, double bpm)
{
    deck.trackInfo.bpmResults.bpm = bpm;
    deck.trackInfo.bpmResults.beats = {dj::BeatInfo{firstBeat, float(bpm), 1.0f}};
}

// A grid from 0.5 s at 120 BPM has a beat every 0.5 s. A time on a beat gives that beat as
// previous and the following beat as next, so 1.0 gives 1.5 and 1.0. A time before the first beat,
// such as 0.2, gives 0.5 for both. With no beats, both queries give -1.
TEST(DeckBeatGrid, NextAndPreviousBeatsOnARegularGrid)
{
    TestDeck deck(1);
    EXPECT_EQ(deck.getNextBeat(1.0), -1.0) << "no beats";
    EXPECT_EQ(deck.getPreviousBeat(1.0), -1.0);
    setGrid(deck, 0.5, 120.0);
    const struct {
        double t;
        double next;
        double previous;
    } cases[] = {
        {0.2, 0.5, 0.5}, {0.5, 1.0, 0.5}, {1.2, 1.5, 1.0}, {1.0, 1.5, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_DOUBLE_EQ(deck.getNextBeat(c.t), c.next);
        EXPECT_DOUBLE_EQ(deck.getPreviousBeat(c.t), c.previous);
    }
    // At tempo 0 there is no period to step by, so even from 3.0 s the next beat is still the
    // first one, at 0.5.
    setGrid(deck, 0.5, 0.0);
    EXPECT_EQ(deck.getNextBeat(3.0), 0.5) << "a grid without a tempo has only its first beat";
}

// With a loop from 2.0 to 4.0 s, the next beat from 1.2 or from 3.3 is the loop start. A time
// before the grid's first beat, 0.2, still gives 0.5.
TEST(DeckBeatGrid, WithALoopSetTheNextBeatIsTheLoopStart)
{
    DeckOnTrack t(writeIndexWav("grid-loop.wav", 2, 6 * kRate));
    setGrid(t.deck, 0.5, 120.0);
    ASSERT_TRUE(t.deck.SetLoopStart(2.0));
    ASSERT_TRUE(t.deck.SetLoopEnd(4.0));
    EXPECT_DOUBLE_EQ(t.deck.getNextBeat(1.2), 2.0);
    EXPECT_DOUBLE_EQ(t.deck.getNextBeat(3.3), 2.0);
    EXPECT_DOUBLE_EQ(t.deck.getNextBeat(0.2), 0.5) << "before the first beat";
}

// The interval is 60/bpm, so 120 gives 0.5 and 60 gives 1.0. Both 39.9 and the negative tempo fall
// back to 1.5 s.
TEST(DeckBeatGrid, TheBeatIntervalFallsBackToOneAndAHalfSecondsBelowFortyBpm)
{
    TestDeck deck(1);
    for (const auto& [bpm, interval] : std::vector<std::pair<double, double>>{
             {39.9, 1.5}, {120.0, 0.5}, {60.0, 1.0}, {-10.0, 1.5}}) {
        deck.trackInfo.bpmResults.bpm = bpm;
        EXPECT_DOUBLE_EQ(deck.GetBeatInterval(), interval) << bpm;
    }
    // The loop leaves -10 stored, and getOriginalBPM reads it as 0.
    EXPECT_EQ(deck.getOriginalBPM(), 0.0) << "a negative tempo reads as 0";
}

// Zero, negative and NaN tempos are refused with no emission. 128 is accepted and reported as
// media info, then as bpm results. The grid is then rebuilt from its first beat at 0.5 s with
// period 60/128 = 0.46875 s over the 10 s track.
TEST(DeckBeatGrid, AnEditedTempoIsReportedAndRebuildsTheGrid)
{
    TestDeck deck(1);
    deck.trackInfo.mediaInfo.path = QStringLiteral("/music/grid.wav");
    deck.trackInfo.mediaInfo.length = 10.0;
    setGrid(deck, 0.5, 120.0);
    DeckLog log(deck);
    for (double refused : {0.0, -128.0, std::nan("")})
        EXPECT_FALSE(deck.setEditBPM(refused)) << refused;
    EXPECT_TRUE(log.emissions.empty());

    ASSERT_TRUE(deck.setEditBPM(128.0));
    EXPECT_EQ(log.codes(), (std::vector<int>{dj::AUDIO_media_info, dj::AUDIO_bpm_results}));
    EXPECT_EQ(deck.trackInfo.mediaInfo.bpm, 128.0f);
    const dj::AUDIOBPMResults& grid = deck.trackInfo.bpmResults;
    EXPECT_EQ(grid.bpm, 128.0);
    EXPECT_EQ(grid.path, deck.trackInfo.mediaInfo.path);
    // The count is 21 because 0.5 + 20 × 0.46875 = 9.875 lies below 10 s, and the next step,
    // 10.34375, does not.
    ASSERT_EQ(grid.beats.size(), 21) << "0.5 + k * 0.46875 below 10 s";
    for (int k = 0; k < grid.beats.size(); ++k) {
        EXPECT_DOUBLE_EQ(grid.beats[k].time, 0.5 + k * 60.0 / 128.0);
        EXPECT_EQ(grid.beats[k].tempo, 128.0f);
    }
    // The bpm results emission carries the rebuilt grid itself, path included.
    EXPECT_EQ(log.emissions.back().value, QVariant::fromValue(grid));
}

// On a 2 s track, a shift of 0.25 moves the first beat from 0.5 to 0.75 and sets the offset to
// 0.25, which gives beats at 0.75, 1.25 and 1.75. Shifts of -1.0 and 1.5 are refused and leave the
// first beat at 0.75. resetBpmOffset puts the offset back to 0.
TEST(DeckBeatGrid, AShiftMovesTheGridAndAddsToItsOffsetOnlyWithinTheTrack)
{
    TestDeck deck(1);
    deck.trackInfo.mediaInfo.path = QStringLiteral("/music/grid.wav");
    deck.trackInfo.mediaInfo.length = 2.0;
    setGrid(deck, 0.5, 120.0);
    EXPECT_TRUE(deck.recomputeBeatsList(0.25));
    EXPECT_EQ(deck.trackInfo.bpmResults.gridOffset, 0.25);
    EXPECT_EQ(deck.trackInfo.bpmResults.beats.size(), 3);  // 0.75, 1.25, 1.75
    EXPECT_FALSE(deck.recomputeBeatsList(-1.0));
    EXPECT_FALSE(deck.recomputeBeatsList(1.5));
    EXPECT_EQ(deck.trackInfo.bpmResults.beats.front().time, 0.75);
    deck.resetBpmOffset();
    EXPECT_EQ(deck.trackInfo.bpmResults.gridOffset, 0.0);
}

// Negative, NaN and infinite tempos fail the rebuild and keep the single beat. At tempo 0 a shift
// of 0.25 gives one beat at 0.75 with tempo 0, reported only as bpm results.
TEST(DeckBeatGrid, AtTempoZeroTheRebuiltGridIsItsFirstBeatAlone)
{
    TestDeck deck(1);
    deck.trackInfo.mediaInfo.path = QStringLiteral("/music/grid.wav");
    deck.trackInfo.mediaInfo.length = 2.0;
    setGrid(deck, 0.5, 120.0);
    for (double refused : {-120.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        deck.trackInfo.bpmResults.bpm = refused;
        EXPECT_FALSE(deck.recomputeBeatsList(0.0)) << refused;
        EXPECT_EQ(deck.trackInfo.bpmResults.beats.size(), 1) << "the grid stays as it was";
    }
    deck.trackInfo.bpmResults.bpm = 0.0;
    DeckLog log(deck);
    EXPECT_TRUE(deck.recomputeBeatsList(0.25));
    const dj::AUDIOBPMResults& grid = deck.trackInfo.bpmResults;
    ASSERT_EQ(grid.beats.size(), 1);
    EXPECT_EQ(grid.beats[0].time, 0.75);
    EXPECT_EQ(grid.beats[0].tempo, 0.0f);
    EXPECT_EQ(grid.gridOffset, 0.25);
    EXPECT_EQ(log.codes(), (std::vector<int>{dj::AUDIO_bpm_results}));
    // With only one beat, the next beat from 1.5 s is that beat at 0.75.
    EXPECT_EQ(deck.getNextBeat(1.5), 0.75) << "and the beat queries answer with it";
}

// At 48 kHz the first beat at 0.5 s is frame 24000, and the 0.5 s period is also 24000 frames. A
// +10 % pitch makes the tempo 120 × 1.1 = 132. The clock's tick period stays at one eighth of the
// unpitched 0.5 s beat.
TEST(DeckBeatGrid, TheGridReachesTheTrackScratcherAtItsRateAndItsBeatsTheDeck)
{
    const int rate = 48000;
    DeckOnTrack t(writeWav("grid-48k.wav", 2, 3 * rate, [](std::int64_t f, int) { return float(f % 100) / 100.0f; },
                           rate),
                  true);
    setGrid(t.deck, 0.5, 120.0);
    ASSERT_TRUE(t.deck.setPitch(10.0f, false));  // distributes the grid
    EXPECT_EQ(t.rig.scratcher->firstBeat(), 24000);
    EXPECT_DOUBLE_EQ(t.rig.scratcher->beatPeriod(), 24000.0);
    EXPECT_NEAR(t.deck.currentTempo(), 132.0, 1e-4);
    EXPECT_NEAR(t.deck.getBPM(), 132.0, 1e-4);
    EXPECT_NEAR(t.deck.tempoProvider().tickPeriod(), 0.5 / 8.0, 1e-12);

    t.rig.scratcher->setBeatListener(&t.deck);
    DeckLog log(t.deck);
    // Beat ids count from 0, so after the fourth beat passed (2.0 s) the reported id is 3.
    t.rig.render(2 * rate);  // 2.2 s of the track: beats at 0.5, 1.0, 1.5 and 2.0 s
    t.deck.sendCurrentBeatId();
    ASSERT_EQ(log.emissions.size(), 1u);
    EXPECT_EQ(log.emissions[0].code, dj::AUDIO_track_beat);
    EXPECT_EQ(log.emissions[0].value.toLongLong(), 3);
}

}  // namespace
