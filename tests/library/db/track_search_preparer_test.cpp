// The search fields built on the preparer's thread, a long list in parts on
// several threads: the index taken after edits that raced its build answers
// as the record walk once it follows the list; only the newest list asked
// for is given, once; a stopped build holds nothing, a preparer destroyed
// in the middle of a build stops it, and one told to drop its lists holds
// no track afterwards.
#include "library/db/track_search_preparer.h"

#include "library/db/track_search_cases.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <vector>

namespace track_search_preparer_test {

using namespace dj::dbase;
using namespace track_search_cases;

TEST(TrackSearchPreparer, TheTakenIndexFollowsEditsMadeDuringItsBuild)
{
    QRandomGenerator random(1741);
    // Long enough to be read in parts on several threads.
    const TrackList tracks = randomTracks(25000, random);
    TrackSearchPreparer preparer;
    preparer.prepare(tracks);
    // Edits while the build runs: each lands before or after its row was
    // read, and the index must answer with the edited texts either way.
    for (int i = 0; i < 300; ++i) {
        const TrackPtr& track = tracks.at(random.bounded(int(tracks.size())));
        if (track)
            setRandomTexts(*track, random);
    }
    std::optional<TrackSearchIndex> index = preparer.take(TrackList(tracks.cbegin(), tracks.cend()));
    ASSERT_TRUE(index.has_value());
    index->follow(tracks);
    ASSERT_EQ(index->tracks(), tracks);
    for (int i = 0; i < 50; ++i) {
        const QString needle = needleOf(random);
        expectWalkAnswer(*index, tracks, needle, 1 << random.bounded(SearchFieldCount));
        expectWalkAnswer(*index, tracks, needle, (1 << SearchFieldCount) - 1);
        if (HasFailure())
            return;
    }
}

TEST(TrackSearchPreparer, GivesOnlyTheNewestListOnce)
{
    QRandomGenerator random(1742);
    const TrackList first = randomTracks(3000, random);
    const TrackList second = first.mid(0, 2000);
    TrackSearchPreparer preparer;
    preparer.prepare(first);
    preparer.prepare(second);
    EXPECT_FALSE(preparer.take(first).has_value());
    std::optional<TrackSearchIndex> index = preparer.take(second);
    ASSERT_TRUE(index.has_value());
    EXPECT_TRUE(index->holds(second));
    expectWalkAnswer(*index, second, QStringLiteral("night"), (1 << SearchFieldCount) - 1);
    EXPECT_FALSE(preparer.take(second).has_value()) << "an index is given once";

    // Asked again, the same list is built again; an empty list too.
    preparer.prepare(second);
    preparer.prepare(second);
    EXPECT_TRUE(preparer.take(second).has_value());
    preparer.prepare(TrackList());
    index = preparer.take(TrackList());
    ASSERT_TRUE(index.has_value());
    EXPECT_TRUE(index->holds(TrackList()));
}

TEST(TrackSearchPreparer, DestroyedDuringABuildStopsIt)
{
    QRandomGenerator random(1743);
    const TrackList tracks = randomTracks(20000, random);
    // A stopped build answers false and holds no list, so nobody searches a
    // part of the list as the whole.
    const std::atomic<bool> stop{true};
    TrackSearchIndex stopped;
    EXPECT_FALSE(stopped.build(tracks, &stop));
    EXPECT_FALSE(stopped.holds(tracks));
    std::vector<int> rows;
    EXPECT_TRUE(stopped.search(QStringLiteral("night"), (1 << SearchFieldCount) - 1, &rows));
    EXPECT_TRUE(rows.empty());
    stopped.follow(tracks);
    expectWalkAnswer(stopped, tracks, QStringLiteral("night"), (1 << SearchFieldCount) - 1);
    for (int round = 0; round < 3; ++round) {
        TrackSearchPreparer preparer;
        preparer.prepare(tracks);
        preparer.prepare(tracks.mid(round));
    }  // each destructor stops the build under way and waits for its thread
}

TEST(TrackSearchPreparer, DropLetsGoOfEveryTrack)
{
    QRandomGenerator random(1744);
    TrackList tracks = randomTracks(20000, random);
    const QWeakPointer<Track> first = tracks.at(0);
    TrackSearchPreparer preparer;
    preparer.drop();  // nothing asked for yet
    preparer.prepare(tracks);
    tracks.clear();
    preparer.drop();  // during the build or after it, whichever came first
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(preparer.take(TrackList()).has_value());
}

}  // namespace track_search_preparer_test
