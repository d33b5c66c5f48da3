// The library's folder import over real MP3 files and a real main database:
// what a second import stores and queues, the progress and end messages, an
// import that survives a restart, a folder given as the run ends, a deck's
// lookup racing the import, and the shut-down during an import.
#include "library/db/file_info_thread.h"
#include "library/db/library_db_test_support.h"
#include "library/db/stick_volume.h"
#include "library/db/system_dirs_thread.h"
#include "library/models/tags/tag_writers.h"
#include "library/models/types/volume_roots.h"

#include "platform/sound/sample_format.h"
#include "platform/sound/wav_header.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QMutex>
#include <QtCore/QSemaphore>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlDatabase>

#include <atomic>
#include <thread>

namespace library_import_test {

using namespace library_db_test;
using dj::dbase::FileInfoThread;
using dj::dbase::SystemDirsThread;
using dj::dbase::TrackList;
using dj::dbase::TrackPtr;

// Given to Cleanup instead of the null the base fixture passes. It ignores both arguments and
// answers true to every call, and it is used wherever a test reads the stored rows afterwards.
bool keepSaving(int, void*) { return true; }

// Each test starts from a loaded, empty main database and records three things: the user messages
// as (action, text) pairs, every show_stop_analyze flag, and each path the tag reader was about to
// read.
class LibraryImport : public LibraryDatabase {
protected:
    void SetUp() override
    {
        LibraryDatabase::SetUp();
        library()->LoadDatabase(mainFile());
        // The library is the context object, so the lambda that captures this fixture is
        // disconnected when Cleanup destroys the instance.
        QObject::connect(library(), &HPlaylistDatabase::send_ui_action, library(),
                         [this](dj::UIActionEnum action, int, const dj::control_value& value) {
                             actions.append({action, value.text});
                         });
        QObject::connect(library(), &HPlaylistDatabase::show_stop_analyze, library(),
                         [this](bool show) { stopAnalyzeShown.append(show); });
        // The hook runs on the tag-reading thread, so `read` is only touched under readLock. Only
        // BeforeFile is counted, which makes `read` a list of the files whose tags were read.
        FileInfoThread::setHook([this](FileInfoThread*, FileInfoThread::HookPoint point, const QString& path) {
            if (point == FileInfoThread::HookPoint::BeforeFile) {
                const QMutexLocker locker(&readLock);
                read.append(path);
            }
        });
    }
    // The hooks are set through static setters and capture this fixture. They are cleared after
    // the base TearDown has ended the library and its threads; left set, they would call into a
    // destroyed fixture during the next test.
    void TearDown() override
    {
        LibraryDatabase::TearDown();
        FileInfoThread::setHook({});
        SystemDirsThread::setHook({});
        HPlaylistDatabase::setAnalyzeHooks({}, {});
    }
    QString taggedFile(const QString& name)
    {
        // The canonical path is what the tests look up in the library and compare with stored
        // rows, even when the temporary folder is reached through a symlink.
        const QString path = QDir(folder.path()).canonicalPath() + QLatin1Char('/') + name + QStringLiteral(".mp3");
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(QFile::copy(tags_test::plainFile(QStringLiteral("mp3")), path));
        // The owner gets write permission so the tag writer can change the copy whatever
        // permissions the plain source file carries.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        tags_test::tagMp3(path, 4, [&](TagLib::ID3v2::Tag* tag) {
            // The title is the last path part plus " title". For example, "sub/c" gives "c title"
            // and the artist is always "Artist".
            tag->setTitle(tags_test::utf8(QFileInfo(name).fileName() + QStringLiteral(" title")));
            tag->setArtist(tags_test::utf8(QStringLiteral("Artist")));
        });
        return path;
    }
    // Lets the import and the tag reading end and delivers their reports.
    void finishImport()
    {
        // A single pass is not enough: the folder walk's reports, delivered by processEvents, may
        // start the tag-reading thread. The second round waits for that thread and delivers its
        // reports. A thread that does not exist is skipped.
        for (int round = 0; round < 2; ++round) {
            if (SystemDirsThread* thread = library()->sysDirsThread())
                thread->wait();
            QCoreApplication::processEvents();
            if (FileInfoThread* thread = library()->fileInfoThread())
                thread->wait();
            QCoreApplication::processEvents();
        }
    }
    int actionsOf(dj::UIActionEnum action) const
    {
        int count = 0;
        for (const auto& a : actions)
            count += a.first == action ? 1 : 0;
        return count;
    }
    QStringList readPaths()
    {
        const QMutexLocker locker(&readLock);
        return read;
    }
    // Cleanup with keepSaving writes the tracks and ends the instance. library() then yields a
    // fresh one whose main database shows what reached the file. Ordering by path lets callers
    // compare against sorted path lists.
    QStringList savedRows()
    {
        HPlaylistDatabase::Cleanup(keepSaving, nullptr);
        return rowTexts(library()->MainDatabasePtr(),
                        QStringLiteral("SELECT absolutepath, title, artist FROM tracks ORDER BY absolutepath"));
    }

    QTemporaryDir folder;
    // Kept in arrival order, so tests can check both counts and exact texts.
    QList<std::pair<dj::UIActionEnum, QString>> actions;
    QList<bool> stopAnalyzeShown;
    // Guards `read`, which the tag-reading thread appends to while the test thread reads it.
    QMutex readLock;
    QStringList read;
};

// The first import reads tags; two later imports of the same folder must neither read them again
// nor replace the records, and must not queue an analysis twice.
TEST_F(LibraryImport, SecondImportStoresNothingNewAndQueuesOnlyWhatIsNotPending)
{
    QStringList paths;
    for (const char* name : {"a", "b", "sub/c"})
        paths.append(taggedFile(QString::fromLatin1(name)));
    // The tag thread reads in no fixed order, so both this list and the read paths are sorted
    // before they are compared.
    paths.sort();
    library()->PopulateFilesInDirs(folder.path(), true);
    finishImport();
    EXPECT_EQ(library()->m_allTracksSize(), 3);
    QStringList firstRead = readPaths();
    firstRead.sort();
    EXPECT_EQ(firstRead, paths);
    EXPECT_TRUE(actions.contains(std::pair{dj::ACTION_update_tracks_indexes, QStringLiteral("3")}));
    EXPECT_EQ(actionsOf(dj::ACTION_scan_files_finished), 1);
    QList<TrackPtr> tracks;
    for (const QString& path : paths)
        tracks.append(library()->m_allTracksValue(path));

    struct Request {
        QString path;
        int channel;
        dj::enAnalyzePriority priority;
    };
    QList<Request> requests;
    QMutex requestsLock;
    // Requests may arrive from the import's own thread, hence the lock. No second hook is needed.
    HPlaylistDatabase::setAnalyzeHooks(
        [&](const QString& path, float, int channel, dj::enAnalyzePriority priority) {
            const QMutexLocker locker(&requestsLock);
            requests.append({path, channel, priority});
        },
        {});
    for (int round = 0; round < 2; ++round) {
        library()->PopulateFilesInDirs(folder.path(), false);
        finishImport();
    }
    EXPECT_EQ(readPaths().size(), 3);  // no tag read again
    EXPECT_EQ(library()->m_allTracksSize(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(library()->m_allTracksValue(paths[i]), tracks[i]);  // the first records stay
    // Six is three files times two rounds: every round asks for each file. The pending queue below
    // still holds three, so the second round's requests did not add duplicates.
    ASSERT_EQ(requests.size(), 6);
    for (const Request& r : requests) {
        EXPECT_EQ(r.channel, 0);
        EXPECT_EQ(r.priority, dj::ANALYZE_background);
    }
    EXPECT_EQ(library()->pendingAnalysis().size(), 3);
    // One true per re-import round; the first import set no hook and nothing is expected from it
    // here.
    EXPECT_EQ(stopAnalyzeShown, (QList<bool>{true, true}));
    EXPECT_EQ(actionsOf(dj::ACTION_scan_files_finished), 3);
    library()->StopAnalyze();
    QStringList rows = savedRows();
    EXPECT_EQ(rows.size(), 3);
}

// The import thread hands records over in lists: a known one among them
// leaves the new ones before and after it stored.
TEST_F(LibraryImport, AKnownRecordAmongNewOnesIsSkippedAndEveryNewOneIsStored)
{
    // These records name files that do not exist. The stored rows therefore show the base name as
    // title and NULL as artist, since no tag was read.
    const QString root = QDir(folder.path()).canonicalPath() + QLatin1Char('/');
    const auto record = [&root](const char* name) {
        return TrackPtr::create(QFileInfo(root + QLatin1String(name)), false, false);
    };
    const TrackPtr known = record("known.mp3");
    // `known` goes into the in-memory map only, never into a row, so only first and last appear in
    // the saved rows.
    library()->m_allTracksInsert(root + QStringLiteral("known.mp3"), known);
    const TrackPtr first = record("first.mp3");
    const TrackPtr again = record("known.mp3");
    const TrackPtr last = record("last.mp3");
    // The known path sits between two new ones: skipping it must not end the loop before `last`.
    library()->SaveScanedFilesToDB({first, again, last});
    EXPECT_EQ(library()->m_allTracksValue(root + QStringLiteral("first.mp3")), first);
    // The map keeps the earlier record, not `again`.
    EXPECT_EQ(library()->m_allTracksValue(root + QStringLiteral("known.mp3")), known);
    EXPECT_EQ(library()->m_allTracksValue(root + QStringLiteral("last.mp3")), last);
    EXPECT_EQ(savedRows(), (QStringList{root + QStringLiteral("first.mp3|first|NULL"),
                                        root + QStringLiteral("last.mp3|last|NULL")}));
}

// Files that do not decode (a WAV without samples, a text file under an
// audio suffix) become tracks that are never analysed: no tag read, no
// analysis request, nothing the analysis stores, and the end of each folder
// says how many could not be read.
TEST_F(LibraryImport, FilesThatDoNotDecodeStayUnanalysedAndTheSummaryCountsThem)
{
    const QString good = taggedFile(QStringLiteral("good"));
    const QString base = QDir(folder.path()).canonicalPath();
    const QString emptyWav = base + QStringLiteral("/empty.wav");
    // Builds a WAV header that announces zero data bytes, with no samples after it.
    const std::vector<unsigned char> header = snd::detail::wavHeader(snd::SampleFormat{44100, 2, false}, 0);
    writeFileBytes(emptyWav, QByteArray(reinterpret_cast<const char*>(header.data()), qsizetype(header.size())));
    const QString textOgg = base + QStringLiteral("/text.ogg");
    writeFileBytes(textOgg, QByteArrayLiteral("These are notes, not audio.\n"));
    const QString onlyBad = base + QStringLiteral("/only-bad");
    QDir().mkpath(onlyBad);
    // A 4096-byte file of 0xff under an MP3 name, alone in its folder, so that folder's import has
    // only an unreadable file.
    writeFileBytes(onlyBad + QStringLiteral("/broken.mp3"), QByteArray(4096, '\xff'));

    QStringList requested;
    HPlaylistDatabase::setAnalyzeHooks(
        [&](const QString& path, float, int, dj::enAnalyzePriority) { requested.append(path); }, {});
    library()->PopulateFilesInDirs(onlyBad, false);
    finishImport();
    EXPECT_EQ(actionsOf(dj::ACTION_scan_files_finished), 1);
    EXPECT_TRUE(actions.contains(std::pair{dj::ACTION_scan_files_finished, QStringLiteral("1 file could not be read")}));
    // No file was queued for analysis, so the stop control is never shown.
    EXPECT_TRUE(stopAnalyzeShown.isEmpty());
    EXPECT_TRUE(requested.isEmpty());

    actions.clear();
    QDir(onlyBad).removeRecursively();
    library()->PopulateFilesInDirs(folder.path(), false);
    finishImport();
    // Two files fail in the second import: empty.wav and text.ogg. broken.mp3's folder is gone by
    // then.
    EXPECT_TRUE(actions.contains(std::pair{dj::ACTION_scan_files_finished, QStringLiteral("2 files could not be read")}));
    EXPECT_EQ(readPaths(), QStringList{good});
    EXPECT_EQ(requested, QStringList{good});
    // Four records: good, empty.wav, text.ogg, and broken.mp3, which stays from the first import
    // although its folder was removed.
    EXPECT_EQ(library()->m_allTracksSize(), 4);

    // Asked for anyway (a deck, an analyse job), the analysis stores nothing.
    for (const QString& path : {emptyWav, textOgg}) {
        const QMutexLocker lock(&library()->analyzeMutex());
        library()->AnalyzeTrack(path, 0.0f, 0, dj::ANALYZE_background);
    }
    // Waits at most 120 s, running events in 20 ms slices, until no analysis runs and none is
    // queued. The assertion after the loop catches a timeout.
    for (const QDeadlineTimer limit(120000);
         !limit.hasExpired() && (library()->analysisRunning() || !library()->pendingAnalysis().isEmpty());)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(library()->analysisRunning());
    for (const QString& path : {emptyWav, textOgg}) {
        SCOPED_TRACE(path.toStdString());
        const TrackPtr track = library()->m_allTracksValue(path);
        ASSERT_TRUE(track);
        EXPECT_FALSE(track->isAnalyzed());
        // The same value the saved rows below hold in max_val_gain.
        EXPECT_FLOAT_EQ(track->maxValGain(), -9999.0f);
        EXPECT_TRUE(track->column(dj::dbase::COLUMN_key).isEmpty());
        EXPECT_TRUE(track->column(dj::dbase::COLUMN_bpm).isEmpty());
    }
    HPlaylistDatabase::Cleanup(keepSaving, nullptr);
    // broken.mp3 still gets a row because its record survived the removal of its folder.
    EXPECT_EQ(rowTexts(library()->MainDatabasePtr(),
                       QStringLiteral("SELECT filename, bpm, max_val_gain FROM tracks WHERE filename IN "
                                      "('empty.wav', 'text.ogg', 'broken.mp3') ORDER BY filename")),
              (QStringList{QStringLiteral("broken.mp3|0|-9999"), QStringLiteral("empty.wav|0|-9999"),
                           QStringLiteral("text.ogg|0|-9999")}));
}

TEST_F(LibraryImport, FolderWithoutAudioFilesSendsOnlyTheCountZero)
{
    QDir().mkpath(folder.filePath(QStringLiteral("empty")));
    QFile note(folder.filePath(QStringLiteral("empty/readme.txt")));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.close();
    library()->PopulateFilesInDirs(folder.filePath(QStringLiteral("empty")), false);
    finishImport();
    ASSERT_EQ(actions.size(), 1);
    // The count "0" is the only message: no end-of-scan report and no stop control.
    EXPECT_EQ(actions[0], (std::pair{dj::ACTION_update_tracks_indexes, QStringLiteral("0")}));
    EXPECT_TRUE(stopAnalyzeShown.isEmpty());
    // Nothing was found to read, so no tag-reading thread was created.
    EXPECT_EQ(library()->fileInfoThread(), nullptr);
}

TEST_F(LibraryImport, ThirtyTaggedFilesSurviveARestartWithTheirTags)
{
    QStringList expected;
    for (int i = 0; i < 30; ++i) {
        // Zero-padded names (song00…song29) make path order equal creation order, which matches
        // the ORDER BY in savedRows. Without padding, "song10" would sort before "song2".
        const QString name = QStringLiteral("song%1").arg(i, 2, 10, QLatin1Char('0'));
        expected.append(taggedFile(name) + QLatin1Char('|') + name + QStringLiteral(" title|Artist"));
    }
    library()->PopulateFilesInDirs(folder.path(), true);
    finishImport();
    EXPECT_EQ(savedRows(), expected);
}

TEST_F(LibraryImport, FolderGivenAsTheRunEndsIsWalkedWithoutAnotherRequest)
{
    const QString first = taggedFile(QStringLiteral("one/a"));
    const QString second = taggedFile(QStringLiteral("two/b"));
    QSemaphore ending;
    QSemaphore go;
    std::atomic<bool> once{true};
    // Holds the walk thread at its Ending point until the test has seen it. `once` lets only the
    // first run pause, so a later walk for the second folder passes straight through.
    SystemDirsThread::setHook([&](SystemDirsThread*, SystemDirsThread::HookPoint point) {
        if (point == SystemDirsThread::HookPoint::Ending && once.exchange(false)) {
            ending.release();
            go.acquire();
        }
    });
    library()->PopulateFilesInDirs(QFileInfo(first).absolutePath(), true);
    ending.acquire();
    go.release();
    library()->PopulateFilesInDirs(QFileInfo(second).absolutePath(), true);
    finishImport();
    EXPECT_TRUE(library()->m_allTracksContains(first));
    EXPECT_TRUE(library()->m_allTracksContains(second));
    // The second folder was walked with tags, not merely added.
    EXPECT_TRUE(library()->m_allTracksValue(second)->tagsLoaded());
}

TEST_F(LibraryImport, LookupRacingTheImportLeavesOneRecordAndOneRowPerPath)
{
    QStringList paths;
    for (int i = 0; i < 20; ++i)
        paths.append(taggedFile(QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0'))));
    // The deck thread asks for each of the 20 paths three times while the import stores the same
    // paths.
    std::thread deck([&] {
        for (int round = 0; round < 3; ++round)
            for (const QString& path : paths)
                library()->GetMediaInfo(path, false, 1, dj::ANALYZE_urgent);
    });
    library()->PopulateFilesInDirs(folder.path(), true);
    deck.join();
    finishImport();
    EXPECT_EQ(library()->m_allTracksSize(), 20);
    // Taken before savedRows, which ends the library that owns these records.
    const TrackList tracks = library()->m_allTracksValues();
    const QStringList rows = savedRows();
    for (const TrackPtr& track : tracks)  // the table's own record got the row
        EXPECT_TRUE(track->IsTrackInDB()) << track->column(dj::dbase::COLUMN_absolute_path).toStdString();
    ASSERT_EQ(rows.size(), 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(rows[i].startsWith(paths[i] + QLatin1Char('|'))) << rows[i].toStdString();
}

TEST_F(LibraryImport, FilesOnAVolumeWithItsOwnLibraryGetRelativePaths)
{
    const QString onVolume = taggedFile(QStringLiteral("volume/Music/a"));
    const QString elsewhere = taggedFile(QStringLiteral("main/b"));
    // section(0, -2) drops the last part, so ".../volume/Music" becomes ".../volume" plus "/".
    // That folder is registered as a volume with its own library; "main/b" stays outside it.
    library()->addDatabase(QFileInfo(onVolume).absolutePath().section(QLatin1Char('/'), 0, -2) + QLatin1Char('/'), 1);
    library()->PopulateFilesInDirs(folder.path(), true);
    finishImport();
    ASSERT_TRUE(library()->m_allTracksContains(onVolume));
    EXPECT_TRUE(library()->m_allTracksValue(onVolume)->Path_is_relative());
    EXPECT_FALSE(library()->m_allTracksValue(elsewhere)->Path_is_relative());
}

TEST_F(LibraryImport, CleanupDuringAnImportStopsTheImportThread)
{
    for (int i = 0; i < 10; ++i)
        taggedFile(QStringLiteral("c%1").arg(i));
    QSemaphore announced;
    // Released once per announced file; the test waits for the first so Cleanup lands while the
    // walk is still under way.
    SystemDirsThread::setHook([&](SystemDirsThread*, SystemDirsThread::HookPoint point) {
        if (point == SystemDirsThread::HookPoint::FileAnnounced)
            announced.release();
    });
    library()->PopulateFilesInDirs(folder.path(), true);
    announced.acquire();
    HPlaylistDatabase::Cleanup(keepSaving, nullptr);
    // Cleanup ended the instance although an import was running.
    EXPECT_EQ(HPlaylistDatabase::existingInstance(), nullptr);
    // The walk thread has given its pool slot back: every slot is free again.
    EXPECT_EQ(SystemDirsThread::m_pool.freeSlots(), 10);
}

TEST_F(LibraryImport, ImportToAStickStoresRelativePathsThatLoadWhereverItIsMounted)
{
    const QString base = QDir(folder.path()).canonicalPath();
    const StickVolume stick(base + QStringLiteral("/stick-a"));
    // Must run before the import so the stick's own database exists to receive its tracks.
    library()->LoadTracksFromDb(nullptr, nullptr);  // finds the stick, makes its database

    const QString onVolume = taggedFile(QStringLiteral("stick-a/Music/a"));
    const QString elsewhere = taggedFile(QStringLiteral("main/b"));
    // The stick and a main-library folder are imported in turn; only the second may reach the main
    // table.
    library()->PopulateFilesInDirs(stickMount(), true);
    library()->PopulateFilesInDirs(QFileInfo(elsewhere).absolutePath(), true);
    finishImport();
    ASSERT_TRUE(library()->m_allTracksContains(onVolume));
    const QStringList mainRows = savedRows();  // saves everything and ends the library
    EXPECT_EQ(mainRows, QStringList{elsewhere + QStringLiteral("|b title|Artist")});
    // The stick stores its path without the mount point, marked by the leading "#".
    EXPECT_EQ(StickVolume::rows(stickMount() + QLatin1Char('/'), QStringLiteral("absolutepath, title")),
              QStringList{QStringLiteral("#Music/a.mp3|a title")});

    // The stick comes back at another mount point.
    const QString moved = base + QStringLiteral("/stick-b");
    ASSERT_TRUE(QDir().rename(stickMount(), moved));
    // stickMount() returns a reference, so this assignment moves where later calls look for the
    // stick.
    stickMount() = moved;
    // Forgets the volume roots found before the rename, so the next load looks for the stick
    // again.
    dj::dbase::clearVolumeRoots();
    library()->LoadDatabase(mainFile());
    library()->LoadTracksFromDb(nullptr, nullptr);
    const TrackPtr track = library()->m_allTracksValue(moved + QStringLiteral("/Music/a.mp3"));
    ASSERT_TRUE(track);
    EXPECT_EQ(track->column(dj::dbase::COLUMN_title), QStringLiteral("a title"));
    // No record remains under the old mount point.
    EXPECT_FALSE(library()->m_allTracksContains(onVolume));
}

}  // namespace library_import_test
