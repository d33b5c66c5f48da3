// The library's tag reading over real MP3 files (encoded by ffmpeg, tagged
// by TagLib) and a real main database: the merge into the library's tracks
// and its saves, the requests of GetMediaInfo, concurrent first requests, a
// request arriving as the thread ends, and the shut-down during a run. The
// thread is held by its test hook where a test needs it; nothing sleeps.
#include "library/db/file_info_thread.h"
#include "library/db/library_db_test_support.h"
#include "library/db/tag_read_gate.h"
#include "library/models/tags/tag_writers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include <atomic>
#include <climits>
#include <thread>

namespace library_tag_reading_test {

using namespace library_db_test;
using dj::dbase::FileInfoThread;
using dj::dbase::Track;
using dj::dbase::TrackList;
using dj::dbase::TrackPtr;
using tag_read_gate::installReadGate;
using tag_read_gate::ReadGate;

// Passed to Cleanup in savedRows; it returns true whatever it is given.
bool keepSaving(int, void*)
{
    return true;
}

struct UiAction {
    dj::UIActionEnum action;
    QString text;
};

// Opens the main database and starts the save worker for each test, then records the library's UI
// actions, table-update batch sizes and finished scans.
class LibraryTagReading : public LibraryDatabase {
protected:
    void SetUp() override
    {
        LibraryDatabase::SetUp();
        library()->LoadDatabase(mainFile());  // starts the save worker
        watch(library());
    }
    void TearDown() override
    {
        // Clears the reader thread's hook before the library goes. The hooks capture test locals
        // by reference, and if left installed they would outlive them.
        FileInfoThread::setHook({});
        LibraryDatabase::TearDown();
    }
    void watch(HPlaylistDatabase* db)
    {
        // db is the receiver context, so each connection ends with the library object.
        QObject::connect(db, &HPlaylistDatabase::send_ui_action, db,
                         [this](dj::UIActionEnum action, int, const dj::control_value& value) {
                             actions.append({action, value.text});
                         });
        // qOverload picks the TrackList overload of updateTracksTable, which records one entry per
        // batch with its size.
        QObject::connect(db, qOverload<TrackList, bool>(&HPlaylistDatabase::updateTracksTable), db,
                         [this](const TrackList& list, bool) { tableUpdates.append(list.size()); });
        // The QString overload counts only the calls that pass finished = true.
        QObject::connect(db, qOverload<QString, bool>(&HPlaylistDatabase::updateTracksTable), db,
                         [this](const QString&, bool finished) { scansFinished += finished ? 1 : 0; });
    }
    // A tagged MP3 "<name>.mp3": title "<name> title", artist "<name> artist",
    // genre "House" and, when given, a BPM frame.
    QString taggedFile(const QString& name, const QString& bpm = QString())
    {
        const QString path = folder.filePath(name + QStringLiteral(".mp3"));
        // QFile::copy does not overwrite, so an earlier copy is removed first.
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(tags_test::plainFile(QStringLiteral("mp3")), path));
        // Makes the copy writable by its owner so the tags can be written into it, whatever the
        // source's permissions.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        tags_test::tagMp3(path, 4, [&](TagLib::ID3v2::Tag* tag) {
            tag->setTitle(tags_test::utf8(name + QStringLiteral(" title")));
            tag->setArtist(tags_test::utf8(name + QStringLiteral(" artist")));
            tag->setGenre("House");
            if (!bpm.isEmpty())
                tags_test::addTextFrame(tag, "TBPM", TagLib::String::Latin1, tags_test::utf8(bpm));
        });
        return path;
    }
    // The file's track, put into the all-tracks table (tags not read).
    TrackPtr knownTrack(const QString& path)
    {
        // A track known only by its file, tags not read, added to the library's all-tracks table.
        auto track = TrackPtr::create(QFileInfo(path), false, false);
        library()->m_allTracksInsert(path, track);
        return track;
    }
    // Lets the tag thread end and delivers its results to the library.
    void finishReading()
    {
        // Waits only when a reader thread exists; processEvents then delivers its queued results
        // to the library.
        if (FileInfoThread* thread = library()->fileInfoThread())
            thread->wait();
        QCoreApplication::processEvents();
    }
    int actionsFor(dj::UIActionEnum action, const QString& text) const
    {
        int count = 0;
        // Counts the actions that match both kind and text, so each file's announcement can be
        // checked once.
        for (const UiAction& a : actions)
            count += a.action == action && a.text == text ? 1 : 0;
        return count;
    }
    // The saved rows (absolute path|title|bpm), read after the shut-down.
    QStringList savedRows()
    {
        // Cleanup writes out the pending saves before the table is read. Because it shuts the
        // library down, the tests call savedRows last.
        HPlaylistDatabase::Cleanup(keepSaving, nullptr);
        return rowTexts(library()->MainDatabasePtr(),
                        QStringLiteral("SELECT absolutepath, title, bpm FROM tracks ORDER BY absolutepath"));
    }

    QTemporaryDir folder;
    QList<UiAction> actions;
    QList<qsizetype> tableUpdates;
    int scansFinished = 0;
};

TEST_F(LibraryTagReading, ThirtyFilesGetTheirTagsAreSavedAndAnnounced)
{
    QStringList paths;
    QList<TrackPtr> tracks;
    for (int i = 0; i < 30; ++i) {
        // Zero-padded names (song00 ... song29) make the sort by absolutepath at 659 follow i;
        // without the padding, song10 would sort before song2.
        paths.append(taggedFile(QStringLiteral("song%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("124")));
        tracks.append(knownTrack(paths.last()));
    }
    library()->ProcessTracks(paths, false);
    finishReading();

    QStringList expectedRows;
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(paths[i].toStdString());
        const QString name = QFileInfo(paths[i]).completeBaseName();
        EXPECT_EQ(tracks[i]->getTitle(), name + QStringLiteral(" title"));
        EXPECT_EQ(tracks[i]->getArtist(), name + QStringLiteral(" artist"));
        EXPECT_EQ(tracks[i]->getGenre(), QStringLiteral("House"));
        EXPECT_EQ(tracks[i]->column(dj::dbase::COLUMN_bpm), QStringLiteral("124"));
        EXPECT_GT(tracks[i]->column(dj::dbase::COLUMN_length).toDouble(), 1.0);
        EXPECT_TRUE(tracks[i]->tagsRead());
        EXPECT_TRUE(tracks[i]->tagsLoaded());
        // Each file is announced exactly once, with its path as the text.
        EXPECT_EQ(actionsFor(dj::ACTION_database, paths[i]), 1);
        expectedRows.append(paths[i] + QLatin1Char('|') + name + QStringLiteral(" title|124"));
    }
    // Results reach the tracks table in batches of 11, 11 and 8, which add up to the 30 files.
    EXPECT_EQ(tableUpdates, (QList<qsizetype>{11, 11, 8}));
    EXPECT_EQ(scansFinished, 1);
    EXPECT_EQ(actionsFor(dj::ACTION_tags_to_read_number, QStringLiteral("0")), 2);  // last file, empty queue
    // The read genre becomes known to the genre colours.
    EXPECT_TRUE(library()->genreColors().contains(QStringLiteral("House")));
    EXPECT_EQ(savedRows(), expectedRows);
}

TEST_F(LibraryTagReading, GetMediaInfoQueuesReadsAndReturnsTheTagsOnceRead)
{
    const QString fresh = taggedFile(QStringLiteral("fresh"));
    // The file is unknown to the library, so the first call returns no title and only queues a
    // read.
    dj::AUDIOTrackInfo info = library()->GetMediaInfo(fresh, false, -1, dj::ANALYZE_background);
    EXPECT_TRUE(info.mediaInfo.title.isEmpty());
    finishReading();
    info = library()->GetMediaInfo(fresh, false, -1, dj::ANALYZE_background);
    EXPECT_EQ(info.mediaInfo.title, QStringLiteral("fresh title"));
    EXPECT_EQ(info.mediaInfo.artist, QStringLiteral("fresh artist"));

    // A known track whose tags were never read is read next, and handed over
    // at once, while a folder's files wait.
    QStringList folderFiles;
    for (int i = 0; i < 13; ++i)
        folderFiles.append(taggedFile(QStringLiteral("dir%1").arg(i, 2, 10, QLatin1Char('0'))));
    const QString known = taggedFile(QStringLiteral("known"));
    const TrackPtr track = knownTrack(known);
    ReadGate gate;
    // From here the gate holds the reader, so a request can arrive while the folder's files are
    // still queued.
    gate.allow(0);
    installReadGate(gate);
    library()->ProcessTracks(folderFiles, false);
    gate.waitForFiles(1);
    // Asked while the reader is held after its first folder file; the order checked below shows
    // known read right after dir00, ahead of dir01 and the rest.
    info = library()->GetMediaInfo(known, false, -1, dj::ANALYZE_background);
    EXPECT_EQ(info.mediaInfo.title, QStringLiteral("known"));  // what is known now: the file name
    gate.allow(LLONG_MAX);
    finishReading();
    EXPECT_TRUE(gate.order().startsWith(QStringLiteral("dir00 known "))) << gate.order().toStdString();
    // Entry 0 belongs to fresh. Then comes a batch of one, the known track alone, before the first
    // batch of 11 folder files.
    EXPECT_EQ(tableUpdates.mid(1, 2), (QList<qsizetype>{1, 11}));  // after fresh: the urgent hand-over
    EXPECT_EQ(library()->GetMediaInfo(known, false, -1, dj::ANALYZE_background).mediaInfo.title,
              QStringLiteral("known title"));
    EXPECT_TRUE(track->tagsLoaded());

    // Tags once read are not asked for again.
    const int before = int(tableUpdates.size());
    library()->GetMediaInfo(known, false, -1, dj::ANALYZE_background);
    finishReading();
    EXPECT_EQ(int(tableUpdates.size()), before);
}

struct MergeCase {
    const char* name;
    const char* libraryBpm;
    const char* tagBpm;  // "" for no BPM frame
    const char* mergedBpm;
};

TEST_F(LibraryTagReading, MergeKeepsTheLibrarysBpmAndSkipsGoneFiles)
{
    // The library's BPM wins unless it is empty or "0". An empty BPM with no BPM frame in the tag
    // merges as "0".
    const MergeCase cases[] = {
        {"analysed Bpm stays", "128", "127.5", "128"},
        {"empty Bpm takes the tag", "", "127.5", "127.5"},
        {"empty Bpm without a tag BPM", "", "", "0"},
        {"Bpm 0 from a first load takes the tag", "0", "127.5", "127.5"},
    };
    QStringList paths;
    QList<TrackPtr> tracks;
    for (const MergeCase& c : cases) {
        // The case name, with spaces made underscores, serves as the file name.
        paths.append(taggedFile(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')),
                                QString::fromLatin1(c.tagBpm)));
        tracks.append(knownTrack(paths.last()));
        tracks.last()->setColumn(dj::dbase::COLUMN_bpm, QString::fromLatin1(c.libraryBpm));
    }
    const QString deleted = taggedFile(QStringLiteral("deleted"));
    const TrackPtr deletedTrack = knownTrack(deleted);
    deletedTrack->setColumn(dj::dbase::COLUMN_artist, QStringLiteral("old artist"));
    const QString dropped = taggedFile(QStringLiteral("dropped"));
    knownTrack(dropped);

    // The files are read; then, before the merge, one file goes away and
    // another path leaves the library.
    library()->ProcessTracks(paths + QStringList{deleted, dropped}, false);
    // The reads are finished but not yet merged: their results are still queued until
    // processEvents.
    library()->fileInfoThread()->wait();
    ASSERT_TRUE(QFile::remove(deleted));
    library()->m_allTracksRemove(dropped);
    // The merge runs now. It skips the deleted file, whose track keeps "old artist" and stays
    // unread, and the path that left the library.
    QCoreApplication::processEvents();

    for (qsizetype i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(tracks[i]->column(dj::dbase::COLUMN_bpm), QString::fromLatin1(cases[i].mergedBpm));
        EXPECT_TRUE(tracks[i]->tagsRead());
    }
    EXPECT_EQ(deletedTrack->getArtist(), QStringLiteral("old artist"));
    EXPECT_FALSE(deletedTrack->tagsRead());
    EXPECT_EQ(actionsFor(dj::ACTION_database, deleted), 0);
    EXPECT_EQ(actionsFor(dj::ACTION_database, dropped), 0);
    EXPECT_FALSE(library()->m_allTracksContains(dropped));
    const QStringList rows = savedRows();
    // Only the four case files are saved; the deleted and dropped paths have no rows.
    EXPECT_EQ(rows.size(), paths.size()) << rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(rows.filter(QStringLiteral("deleted")).isEmpty());
    EXPECT_TRUE(rows.filter(QStringLiteral("dropped")).isEmpty());
}

TEST_F(LibraryTagReading, ARequestAsTheThreadEndsIsReadWithoutAnotherRequest)
{
    const QString first = taggedFile(QStringLiteral("first"));
    const QString late = taggedFile(QStringLiteral("late"));
    knownTrack(first);
    const TrackPtr lateTrack = knownTrack(late);
    std::atomic<bool> injected{false};
    std::atomic<bool> launched{false};
    std::thread requester;
    FileInfoThread::setHook([&](FileInfoThread* thread, FileInfoThread::HookPoint point, const QString&) {
        // Acts once, at the first moment the reader finds its queue empty; exchange makes any
        // later call return at once.
        if (point != FileInfoThread::HookPoint::QueueEmpty || injected.exchange(true))
            return;
        // Another thread asks now, while this loop is ending; the hook
        // returns once the path is queued.
        requester = std::thread([&] { library()->ProcessTracks({late}, false); });
        launched = true;
        // Holds the reader until the second path is queued, so it is queued while the read loop is
        // ending. The test then expects it read with no further request.
        while (thread->pendingCount() == 0)
            std::this_thread::yield();
    });
    library()->ProcessTracks({first}, false);
    // requester is assigned on the reader thread. Joining it before that assignment would join an
    // empty std::thread, which throws.
    while (!launched)
        std::this_thread::yield();
    requester.join();
    finishReading();
    EXPECT_TRUE(lateTrack->tagsRead());
    EXPECT_EQ(lateTrack->getTitle(), QStringLiteral("late title"));
}

TEST_F(LibraryTagReading, TwoFirstRequestsAtOnceMakeOneReader)
{
    QStringList left;
    QStringList right;
    QList<TrackPtr> tracks;
    for (int i = 0; i < 8; ++i) {
        left.append(taggedFile(QStringLiteral("left%1").arg(i)));
        right.append(taggedFile(QStringLiteral("right%1").arg(i)));
        tracks << knownTrack(left.last()) << knownTrack(right.last());
    }
    QMutex seenMutex;
    QSet<FileInfoThread*> readers;
    FileInfoThread::setHook([&](FileInfoThread* thread, FileInfoThread::HookPoint, const QString&) {
        // The hook may be called from more than one thread, so the set is guarded.
        const QMutexLocker locker(&seenMutex);
        readers.insert(thread);
    });
    std::atomic<int> ready{0};
    auto request = [&](const QStringList& paths) {
        // A two-thread barrier: both requests go out at about the same time, each asking as the
        // first request.
        ++ready;
        while (ready < 2)
            std::this_thread::yield();
        library()->ProcessTracks(paths, false);
    };
    std::thread a(request, left);
    std::thread b(request, right);
    a.join();
    b.join();
    finishReading();
    // Every hook call came from the same reader thread, and all sixteen tracks are read.
    EXPECT_EQ(readers.size(), 1);
    for (const TrackPtr& track : tracks)
        EXPECT_TRUE(track->tagsRead()) << track->column(dj::dbase::COLUMN_absolute_path).toStdString();
}

TEST_F(LibraryTagReading, CleanupDuringARunFinishesTheCurrentFileAndDropsTheRest)
{
    QStringList paths;
    QList<TrackPtr> tracks;
    for (int i = 0; i < 6; ++i) {
        paths.append(taggedFile(QStringLiteral("run%1").arg(i)));
        tracks.append(knownTrack(paths.last()));
    }
    ReadGate gate;
    // The gate lets the first files through and then holds the reader.
    gate.allow(2);
    installReadGate(gate);
    library()->ProcessTracks(paths, false);
    gate.waitForFiles(3);
    FileInfoThread* thread = library()->fileInfoThread();
    // Opens the gate only once the reader has seen the stop, so the file it holds finishes after
    // Cleanup has begun.
    std::thread releaser([&] {
        while (!thread->stopped())
            std::this_thread::yield();
        gate.allow(LLONG_MAX);
    });
    // Blocks until the reader ends; the releaser lets it do so.
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
    releaser.join();
    QCoreApplication::processEvents();
    // Three files were read, and the remaining three were dropped without being read.
    EXPECT_EQ(gate.order(), QStringLiteral("run0 run1 run2"));
    // Even the three files already read have no tags merged, and nothing reaches the tracks table.
    for (const TrackPtr& track : tracks)
        EXPECT_FALSE(track->tagsRead());
    EXPECT_TRUE(rowTexts(library()->MainDatabasePtr(), QStringLiteral("SELECT title FROM tracks")).isEmpty());
}

} // namespace library_tag_reading_test
