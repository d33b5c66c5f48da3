// Hot cues of a deck with an installed track pair: names, positions, the
// active cue through removals, and the jump to a cue.
#include "deck_on_track_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace orvane::test::deck;

// Each test gets a freshly written 4 s track on its own deck. cue() reads lastSet, so a cue must
// be set through set() before it is read.
class DeckCues : public ::testing::Test {
protected:
    DeckCues()
        : file(writeIndexWav("cues.wav", 2, 4 * kRate))
        , t(file)
    {
    }
    // Records a test failure if the cue is unset and then gives an empty cue, so later checks
    // still run.
    dj::AudioCue cue(int number) const
    {
        EXPECT_TRUE(t.deck.isCueSet(number));
        return t.deck.isCueSet(number) ? lastSet.value(number) : dj::AudioCue();
    }
    // Sets cue `number` at `seconds` and keeps what was reported.
    void set(int number, double seconds)
    {
        DeckLog log(t.deck);
        t.deck.setCue(number, seconds);
        ASSERT_EQ(log.emissions.size(), 1u);
        ASSERT_EQ(log.emissions[0].code, dj::AUDIO_cue_set);
        lastSet.insert(number, log.emissions[0].value.value<dj::AudioCue>());
    }

    // The file must be declared before t: members are initialised in declaration order, and t is
    // built from file.
    fs::path file;
    DeckOnTrack t;
    QMap<int, dj::AudioCue> lastSet;
};

// Without a time, setCue uses the current position, so 1.0 s becomes frame kRate. A new cue is
// named "Cue 3" and becomes active. Renaming an unset cue fails. Setting cue 3 again at 2.0 s
// keeps the name "Drop".
TEST_F(DeckCues, ANewCueIsNamedAfterItsNumberAndARenamedOneKeepsItsName)
{
    ASSERT_TRUE(t.deck.setSecPosition(1.0, 0));
    DeckLog log(t.deck);
    t.deck.setCue(3);
    ASSERT_EQ(log.emissions.size(), 1u);
    auto reported = log.take()[0].value.value<dj::AudioCue>();
    EXPECT_EQ(reported.name, QStringLiteral("Cue 3"));
    EXPECT_EQ(reported.number, 3);
    EXPECT_EQ(reported.position, kRate);
    EXPECT_EQ(reported.seconds, 1.0);
    EXPECT_EQ(reported.file, QString::fromStdString(file.string()));
    EXPECT_EQ(t.deck.getActiveCue(), 3);

    EXPECT_TRUE(t.deck.setCueName(3, QStringLiteral("Drop")));
    EXPECT_FALSE(t.deck.setCueName(4, QStringLiteral("Nothing")));
    ASSERT_TRUE(t.deck.setSecPosition(2.0, 0));
    log.take();
    t.deck.setCue(3);
    reported = log.take()[0].value.value<dj::AudioCue>();
    EXPECT_EQ(reported.name, QStringLiteral("Drop"));
    EXPECT_EQ(reported.position, 2 * kRate);
}

// 1.5 s × 44100 = 66150. posIsAtCue holds only on that exact frame, and never for an unset cue.
TEST_F(DeckCues, ACueAtATimeStoresItsFrameAndTheDeckIsAtItOnlyThere)
{
    set(2, 1.5);
    EXPECT_EQ(cue(2).position, 66150);
    EXPECT_EQ(cue(2).seconds, 1.5);
    EXPECT_FALSE(t.deck.posIsAtCue(2));
    ASSERT_TRUE(t.deck.setBytesPosition(66150));
    EXPECT_TRUE(t.deck.posIsAtCue(2));
    ASSERT_TRUE(t.deck.setBytesPosition(66151));
    EXPECT_FALSE(t.deck.posIsAtCue(2));
    EXPECT_FALSE(t.deck.posIsAtCue(5));
}

// removeCue(0) removes the active cue. Each removal reports the number, then the deleted cue, and
// the lowest remaining cue becomes active: 5 is removed and 2 becomes active, 2 is removed and 9
// becomes active, and removing 9 leaves -1.
TEST_F(DeckCues, RemovingTheActiveCueMakesTheLowestRemainingOneActive)
{
    set(9, 3.0);
    set(2, 1.0);
    set(5, 2.0);
    ASSERT_EQ(t.deck.getActiveCue(), 5);
    const struct {
        int remove;
        int removed;
        int active;
    } steps[] = {{0, 5, 2}, {2, 2, 9}, {9, 9, -1}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.removed);
        const dj::AudioCue gone = cue(s.removed);
        DeckLog log(t.deck);
        t.deck.removeCue(s.remove);
        const auto got = log.take();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].code, dj::AUDIO_cue_removed);
        EXPECT_EQ(got[0].value, QVariant(s.removed));
        EXPECT_EQ(got[1].code, dj::AUDIO_cue_deleted);
        EXPECT_EQ(got[1].value.value<dj::AudioCue>(), gone);
        EXPECT_EQ(t.deck.getActiveCue(), s.active);
    }
    // With nothing active, removeCue(0) and removing the unset cue 7 both emit nothing.
    DeckLog log(t.deck);
    t.deck.removeCue(0);
    t.deck.removeCue(7);
    EXPECT_TRUE(log.emissions.empty()) << "no such cue";
}

// removeAllCues reports each number in ascending order (1, then 4) with no deleted-cue reports,
// and leaves no cue active.
TEST_F(DeckCues, RemovingAllReportsEachNumberAndNoDeletion)
{
    set(4, 2.0);
    set(1, 1.0);
    DeckLog log(t.deck);
    t.deck.removeAllCues();
    const auto got = log.take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].code, dj::AUDIO_cue_removed);
    EXPECT_EQ(got[0].value, QVariant(1));
    EXPECT_EQ(got[1].code, dj::AUDIO_cue_removed);
    EXPECT_EQ(got[1].value, QVariant(4));
    EXPECT_EQ(t.deck.getActiveCue(), -1);
    EXPECT_FALSE(t.deck.isCueSet(1));
}

// Going to an unset cue fails silently. The loop runs from 2.5 to 3.5 s, so the cue at 3.0 s keeps
// the deck looping. The cue at 0.5 s lands at frame 22050 and turns looping off.
TEST_F(DeckCues, GoingToACueSeeksThereAndMakesItActive)
{
    set(1, 0.5);
    set(2, 3.0);
    DeckLog log(t.deck);
    EXPECT_FALSE(t.deck.goToCue(7));
    EXPECT_TRUE(log.emissions.empty());

    ASSERT_TRUE(t.deck.SetLoopStart(2.5));
    ASSERT_TRUE(t.deck.SetLoopEnd(3.5));
    EXPECT_TRUE(t.deck.goToCue(2));
    EXPECT_TRUE(t.deck.isLooping()) << "the cue lies in the loop";
    EXPECT_TRUE(t.deck.goToCue(1));
    EXPECT_EQ(t.deck.getActiveCue(), 1);
    EXPECT_EQ(t.deck.getMixerBytesPosition(false), 22050u);
    EXPECT_FALSE(t.deck.isLooping()) << "the cue lies before the loop";
    const auto got = log.take();
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0].code, dj::AUDIO_goto_cue);
    EXPECT_EQ(got[0].value, QVariant(2));
    EXPECT_EQ(got[1].code, dj::AUDIO_goto_cue);
    EXPECT_EQ(got[1].value, QVariant(1));
}

// With no track loaded, neither form of setCue stores a cue or emits anything.
TEST(DeckCuesWithoutATrack, NothingIsSet)
{
    TestDeck deck(1);
    DeckLog log(deck);
    deck.setCue(1);
    deck.setCue(2, 1.0);
    EXPECT_FALSE(deck.isCueSet(1));
    EXPECT_FALSE(deck.isCueSet(2));
    EXPECT_TRUE(log.emissions.empty());
}

}  // namespace
