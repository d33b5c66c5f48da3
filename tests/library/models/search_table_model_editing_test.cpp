// Editing the track table's rows over a real library in the test's HOME,
// with Qt's model checker attached and an automix walk over the table's
// list: removing rows with and without the Control flag and with a search
// shown, dropping repeated tracks, shuffling against a plain replay of its
// draws, the random bounds, and a playlist file written back after a removal.
#include "library/models/track_table_fixture.h"
#include "library/playlists/m3u_playlist.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <algorithm>
#include <climits>
#include <functional>

namespace search_table_model_editing_test {

using namespace dj::dbase;  // the column numbers
using library_db_test::userRoot;
using library_models_test::TrackTableFixture;

// Ten real files, t0 to t9, are made in a temporary folder and registered with the library before
// each test. TearDown clears the fixed shuffle seed, which is process-wide, so later tests draw
// freely again.
class TrackTableEditing : public TrackTableFixture {
protected:
    void SetUp() override
    {
        TrackTableFixture::SetUp();
        // Track paths are built on the folder's canonical path, with symlinks resolved.
        base = QDir(folder.path()).canonicalPath();
        for (int i = 0; i < 10; ++i)
            tracks.append(knownFile(base, QStringLiteral("t%1.mp3").arg(i)));
        library()->SetPlaylist(QStringLiteral("shown"), true);
    }
    void TearDown() override
    {
        SearchTableModel::setShuffleSeed(std::nullopt);
        TrackTableFixture::TearDown();
    }
    // The tracks at these positions of `tracks`.
    TrackList at(const QList<int>& positions) const
    {
        TrackList picked;
        for (int i : positions)
            picked.append(tracks.at(i));
        return picked;
    }
    // Shows the list and starts the automix walk over it; then puts `later`
    // under key 0 behind the walk's back, so that only a refresh makes the
    // walk see it.
    void showUnderAutomix(const TrackList& list, const TrackList& later)
    {
        // The walk is started over `list`.
        show(list);
        library()->StartAutomix(0, false);
        ASSERT_EQ(library()->NumberOfAutomixTracks(), list.size());
        show(later);
        ASSERT_EQ(library()->NumberOfAutomixTracks(), list.size());
    }

    QTemporaryDir folder;
    QString base;
    TrackList tracks;  // t0 .. t9, files of the test folder
};

TEST_F(TrackTableEditing, RemoveItemTakesExactlyTheListedRows)
{
    const QList<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Rows may come in any order, repeated or out of range. In every case each named row inside 0
    // to 9 is removed once, and the result is the same with or without Control. For example {4, 4}
    // removes t4 once, and {-1, 10, 3, INT_MAX, INT_MIN} removes only t3.
    const struct {
        const char* name;
        QList<int> rows;
        bool control;
        QList<int> left;
    } cases[] = {
        {"2, 5 with Control", {2, 5}, true, {0, 1, 3, 4, 6, 7, 8, 9}},
        {"5, 2 with Control", {5, 2}, true, {0, 1, 3, 4, 6, 7, 8, 9}},
        {"2, 5 without Control", {2, 5}, false, {0, 1, 3, 4, 6, 7, 8, 9}},
        {"5, 2 without Control", {5, 2}, false, {0, 1, 3, 4, 6, 7, 8, 9}},
        {"2, 7 without Control", {2, 7}, false, {0, 1, 3, 4, 5, 6, 8, 9}},
        {"1, 2 without Control", {1, 2}, false, {0, 3, 4, 5, 6, 7, 8, 9}},
        {"2, 0 without Control", {2, 0}, false, {1, 3, 4, 5, 6, 7, 8, 9}},
        {"a range selected upwards", {7, 6, 5, 4, 3}, false, {0, 1, 2, 8, 9}},
        {"a row listed twice", {4, 4}, false, {0, 1, 2, 3, 5, 6, 7, 8, 9}},
        {"rows out of range are ignored", {-1, 10, 3, INT_MAX, INT_MIN}, false, {0, 1, 2, 4, 5, 6, 7, 8, 9}},
        {"an empty list removes nothing", {}, true, all},
        {"every row without Control", all, false, {}},
        {"every row with Control, backwards", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The walk is started over three tracks and must follow the table.
        showUnderAutomix(at({0, 1, 2}), tracks);
        QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
        QSignalSpy layouts(model.get(), &QAbstractItemModel::layoutChanged);
        // Each call gives one reset and one layout change, even for an empty row list.
        model->RemoveItem(c.rows, c.control);
        EXPECT_EQ(shownTracks(), at(c.left));
        // The library's list under key 0 follows the table.
        EXPECT_EQ(library()->trackList(0), at(c.left));
        EXPECT_EQ(resets.count(), 1);
        EXPECT_EQ(layouts.count(), 1);
        EXPECT_EQ(library()->NumberOfAutomixTracks(), c.left.size());
    }
}

TEST_F(TrackTableEditing, RemovingOneEntryOfATrackListedTwiceKeepsTheOther)
{
    // t0 appears at rows 0 and 2.
    const TrackList list = at({0, 1, 0, 2});
    for (bool control : {false, true}) {
        SCOPED_TRACE(control);
        show(list);
        // Removing row 2 drops only the second t0, and removing row 0 drops only the first, so
        // rows are removed by position even when their track repeats.
        model->RemoveItem({2}, control);
        EXPECT_EQ(shownTracks(), at({0, 1, 2}));
        show(list);
        model->RemoveItem({0}, control);
        EXPECT_EQ(shownTracks(), at({1, 0, 2}));
    }
}

TEST_F(TrackTableEditing, RemovingASearchRowTakesEveryEntryOfItsTrackOutOfTheMainList)
{
    // The main list is t0, t1, t0, t3, t4 while the search shows t3, t0. Removing search row 1
    // (t0) takes both t0 entries out of the main list. Rows outside the two search rows, such as 3
    // and -1, change nothing, even though row 3 exists in the main list.
    const struct {
        const char* name;
        QList<int> rows;
        TrackList search;
        TrackList main;
    } cases[] = {
        {"search row 1", {1}, at({3}), at({1, 3, 4})},
        {"both search rows", {1, 0}, {}, at({1, 4})},
        // Row 3 exists in the main list, not in the search list.
        {"a row beyond the search list", {3, -1}, at({3, 0}), at({0, 1, 0, 3, 4})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showUnderAutomix(at({0, 1}), at({0, 1, 0, 3, 4}));
        model->showSearchResult(at({3, 0}), QStringLiteral("t"));
        ASSERT_EQ(shownTracks(), at({3, 0}));
        QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
        model->RemoveItem(c.rows, false);
        EXPECT_EQ(resets.count(), 1);
        EXPECT_EQ(shownTracks(), c.search);  // the search text keeps the search list shown
        EXPECT_EQ(library()->trackList(0), c.main);
        EXPECT_EQ(library()->NumberOfAutomixTracks(), c.main.size());
        // Clears the search so the next case starts from the main list.
        model->showSearchResult({}, QString());
    }
}

TEST_F(TrackTableEditing, RemoveDuplicateItemsKeepsTheFirstEntryOfEachRecordInOrder)
{
    // Another record of t1's path.
    const TrackPtr twin = TrackPtr::create(QFileInfo(tracks[1]->column(COLUMN_absolute_path)), false, false);
    // Duplicates are found by record, not by path: `twin` shares t1's path, yet both stay. When
    // nothing is dropped, the walk keeps its one track (t5) rather than being refreshed, but the
    // model still resets once.
    const struct {
        const char* name;
        TrackList list;
        TrackList kept;
        bool refreshed;  // the walk follows the new list
    } cases[] = {
        {"repeats", at({4, 2, 4, 0, 2, 9, 4}), at({4, 2, 0, 9}), true},
        {"two records of one path both stay", {tracks[1], tracks[3], twin, tracks[3]}, {tracks[1], tracks[3], twin},
         true},
        {"only a path repeats", {tracks[1], twin}, {tracks[1], twin}, true},
        {"no repeats: nothing changes", at({3, 1, 2}), at({3, 1, 2}), false},
        {"an empty list", {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showUnderAutomix(at({5}), c.list);
        QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
        model->RemoveDuplicateItems();
        EXPECT_EQ(shownTracks(), c.kept);
        EXPECT_EQ(library()->trackList(0), c.kept);
        EXPECT_EQ(resets.count(), 1);
        EXPECT_EQ(library()->NumberOfAutomixTracks(), c.refreshed ? c.kept.size() : 1);
    }
}

// Duplicates are dropped from the main list under key 0 while a search is shown. The search list,
// with its own repeat of t1, stays shown as it was.
TEST_F(TrackTableEditing, RemoveDuplicateItemsWorksOnTheMainListUnderASearch)
{
    show(at({0, 1, 0}));
    model->showSearchResult(at({1, 1}), QStringLiteral("t1"));
    model->RemoveDuplicateItems();
    EXPECT_EQ(library()->trackList(0), at({0, 1}));
    EXPECT_EQ(shownTracks(), at({1, 1}));
}

// The draws of a shuffle replayed on a plain list: a number modulo n + 1,
// drawn again when it is n, picks the entry to take out next.
TrackList replayedShuffle(const TrackList& list, quint32 seed)
{
    QRandomGenerator random(seed);
    TrackList source = list;
    TrackList result;
    while (!source.isEmpty()) {
        const quint32 n = quint32(source.size());
        // For three entries a draw is taken modulo 4. A 0, 1 or 2 takes that entry out; a 3 is
        // thrown away and drawn again, so the replay has to use the generator draw for draw as the
        // model does.
        const quint32 i = random.generate() % (n + 1);
        if (i == n)
            continue;
        result.append(source.takeAt(i));
    }
    return result;
}

TEST_F(TrackTableEditing, ShuffleIsAPermutationDrawnFromItsSeed)
{
    // Sizes run from empty to 1000, each with three seeds; the list steps by 7 through the ten
    // files.
    for (int n : {0, 1, 2, 3, 10, 57, 1000}) {
        TrackList list;
        for (int i = 0; i < n; ++i)
            list.append(tracks.at((i * 7) % tracks.size()));  // repeats from 10 on
        for (quint32 seed : {0U, 1U, 999U}) {
            SCOPED_TRACE(testing::Message() << n << " tracks, seed " << seed);
            SearchTableModel::setShuffleSeed(seed);
            show(list);
            QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
            model->shuffle();
            const TrackList shuffled = library()->trackList(0);
            // The model's order must equal the replay. The shown table and the main list must then
            // be the same, after exactly one reset.
            EXPECT_EQ(shuffled, replayedShuffle(list, seed));
            EXPECT_EQ(shownTracks(), shuffled);
            EXPECT_EQ(resets.count(), 1);
            TrackList sortedBefore = list;
            TrackList sortedAfter = shuffled;
            // Sorting both lists by record address compares them as multisets, so the check holds
            // with repeated tracks: the shuffle neither loses nor adds entries.
            const auto byAddress = [](const TrackPtr& a, const TrackPtr& b) {
                return std::less<const Track*>()(a.data(), b.data());
            };
            std::sort(sortedBefore.begin(), sortedBefore.end(), byAddress);
            std::sort(sortedAfter.begin(), sortedAfter.end(), byAddress);
            EXPECT_EQ(sortedAfter, sortedBefore);
            // For 57 and 1000 entries these seeds give an order other than the input. Smaller
            // lists are not checked this way, since 0 or 1 entries cannot change order.
            if (n >= 57) {
                EXPECT_NE(shuffled, list);
            }
        }
    }
}

TEST_F(TrackTableEditing, ShuffleLetsTheAutomixWalkFollowAndKeepsTheSearchList)
{
    SearchTableModel::setShuffleSeed(7);
    // The walk covers t0 and t1 while the main list holds all ten files.
    showUnderAutomix(at({0, 1}), tracks);
    model->showSearchResult(at({2, 5}), QStringLiteral("x"));
    // The shuffle reorders the main list by the seed-7 draws and refreshes the walk to ten tracks.
    // The search list, t2 and t5, stays shown as it was.
    model->shuffle();
    EXPECT_EQ(library()->NumberOfAutomixTracks(), tracks.size());
    EXPECT_EQ(library()->trackList(0), replayedShuffle(tracks, 7));
    EXPECT_EQ(shownTracks(), at({2, 5}));
    // An empty list stays empty and still refreshes the walk.
    model->showSearchResult({}, QString());
    // The walk starts over t0 and the table is then emptied; shuffling the empty list refreshes
    // the walk down to 0.
    showUnderAutomix(at({0}), {});
    model->shuffle();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(library()->NumberOfAutomixTracks(), 0);
}

TEST_F(TrackTableEditing, RandomizeStaysWithinItsBounds)
{
    SearchTableModel::setShuffleSeed(3);
    model->shuffle();  // seeds the generator
    const struct {
        int first;
        int second;
        int low;
        int high;
    } cases[] = {
        {0, 3, 0, 3}, {3, 0, 0, 3}, {-2, -2, -2, -2}, {INT_MIN, INT_MAX, INT_MIN, INT_MAX}, {INT_MAX - 1, INT_MAX, INT_MAX - 1, INT_MAX},
    };
    // For each pair, 400 draws must stay inside the bounds. Reversed bounds such as 3, 0 still
    // give the range 0 to 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ", " << c.second);
        QSet<int> seen;
        for (int draw = 0; draw < 400; ++draw) {
            const int value = model->randomize(c.first, c.second);
            ASSERT_GE(value, c.low);
            ASSERT_LE(value, c.high);
            seen.insert(value);
        }
        // The span is taken in 64 bits, because INT_MAX - INT_MIN overflows int. A range of at
        // most four values must show every value in 400 draws: four for 0 to 3, one for -2 to -2,
        // two for the top pair.
        if (qint64(c.high) - c.low < 4) {
            EXPECT_EQ(seen.size(), qint64(c.high) - c.low + 1);  // every value comes up
        }
    }
}

TEST_F(TrackTableEditing, RowsRemovedFromAPlaylistLeaveItsFileOnceWrittenBack)
{
    // A playlist file under the user root lists the ten files, one path per line after the #EXTM3U
    // header.
    const QString path = userRoot() + QStringLiteral("Playlist/ten.m3u");
    QDir().mkpath(QFileInfo(path).path());
    QStringList lines{QStringLiteral("#EXTM3U")};
    for (const TrackPtr& track : tracks)
        lines.append(track->column(COLUMN_absolute_path));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines.join(QLatin1Char('\n')).toUtf8());
    }
    // Loads the file into key 0, so the table shows t0 to t9.
    library()->FillPlaylistTracks(path, 0);
    ASSERT_EQ(shownTracks(), tracks);
    // Rows 2 and 7 go, and UpdatePlaylist then writes key 0 back to the same file.
    model->RemoveItem({2, 7}, false);
    library()->UpdatePlaylist(path, 0);
    QStringList expected;
    for (const TrackPtr& track : at({0, 1, 3, 4, 5, 6, 8, 9}))
        expected.append(track->column(COLUMN_absolute_path));
    // Reading the file back gives the eight remaining paths in order.
    EXPECT_EQ(M3UPlaylist(QFileInfo(path)).GetTracksPaths(), expected);
    // Removed so the file does not reach later tests that share the same HOME.
    QFile::remove(path);
}

}  // namespace search_table_model_editing_test
