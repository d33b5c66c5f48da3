// The track table's playlist operations over a real library and real
// playlist files in the test's HOME, with Qt's model checker attached:
// saving rows as a playlist file, showing a ready track list (with the tag
// reading it queues and a background load it gives up), emptying the table
// and deleting a playlist under a running automix walk, and the operations
// on the database's playlists with hostile rows.
#include "library/db/scan_tracks_folder_worker.h"
#include "library/db/track/track_dates.h"
#include "library/models/track_table_fixture.h"
#include "library/models/types/playlist_formats.h"
#include "library/playlists/m3u_playlist.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QSignalSpy>

#include <atomic>
#include <cstring>
#include <functional>

namespace search_table_model_playlist_test {

using namespace dj::dbase;  // the column numbers
using library_db_test::mainFile;
using library_db_test::rowTexts;
using library_db_test::run;
using library_db_test::userRoot;
using library_models_test::TrackTableFixture;

// A stored file date text that is not the modification time of the files the test makes. A track
// carrying it counts as changed, and a track without a file keeps it.
const QString kOldDate = QStringLiteral("Mon Jan 1 00:00:00 2001");

// A track that the library's table does not hold.
TrackPtr trackWithPath(const QString& path)
{
    auto track = TrackPtr::create(true);
    track->setColumn(COLUMN_absolute_path, path);
    return track;
}

// Polls like the cell tests, plus one more round of events after the loop. Signals queued just as
// the condition turned true are then delivered before the result is taken.
bool waitFor(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(120000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    QCoreApplication::processEvents();
    return done();
}

// Each test starts with an empty playlist folder and a hook that records, in `queued`, every batch
// of paths sent for tag reading together with its urgent flag. TearDown clears the folder-scan
// hook that one test sets and empties the playlist folder again.
class TrackTablePlaylists : public TrackTableFixture {
protected:
    void SetUp() override
    {
        TrackTableFixture::SetUp();
        QDir(playlistFolder()).removeRecursively();
        base = QDir(folder.path()).canonicalPath();
        HPlaylistDatabase::setProcessTracksHook([this](const QStringList& paths, bool urgent) {
            queued.append({paths, urgent});
            return false;
        });
    }
    void TearDown() override
    {
        ScanTracksFolderWorker::setHook({});
        TrackTableFixture::TearDown();
        QDir(playlistFolder()).removeRecursively();
    }
    static QString playlistFolder() { return userRoot() + QStringLiteral("Playlist"); }
    // An empty file of the test folder.
    QString makeFile(const QString& name)
    {
        // Opening the file for writing creates it empty. The path is returned even if opening
        // fails, and the failure is reported.
        const QString path = base + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
    QStringList shownPaths() const
    {
        QStringList paths;
        for (const TrackPtr& track : shownTracks())
            paths.append(track->column(COLUMN_absolute_path));
        return paths;
    }
    // Starts the automix walk over key 0 and checks it holds `count` tracks.
    void startAutomix(int count)
    {
        library()->SetPlaylist(QStringLiteral("shown"), true);
        library()->StartAutomix(0, false);
        ASSERT_EQ(library()->NumberOfAutomixTracks(), count);
    }

    struct Request {
        QStringList paths;
        bool urgent;
    };
    QTemporaryDir folder;
    QString base;
    QList<Request> queued;
};

TEST_F(TrackTablePlaylists, CreatePlaylistSavesTheLibraryTracksOfTheRows)
{
    const QString a = QStringLiteral("/music/a.mp3");
    const QString b = QStringLiteral("/music/b.MP3");
    const QString list = QStringLiteral("/music/list.m3u");
    const QString cover = QStringLiteral("/music/cover.jpg");
    const QString atRoot = QStringLiteral("/root.mp3");
    const QString unknown = QStringLiteral("/music/unknown.mp3");
    // The rows mix library tracks with a playlist file, a cover image, a track at the root and a
    // record the library does not hold. Only the library's audio tracks, including b.MP3 with its
    // upper-case suffix, end up in the file, in row order and with repeats kept.
    const TrackList rows{knownTrack(a),
                         knownTrack(list),
                         knownTrack(b),
                         knownTrack(atRoot),
                         knownTrack(cover),
                         trackWithPath(unknown)};
    const struct {
        const char* name;
        QList<int> rows;
        QStringList saved;
    } cases[] = {
        {"three rows, one a playlist file, give two tracks", {0, 1, 2}, {a, b}},
        {"a track at the root keeps one separator", {3, 0}, {atRoot, a}},
        {"rows the library does not hold are left out", {5, 2, 4}, {b}},
        {"the rows' order is kept, a repeated row is saved twice", {2, 0, 2}, {b, a, b}},
        {"no row saves an empty playlist", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show(rows);
        QList<QModelIndex> indexes;
        // Every index uses column 3; only the row of each index matters.
        for (int row : c.rows)
            indexes.append(model->index(row, 3));
        QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
        // The playlist goes to the Playlist folder as Set.m3u. The model resets once, and the
        // table and the main list then show the saved tracks.
        const QString path = model->createPlaylist(QStringLiteral("Set"), PLAYLIST_M3U, indexes);
        EXPECT_EQ(path, playlistFolder() + QStringLiteral("/Set.m3u"));
        dj::dbase::M3UPlaylist written{QFileInfo(path)};
        EXPECT_EQ(written.GetTracksPaths(), c.saved);
        EXPECT_EQ(resets.count(), 1);
        EXPECT_EQ(shownPaths(), c.saved);
        EXPECT_EQ(library()->trackList(0), shownTracks());
    }
}

TEST_F(TrackTablePlaylists, CreatePlaylistIgnoresIndexesOfNoRowOfThisTable)
{
    const QString a = QStringLiteral("/music/a.mp3");
    show({knownTrack(a), knownTrack(QStringLiteral("/music/b.mp3"))});
    // A second model over key 1, whose index belongs to a different model.
    SearchTableModel other(nullptr, 1);
    const QModelIndex stale = model->index(1, 0);
    // Showing one track again makes `stale` point past the end.
    show({library()->m_allTracksValue(a)});  // row 1 is gone
    // Of the four indexes only the last is a row of this table. The others are skipped, and the
    // table ends up showing just `a`.
    const QString path = model->createPlaylist(QStringLiteral("Odd"), PLAYLIST_PLS,
                                               {QModelIndex(), other.index(0, 0), stale, model->index(0, 0)});
    EXPECT_TRUE(path.endsWith(QStringLiteral("/Odd.pls")));
    EXPECT_EQ(shownPaths(), QStringList{a});
}

TEST_F(TrackTablePlaylists, ReplaceTracksShowsLibraryRecordsAndQueuesNewAndChangedFiles)
{
    const TrackPtr same = knownFile(base, QStringLiteral("same.mp3"));
    const TrackPtr changed = knownFile(base, QStringLiteral("changed.mp3"));
    changed->setColumn(COLUMN_file_date, kOldDate);
    const TrackPtr gone = knownTrack(base + QStringLiteral("/gone.mp3"), {{COLUMN_file_date, kOldDate}});
    const QString newPath = makeFile(QStringLiteral("new.mp3"));
    const TrackPtr fresh = TrackPtr::create(QFileInfo(newPath), false, false);
    fresh->setColumn(COLUMN_length, QStringLiteral("1.5"));
    same->setColumn(COLUMN_length, QStringLiteral("1.5"));
    // The iTunes node's own record of a known path is not the library's.
    const TrackPtr sameCopy = trackWithPath(same->column(COLUMN_absolute_path));
    const int tracksBefore = library()->m_allTracksSize();

    // The list holds a separate record of same's path, a null pointer, a changed file, a record
    // with an empty path, a file the library lacks, and a track whose file does not exist. The
    // null and empty-path entries are dropped, the copy is swapped for the library's own record,
    // and the new file is added to the library.
    TrackList given{sameCopy, TrackPtr(), changed, trackWithPath(QString()), fresh, gone};
    QSignalSpy layouts(model.get(), &QAbstractItemModel::layoutChanged);
    model->ReplaceTracks(given);

    EXPECT_EQ(shownTracks(), (TrackList{same, changed, fresh, gone}));
    EXPECT_EQ(library()->trackList(0), shownTracks());
    // The table is reordered with one layout change, not a reset.
    EXPECT_EQ(layouts.count(), 1);
    EXPECT_EQ(library()->m_allTracksValue(newPath), fresh);
    EXPECT_EQ(library()->m_allTracksSize(), tracksBefore + 1);
    // Totals truncate at each track: 1.5 + 1.5 gives 2.
    EXPECT_EQ(model->GetTotalSeconds(), 2);

    // One batch, not urgent, holds the changed file and the new file in list order. The unchanged
    // file and the missing file are not queued.
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued[0].paths, (QStringList{changed->column(COLUMN_absolute_path), newPath}));
    EXPECT_FALSE(queued[0].urgent);
    // The changed track's date text and sort value are refreshed from the file's modification
    // time.
    const QString changedDate = trackDateText(QFileInfo(changed->column(COLUMN_absolute_path)).lastModified());
    EXPECT_EQ(changed->column(COLUMN_file_date), changedDate);
    EXPECT_EQ(changed->sortValue(COLUMN_file_date), trackDateSortValue(changedDate));
    // A file that is not there keeps its date and is not read.
    EXPECT_EQ(gone->column(COLUMN_file_date), kOldDate);

    // Shown again with nothing changed: nothing is queued.
    queued.clear();
    TrackList again{same, changed};
    model->ReplaceTracks(again);
    EXPECT_TRUE(queued.isEmpty());
    EXPECT_EQ(shownTracks(), again);
}

TEST_F(TrackTablePlaylists, ReplaceTracksGivesUpAPendingFolderListing)
{
    std::atomic<bool> hold{true};
    std::atomic<int> ended{0};
    QSemaphore held;
    QSemaphore go;
    // The hook stops the folder worker at the start of its job until `go` is released, and counts
    // ended jobs, so ReplaceTracks runs while the listing is still pending.
    ScanTracksFolderWorker::setHook([&](ScanTracksFolderWorker*, ScanTracksFolderWorker::HookPoint point) {
        if (point == ScanTracksFolderWorker::HookPoint::JobStarted && hold) {
            held.release();
            go.acquire();
        } else if (point == ScanTracksFolderWorker::HookPoint::JobEnded) {
            ++ended;
        }
    });
    makeFile(QStringLiteral("listed1.mp3"));
    makeFile(QStringLiteral("listed2.mp3"));
    const TrackPtr itunes = knownFile(base, QStringLiteral("itunes.mp3"));
    QString listed = base;
    // Starts listing the test folder, which holds the two listed files and one more.
    model->filterDir(listed);
    // Waits up to 30 seconds for the worker to reach the hook.
    ASSERT_TRUE(held.tryAcquire(1, 30000));
    TrackList given{itunes};
    model->ReplaceTracks(given);
    // The worker resumes only after the replacement. Once its job has ended, the table still shows
    // only the given track, so the late listing was given up.
    go.release();
    ASSERT_TRUE(waitFor([&] { return ended > 0; }));
    EXPECT_EQ(shownTracks(), given);
    // Cleared here, before the semaphores and counters the hook refers to go out of scope at the
    // end of the test body.
    ScanTracksFolderWorker::setHook({});
}

TEST_F(TrackTablePlaylists, ClearingAndDeletingEmptyTheTableAndTheAutomixWalk)
{
    const TrackList files{knownFile(base, QStringLiteral("p1.mp3")), knownFile(base, QStringLiteral("p2.mp3")),
                          knownFile(base, QStringLiteral("p3.mp3"))};
    const struct {
        const char* name;
        std::function<void()> operation;
    } cases[] = {
        {"clearPlaylist", [&] { model->clearPlaylist(); }},
        {"deletePlaylist", [&] { model->deletePlaylist(QStringLiteral("Set.m3u")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show(files);
        // The three shown tracks are saved as Set.m3u, and the walk is then started over them.
        const QString path = library()->SavePlaylist(PLAYLIST_M3U, QStringLiteral("Set"), 0, false);
        ASSERT_TRUE(QFile::exists(path));
        startAutomix(3);
        QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
        c.operation();
        EXPECT_EQ(resets.count(), 1);
        EXPECT_EQ(model->rowCount(), 0);
        EXPECT_TRUE(library()->trackList(0).isEmpty());
        EXPECT_EQ(library()->NumberOfAutomixTracks(), 0);
        // Both operations empty the table and the walk. clearPlaylist leaves the file in place,
        // while deletePlaylist removes it; GetPlayLists reports 3 after a clear and 0 after a
        // delete.
        EXPECT_EQ(QFile::exists(path), std::strcmp(c.name, "clearPlaylist") == 0);
        EXPECT_EQ(library()->GetPlayLists().size(), std::strcmp(c.name, "clearPlaylist") == 0 ? 3 : 0);
        // Deletes the file so the next case saves it afresh.
        library()->DeletePlaylist(QStringLiteral("Set.m3u"));
    }
}

TEST_F(TrackTablePlaylists, DatabasePlaylistsShowTheirHeldTracksThatExist)
{
    const TrackPtr first = knownFile(base, QStringLiteral("first.mp3"));
    const TrackPtr changed = knownFile(base, QStringLiteral("changed.mp3"));
    changed->setColumn(COLUMN_file_date, kOldDate);
    const TrackPtr missing = knownTrack(base + QStringLiteral("/missing.mp3"));
    const QString notHeld = makeFile(QStringLiteral("not held.mp3"));
    first->setColumn(COLUMN_length, QStringLiteral("61"));
    changed->setColumn(COLUMN_length, QStringLiteral("60"));
    // These five are shown, and key 0 is saved as Db.m3u.
    show({first, missing, trackWithPath(notHeld), changed, first});
    library()->SavePlaylist(PLAYLIST_M3U, QStringLiteral("Db"), 0, false);
    QSqlDatabase* db = library()->MainDatabasePtr();
    // The playlist's id is read from its description row.
    QString id = rowTexts(db, QStringLiteral("SELECT id FROM playlistdesc WHERE name='Db.m3u'")).value(0);
    ASSERT_FALSE(id.isEmpty());
    // Hostile rows: an empty id, a folder, a relative path.
    for (const char* trackId : {"", "/", "music/first.mp3"})
        ASSERT_TRUE(run(db, QStringLiteral("INSERT INTO playlists (playlistId,trackId) VALUES (%1,'%2')")
                                .arg(id, QString::fromLatin1(trackId))));
    // The table and the walk are reset to one track before the playlist is shown.
    show({first});
    startAutomix(1);
    queued.clear();

    // Only rows naming existing library files are shown, with order and repeats kept; the missing
    // file, the unheld file and the three inserted rows drop out. Only the changed file is queued
    // for reading, and the walk is refreshed to three tracks.
    model->filterPlaylist(id);
    EXPECT_EQ(shownTracks(), (TrackList{first, changed, first}));
    // The total is 61 + 60 + 61 = 182 seconds, with the repeated track counted twice.
    EXPECT_EQ(model->GetTotalSeconds(), 61 + 60 + 61);
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued[0].paths, QStringList{changed->column(COLUMN_absolute_path)});
    EXPECT_EQ(library()->NumberOfAutomixTracks(), 3);

    // An id followed by extra SQL text shows no tracks at all.
    QString injected = id + QStringLiteral(" OR 1=1");
    model->filterPlaylist(injected);
    EXPECT_TRUE(shownTracks().isEmpty());

    // A failed query leaves the rows as they were.
    show({changed});
    ASSERT_TRUE(run(db, QStringLiteral("DROP TABLE playlists")));
    model->filterPlaylist(id);
    EXPECT_EQ(shownTracks(), TrackList{changed});

    // Renaming moves the file to the new name in the same folder.
    model->renamePlaylist(QStringLiteral("Db.m3u"), QStringLiteral("Renamed.m3u"));
    EXPECT_TRUE(QFile::exists(playlistFolder() + QStringLiteral("/Renamed.m3u")));
    EXPECT_FALSE(QFile::exists(playlistFolder() + QStringLiteral("/Db.m3u")));
}

}  // namespace search_table_model_playlist_test
