// The tally of this run's played marks against the marks themselves: every
// way a mark is set, cleared or goes away (the library's played track and
// clear, a track's own setter, a track removed from the library, a copy of
// a marked track), and marks changed from two threads at once. Real library
// object in the test's HOME.
#include "library/db/track/played_mark.h"

#include "library/db/library_db_test_support.h"
#include "library/db/table_track.h"

#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace played_mark_test {

using namespace library_db_test;
using dj::dbase::PlayedMark;
using dj::dbase::Track;
using dj::dbase::TrackList;
using dj::dbase::TrackPtr;

class PlayedMarks : public LibraryDatabase {
protected:
    QString pathOf(int n) const { return folder.filePath(QStringLiteral("t%1.mp3").arg(n)); }
    // Tracks of the library's all-tracks table, none marked.
    TrackList addTracks(int count)
    {
        TrackList tracks;
        for (int n = 0; n < count; ++n)
            tracks.append(tableTrack(pathOf(n)));
        return tracks;
    }
    static int markedAmong(const TrackList& tracks)
    {
        return int(
            std::count_if(tracks.begin(), tracks.end(), [](const TrackPtr& t) { return t && t->playedSinceStart(); }));
    }

    QTemporaryDir folder;
};

TEST_F(PlayedMarks, TheTallyFollowsEveryChangeOfAMark)
{
    using Step = std::function<void(TrackList&)>;
    const auto play = [this](int n) { return [this, n](TrackList&) { library()->UpdatePlayedTrack(pathOf(n)); }; };
    const auto setMark = [](int n, bool played) {
        return [n, played](TrackList& tracks) { tracks[n]->setPlayedSinceStart(played); };
    };
    const Step clear = [](TrackList&) { library()->ClearPlayedTracks(); };
    // The library lets go of the track, and so does the test.
    const auto remove = [this](int n) {
        return [this, n](TrackList& tracks) {
            library()->m_allTracksRemove(pathOf(n));
            tracks[n].reset();
        };
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int marked;   // marks alive after the steps
        int changes;  // numbered changes of marks
    };
    const Case cases[] = {
        {"one played", {play(0)}, 1, 1},
        {"played twice", {play(0), play(0)}, 1, 1},
        {"two played", {play(0), play(2)}, 2, 2},
        {"an unknown path played", {play(9)}, 0, 0},
        {"set by the track itself", {setMark(1, true)}, 1, 1},
        {"set, then unset", {setMark(1, true), setMark(1, false)}, 0, 2},
        {"an unmarked track unset", {setMark(1, false)}, 0, 0},
        {"cleared", {play(0), play(1), play(2), clear}, 0, 6},
        {"cleared, then played again", {play(0), play(1), clear, play(1)}, 1, 5},
        {"nothing played, cleared", {clear}, 0, 0},
        {"a marked track removed", {play(0), play(1), remove(0)}, 1, 3},
        {"a marked track removed, then cleared", {play(0), play(1), remove(0), clear}, 0, 4},
        {"an unmarked track removed", {play(0), remove(1)}, 1, 1},
        {"a copy of a marked track",
         {play(0), [](TrackList& tracks) { tracks.append(TrackPtr::create(*tracks[0])); }},
         1,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrackList tracks = addTracks(3);
        const int countBefore = PlayedMark::count();
        const quint64 changesBefore = PlayedMark::changes();
        for (const Step& step : c.steps)
            step(tracks);
        EXPECT_EQ(markedAmong(tracks), c.marked);
        EXPECT_EQ(PlayedMark::count() - countBefore, c.marked);
        EXPECT_EQ(PlayedMark::changes() - changesBefore, quint64(c.changes));
        library()->m_allTracksClear();
        tracks.clear();
        EXPECT_EQ(PlayedMark::count(), countBefore) << "the marks go with their tracks";
    }
}

// The save worker, the engine and the GUI touch tracks from their own
// threads: two threads set and clear marks of the same tracks at once, and
// the tally ends equal to the marks.
TEST_F(PlayedMarks, MarksChangedFromTwoThreadsAtOnce)
{
    constexpr int kTracks = 50;
    constexpr int kRounds = 200;
    TrackList tracks = addTracks(kTracks);
    const int countBefore = PlayedMark::count();
    const auto churn = [&shared = std::as_const(tracks)](int first) {
        for (int round = 0; round < kRounds; ++round)
            for (int n = first; n < kTracks; n += 2)
                shared.at(n)->setPlayedSinceStart((round + n) % 3 != 0);
    };
    std::thread other([&] {
        churn(0);
        churn(1);
    });
    for (int round = 0; round < 4; ++round) {
        churn(1);
        library()->ClearPlayedTracks();
    }
    other.join();
    EXPECT_EQ(PlayedMark::count() - countBefore, markedAmong(tracks));
}

}  // namespace played_mark_test
