// The category track-list worker over real folders, playlist files and a
// real library in the test's HOME: what each job lists, enters, saves and
// queues for tag reading, the job slot, the destructor during a long
// listing, a race with the folder import and files on a removable volume.
#include "library/db/library_db_test_support.h"
#include "library/db/scan_tracks_folder_worker.h"
#include "library/db/stick_volume.h"
#include "library/db/system_dirs_thread.h"

#include "app/base/app_settings.h"
#include "app/base/folders.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QMutex>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <atomic>
#include <memory>
#include <thread>

namespace scan_tracks_folder_worker_test {

using namespace library_db_test;
using dj::dbase::CATEGORY;
using dj::dbase::ScanTracksFolderWorker;
using dj::dbase::TrackList;
using dj::dbase::TrackPtr;
using Hook = ScanTracksFolderWorker::HookPoint;

// Progress callback for Cleanup: it answers true to every report, so the shut-down never gives up
// and writes all the saves still queued.
bool keepSaving(int, void*) { return true; }

// One call of the process-tracks hook as SetUp records it: the paths handed over for tag reading,
// in their order, and whether they were marked urgent.
struct TagRequest {
    QStringList paths;
    bool urgent = false;
};

// Polls done every 2 ms while delivering this thread's events, so signals queued to the fixture's
// receiver arrive; gives false after ms (two minutes by default), and on success delivers events
// once more so signals sent just before the job's end are in before the caller checks.
bool waitUntil(const std::function<bool()>& done, int ms = 120000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    QCoreApplication::processEvents();
    return true;
}

// The absolute path of each track in list order, so a listing can be compared with an expected
// order.
QStringList pathsOf(const TrackList& tracks)
{
    QStringList paths;
    for (const TrackPtr& track : tracks)
        paths.append(track->column(dj::dbase::COLUMN_absolute_path));
    return paths;
}

// Makes the parent folders and an empty file; opening for writing also empties a file that exists.
// The ASSERT only returns from this helper, not from the test.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// Runs each job on a loaded main library under a canonical temporary folder, recording the
// worker's signals, its tag requests and its hook points.
class CategoryWorker : public LibraryDatabase {
protected:
    void SetUp() override
    {
        LibraryDatabase::SetUp();
        library()->LoadDatabase(mainFile());
        // Canonical, so the expected paths match the worker's even when the temporary folder's
        // path runs through a symbolic link.
        base = QDir(folder.path()).canonicalPath();
        // The hook may run on the worker's thread while the test reads the requests, so each call
        // is appended under the mutex.
        HPlaylistDatabase::setProcessTracksHook([this](const QStringList& paths, bool urgent) {
            const QMutexLocker locker(&mutex);
            requests.append({paths, urgent});
            return false;
        });
        // Counts JobStarted, JobEnded and every other point (such as EntryDone) in atomics, as
        // they are bumped on the worker's thread; the test's action is copied under the mutex and
        // called outside it, so an action that blocks on a semaphore does not hold the lock that
        // setHookAction and tagRequests need.
        ScanTracksFolderWorker::setHook([this](ScanTracksFolderWorker*, Hook point) {
            if (point == Hook::JobStarted)
                ++started;
            else if (point == Hook::JobEnded)
                ++ended;
            else
                ++entries;
            std::function<void(Hook)> action;
            {
                const QMutexLocker locker(&mutex);
                action = onHook;
            }
            if (action)
                action(point);
        });
    }
    void TearDown() override
    {
        // The worker goes first, while the hooks still point into this fixture; the hooks are
        // cleared after so no later worker calls into a freed fixture.
        worker.reset();
        ScanTracksFolderWorker::setHook({});
        HPlaylistDatabase::setProcessTracksHook({});
        LibraryDatabase::TearDown();
    }
    void makeWorker()
    {
        worker = std::make_unique<ScanTracksFolderWorker>();
        // Connected with receiver as context, so both slots run on this thread when waitUntil
        // delivers events; lists and loading are only touched here and need no lock.
        QObject::connect(worker.get(), &ScanTracksFolderWorker::updateTracksTable, &receiver,
                         [this](const TrackList& tracks, const QString& key) {
                             lists.append({tracks, key});
                         });
        QObject::connect(worker.get(), &ScanTracksFolderWorker::notifyLoadingMessage, &receiver,
                         [this](const QString& dir) { loading.append(dir); });
    }
    // Hands the worker a job (making and starting it the first time) and
    // waits until the job has ended and its signals have arrived.
    void runJob(CATEGORY category, const QString& folderPath, const QString& playlistPath = QString())
    {
        // Taken before init, so a job that ends at once is still counted.
        const int before = ended;
        // Only the first job starts the worker; later ones are just handed over with init and the
        // running worker takes them, as the slot test shows.
        if (!worker) {
            makeWorker();
            worker->init(category, folderPath, playlistPath);
            worker->StartThreadQueued();
        } else {
            worker->init(category, folderPath, playlistPath);
        }
        ASSERT_TRUE(waitUntil([&] { return ended > before; }));
    }
    QList<TagRequest> tagRequests()
    {
        const QMutexLocker locker(&mutex);
        return requests;
    }
    void clearRecords()
    {
        // lists and loading belong to this thread; requests is shared with the hook and is cleared
        // under the mutex.
        lists.clear();
        loading.clear();
        const QMutexLocker locker(&mutex);
        requests.clear();
    }
    void setHookAction(std::function<void(Hook)> action)
    {
        const QMutexLocker locker(&mutex);
        onHook = std::move(action);
    }
    // Creates an empty file under the base folder and gives its path, for expectations.
    QString file(const QString& name)
    {
        const QString path = base + QLatin1Char('/') + name;
        touch(path);
        return path;
    }

    QTemporaryDir folder;
    QString base;
    QObject receiver;
    std::unique_ptr<ScanTracksFolderWorker> worker;
    QList<std::pair<TrackList, QString>> lists;
    QStringList loading;
    QMutex mutex;
    // Guarded by mutex, as is onHook.
    QList<TagRequest> requests;
    std::function<void(Hook)> onHook;
    // Counted from the worker's thread; runJob and waitUntil read ended to know when a job is
    // over.
    std::atomic<int> started{0};
    std::atomic<int> ended{0};
    std::atomic<int> entries{0};
};

TEST_F(CategoryWorker, FolderJobListsFilesInNameOrderAndEntersAndSavesNewOnes)
{
    // An empty folder still gives one signal with an empty list keyed by the folder, one loading
    // message and no tag request.
    QDir().mkpath(base + QStringLiteral("/empty"));
    runJob(dj::dbase::CATEGORY_folder, base + QStringLiteral("/empty"));
    ASSERT_EQ(lists.size(), 1);
    EXPECT_TRUE(lists[0].first.isEmpty());
    EXPECT_EQ(lists[0].second, base + QStringLiteral("/empty"));
    EXPECT_EQ(loading, QStringList{base + QStringLiteral("/empty")});
    EXPECT_TRUE(tagRequests().isEmpty());

    const QStringList names = {QStringLiteral("j.mp3"), QStringLiteral("B.MP3"), QStringLiteral("a.mp3"),
                               QStringLiteral("H.wav"), QStringLiteral("c.ogg"), QStringLiteral("g.Mp3"),
                               QStringLiteral("d.mp3"), QStringLiteral("I.mp3"), QStringLiteral("e.wav"),
                               QStringLiteral("F.mp3")};
    for (const QString& name : names)
        file(QStringLiteral("ten/") + name);
    file(QStringLiteral("ten/notes.txt"));
    // With the text file, the hidden file and the folder named x.mp3, left out of the listing
    // below.
    file(QStringLiteral("ten/k.flac"));  // not a supported type
    file(QStringLiteral("ten/.hidden.mp3"));
    file(QStringLiteral("ten/x.mp3/inner.mp3"));  // a folder named like a file
    clearRecords();
    const QString ten = base + QStringLiteral("/ten");
    runJob(dj::dbase::CATEGORY_folder, ten);
    ASSERT_EQ(lists.size(), 1);
    QStringList expected;
    // Name order ignores letter case (a.mp3, B.MP3, c.ogg ... j.mp3), unlike the order the files
    // were made in.
    for (const char* name : {"a.mp3", "B.MP3", "c.ogg", "d.mp3", "e.wav", "F.mp3", "g.Mp3", "H.wav", "I.mp3", "j.mp3"})
        expected.append(ten + QLatin1Char('/') + QLatin1String(name));
    EXPECT_EQ(pathsOf(lists[0].first), expected);
    EXPECT_EQ(lists[0].second, ten);
    for (const TrackPtr& track : lists[0].first)
        EXPECT_EQ(library()->m_allTracksValue(track->column(dj::dbase::COLUMN_absolute_path)), track);
    ASSERT_EQ(tagRequests().size(), 1);
    // One request, not urgent, with the new files in listing order.
    EXPECT_EQ(tagRequests()[0].paths, expected);
    EXPECT_FALSE(tagRequests()[0].urgent);

    // The same folder again: the same records; the saves of the first run
    // reach the database.
    const TrackList first = lists[0].first;
    clearRecords();
    runJob(dj::dbase::CATEGORY_folder, ten);
    ASSERT_EQ(lists.size(), 1);
    // Pointer equality: the second run reuses the records of the first instead of making new ones.
    EXPECT_EQ(lists[0].first, first);
    // The worker is gone before Cleanup, which writes the pending saves; rows sorted without case
    // match the listing order.
    worker.reset();
    HPlaylistDatabase::Cleanup(keepSaving, nullptr);
    EXPECT_EQ(rowTexts(library()->MainDatabasePtr(),
                       QStringLiteral("SELECT absolutepath FROM tracks WHERE absolutepath LIKE '%/ten/%' "
                                      "ORDER BY absolutepath COLLATE NOCASE")),
              expected);
}

TEST_F(CategoryWorker, FolderJobQueuesKnownTracksByTheirTagsAndFileDates)
{
    const QString same = file(QStringLiteral("d/same.mp3"));
    const QString changed = file(QStringLiteral("d/changed.mp3"));
    const QString untagged = file(QStringLiteral("d/untagged.mp3"));
    runJob(dj::dbase::CATEGORY_folder, base + QStringLiteral("/d"));
    // same and changed count as read; untagged is never marked.
    library()->m_allTracksValue(same)->setTagsRead(true);
    library()->m_allTracksValue(changed)->setTagsRead(true);
    {
        QFile touched(changed);
        // The file is opened because setFileTime works on an open file; moving the date three days
        // back makes it differ from the one recorded.
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    }
    clearRecords();
    runJob(dj::dbase::CATEGORY_folder, base + QStringLiteral("/d"));
    ASSERT_EQ(tagRequests().size(), 1);
    // same has tags and an unchanged date, so only the changed file and the untagged one are
    // queued.
    EXPECT_EQ(tagRequests()[0].paths, (QStringList{changed, untagged}));
    // The record's file date is brought up to the new modification time, in the form trackDateText
    // gives.
    EXPECT_EQ(library()->m_allTracksValue(changed)->column(dj::dbase::COLUMN_file_date),
              dj::dbase::trackDateText(QFileInfo(changed).lastModified()));
}

TEST_F(CategoryWorker, AllSongsQueuesTheUntaggedTracks)
{
    const QString tagged = file(QStringLiteral("s/tagged.mp3"));
    const QString untagged = file(QStringLiteral("s/untagged.mp3"));
    const QString sample = file(QStringLiteral("s/sample.wav"));
    // These records exist only in the table; the job lists them from there.
    library()->m_allTracksInsertNew(TrackPtr::create(QFileInfo(tagged), false, false))->setTagsRead(true);
    library()->m_allTracksInsertNew(TrackPtr::create(QFileInfo(untagged), false, false));
    library()->m_allTracksInsertNew(TrackPtr::create(QFileInfo(sample), true, false));
    runJob(dj::dbase::CATEGORY_all_songs, QStringLiteral("."));
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists[0].second, QStringLiteral("All Songs"));
    QStringList listed = pathsOf(lists[0].first);
    listed.sort();
    // The sample's record is not among All Songs.
    EXPECT_EQ(listed, (QStringList{tagged, untagged}));
    ASSERT_EQ(tagRequests().size(), 1);
    EXPECT_EQ(tagRequests()[0].paths, QStringList{untagged});
    // No folder is read for this category, so no loading message.
    EXPECT_TRUE(loading.isEmpty());
}

TEST_F(CategoryWorker, SampleJobsListTheApplicationSamplesThenTheLoopSamples)
{
    const QString appSamples = dj::get_application_directory() + QStringLiteral("/samples");
    // mkpath is true for a folder that already exists; the folder is removed at the end only if it
    // was empty here, so existing samples stay.
    const bool madeAppFolder = QDir().mkpath(appSamples) && QDir(appSamples).isEmpty();
    const QString appFile = QDir(appSamples).canonicalPath() + QStringLiteral("/zz-worker-test.wav");
    touch(appFile);
    const QString loops = QDir(dj::get_loop_samples_directory()).canonicalPath();
    // Other tests of this process leave loop samples in the test's HOME.
    QDir(loops).removeRecursively();
    QDir().mkpath(loops);
    const QStringList loopFiles = {loops + QStringLiteral("/B.wav"), loops + QStringLiteral("/a.wav"),
                                   loops + QStringLiteral("/c.wav")};
    for (const QString& path : loopFiles)
        touch(path);
    QDir().mkpath(loops + QStringLiteral("/d.wav"));  // a folder taken as a file
    // A loop sample the table knows already: listed with its record, never queued.
    const TrackPtr known = library()->m_allTracksInsertNew(TrackPtr::create(QFileInfo(loopFiles[2]), true, false));

    runJob(dj::dbase::CATEGORY_all_samples, QStringLiteral("."));
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists[0].second, QStringLiteral("All Samples"));
    const QStringList listed = pathsOf(lists[0].first);
    // Sorted without case, and unlike the folder job the folder d.wav is listed too.
    const QStringList loopOrder = {loopFiles[1], loopFiles[0], loopFiles[2], loops + QStringLiteral("/d.wav")};
    ASSERT_GE(listed.size(), 5);
    EXPECT_EQ(listed.last(4), loopOrder);
    // Application samples come before the loop samples: the test file is fifth from the end.
    EXPECT_EQ(listed[listed.size() - 5], appFile);
    // Of the last four (a, B, c, d.wav) the one at size - 2 is c.wav, the known record itself.
    EXPECT_EQ(lists[0].first[listed.size() - 2], known);
    ASSERT_EQ(tagRequests().size(), 1);
    EXPECT_FALSE(tagRequests()[0].paths.contains(loopFiles[2]));
    EXPECT_TRUE(tagRequests()[0].paths.contains(appFile));
    for (const QString& path : loopOrder)
        EXPECT_TRUE(library()->samplesList().contains(path)) << path.toStdString();

    clearRecords();
    // This category lists only the loop samples, all marked as samples.
    runJob(dj::dbase::CATEGORY_samples, QStringLiteral("."));
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists[0].second, QStringLiteral("Samples"));
    EXPECT_EQ(pathsOf(lists[0].first), loopOrder);
    EXPECT_TRUE(lists[0].first[0]->isSample());
    EXPECT_TRUE(tagRequests().isEmpty());  // known samples are never queued

    QFile::remove(appFile);
    if (madeAppFolder)
        QDir(appSamples).removeRecursively();
}

TEST_F(CategoryWorker, RecordingsQueueEveryFileAndKeepTheRecordsOfKnownTracks)
{
    const QString records = base + QStringLiteral("/records");
    const QString kept = file(QStringLiteral("records/a-kept.wav"));
    const QString fresh = file(QStringLiteral("records/b-fresh.wav"));
    QDir().mkpath(records + QStringLiteral("/c.wav"));
    const TrackPtr known = library()->m_allTracksInsertNew(TrackPtr::create(QFileInfo(kept), false, false));
    known->setCue(dj::AudioCue{kept, 2, 1.5, 66150, QStringLiteral("drop")});
    // The record folder setting is pointed at the test folder and restored at the end.
    const dj::cfg_record saved = dj::global_settings.record.get();
    dj::global_settings.record.update([&](dj::cfg_record& record) { record.directory = records; });

    // Two rounds: the second must give the same list and queue again, with no record replaced.
    for (int round = 0; round < 2; ++round) {
        clearRecords();
        runJob(dj::dbase::CATEGORY_recordings, QStringLiteral("."));
        ASSERT_EQ(lists.size(), 1);
        EXPECT_EQ(lists[0].second, QStringLiteral("Mix"));
        const QStringList expected = {kept, fresh, records + QStringLiteral("/c.wav")};
        EXPECT_EQ(pathsOf(lists[0].first), expected);
        ASSERT_EQ(tagRequests().size(), 1);
        // Every file is queued each round, the known one and the folder c.wav too.
        EXPECT_EQ(tagRequests()[0].paths, expected);
        EXPECT_EQ(lists[0].first[0], known);
        EXPECT_EQ(library()->m_allTracksValue(kept), known);
        // The known track keeps its cue at index 2 through both listings.
        EXPECT_EQ(known->cues().value(2).name, QStringLiteral("drop"));
        EXPECT_TRUE(lists[0].first[1]->isRecording());
        for (const QString& path : expected)
            EXPECT_TRUE(library()->recordingsList().contains(path)) << path.toStdString();
    }
    dj::global_settings.record.set(saved);
}

TEST_F(CategoryWorker, AnUnknownCategoryDoesNothingAndClearsTheSlot)
{
    // runJob returns once JobEnded is passed, so this category still runs through start and end;
    // the short wait and event delivery let a late signal show before the checks.
    runJob(dj::dbase::CATEGORY_genre, QStringLiteral("."));
    QThread::msleep(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(started.load(), 1);
    EXPECT_TRUE(lists.isEmpty());
    EXPECT_TRUE(tagRequests().isEmpty());
    runJob(dj::dbase::CATEGORY_all_songs, QStringLiteral("."));
    // The next job still runs, so the slot was freed.
    EXPECT_EQ(started.load(), 2);
    ASSERT_EQ(lists.size(), 1);
}

TEST_F(CategoryWorker, PlaylistJobs)
{
    const QString known = file(QStringLiteral("p/known.mp3"));
    const QString unknown = file(QStringLiteral("p/unknown.mp3"));
    const QString missing = base + QStringLiteral("/p/missing.mp3");
    const TrackPtr knownTrack = library()->m_allTracksInsertNew(TrackPtr::create(QFileInfo(known), false, false));
    const QString m3u = base + QStringLiteral("/lists/mixed.m3u");
    touch(m3u);
    // An extended M3U with a known, an unknown and a missing file.
    writeFileBytes(m3u, (QStringLiteral("#EXTM3U\n") + known + QLatin1Char('\n') + unknown + QLatin1Char('\n') +
                         missing + QLatin1Char('\n'))
                            .toUtf8());
    const QString xspf = base + QStringLiteral("/lists/list.xspf");
    // An XSPF naming the known file by a file URL.
    writeFileBytes(xspf, QByteArrayLiteral("<?xml version=\"1.0\"?><playlist version=\"1\" "
                                           "xmlns=\"http://xspf.org/ns/0/\"><trackList><track><location>file://") +
                             known.toUtf8() + QByteArrayLiteral("</location></track></trackList></playlist>"));
    const QString text = base + QStringLiteral("/lists/list.txt");
    writeFileBytes(text, known.toUtf8());
    const QString damaged = base + QStringLiteral("/lists/damaged.pls");
    // Invalid bytes and an oversized entry count; the length given keeps the zero byte, which a
    // constructor reading a C string would stop at.
    static const char kDamaged[] = "[playlist]\nFile1=\xff\xfe\x00garbage\nNumberOfEntries=99999999\n\x01\x02";
    writeFileBytes(damaged, QByteArray(kDamaged, sizeof kDamaged - 1));

    // signal: whether one list signal is expected; queued: the urgent tag request; registered:
    // what CheckDbForPlaylist gives after the job.
    struct Case {
        QString path;
        bool signal;
        QStringList listed;
        QStringList queued;
        bool registered;
    };
    // A missing file still signals an empty list and is not registered; the XSPF is registered but
    // lists nothing; the text file gives no signal; the M3U lists missing files too and queues the
    // unknown and missing ones only the first time.
    const QList<Case> cases = {
        {base + QStringLiteral("/lists/none.m3u"), true, {}, {}, false},
        {xspf, true, {}, {}, true},
        {text, false, {}, {}, false},
        {m3u, true, {known, unknown, missing}, {unknown, missing}, true},
        {m3u, true, {known, unknown, missing}, {}, true},  // second time: all known, dates unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        clearRecords();
        runJob(dj::dbase::CATEGORY_playlist_file, QString(), c.path);
        ASSERT_EQ(lists.size(), c.signal ? 1 : 0);
        if (c.signal) {
            EXPECT_EQ(lists[0].second, c.path);
            EXPECT_EQ(pathsOf(lists[0].first), c.listed);
        }
        if (c.queued.isEmpty()) {
            EXPECT_TRUE(tagRequests().isEmpty());
        } else {
            ASSERT_EQ(tagRequests().size(), 1);
            EXPECT_EQ(tagRequests()[0].paths, c.queued);
            EXPECT_TRUE(tagRequests()[0].urgent);
        }
        EXPECT_EQ(library()->CheckDbForPlaylist(c.path), c.registered);
    }
    // The known record is never replaced by a playlist job.
    EXPECT_EQ(library()->m_allTracksValue(known), knownTrack);

    clearRecords();
    // A damaged file read as a party list still gives one signal keyed by its path.
    runJob(dj::dbase::CATEGORY_my_party, QString(), damaged);  // must not crash
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists[0].second, damaged);
}

TEST_F(CategoryWorker, ALaterJobReplacesOneNotYetTakenAndAJobStoredDuringARunRunsNext)
{
    file(QStringLiteral("a/1.mp3"));
    file(QStringLiteral("b/1.mp3"));
    file(QStringLiteral("c/1.mp3"));
    makeWorker();
    // Two jobs before the start: the second replaces the first, so only /b runs.
    worker->init(dj::dbase::CATEGORY_folder, base + QStringLiteral("/a"), QString());
    worker->init(dj::dbase::CATEGORY_folder, base + QStringLiteral("/b"), QString());
    worker->StartThreadQueued();
    ASSERT_TRUE(waitUntil([&] { return ended == 1; }));
    // The wait shows no second job follows.
    QThread::msleep(100);
    QCoreApplication::processEvents();
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists[0].second, base + QStringLiteral("/b"));
    EXPECT_EQ(started.load(), 1);

    QSemaphore held;
    QSemaphore go;
    setHookAction([&](Hook point) {
        // Each of /a and /c has one file, so each job blocks here once.
        if (point == Hook::EntryDone) {
            held.release();
            go.acquire();
        }
    });
    clearRecords();
    worker->init(dj::dbase::CATEGORY_folder, base + QStringLiteral("/a"), QString());
    // /a is now running; the job for /c is stored during the run.
    held.acquire();
    worker->init(dj::dbase::CATEGORY_folder, base + QStringLiteral("/c"), QString());
    // Two releases, one for /a's entry and one for /c's; ended reaches 3 (/b, /a, /c).
    go.release(2);
    ASSERT_TRUE(waitUntil([&] { return ended == 3; }));
    setHookAction({});
    ASSERT_EQ(lists.size(), 2);
    EXPECT_EQ(lists[0].second, base + QStringLiteral("/a"));
    EXPECT_EQ(lists[1].second, base + QStringLiteral("/c"));
}

TEST_F(CategoryWorker, TheDestructorEndsALongListingWithinOneEntry)
{
    const QString big = base + QStringLiteral("/big");
    QDir().mkpath(big);
    for (int i = 0; i < 10000; ++i) {
        // Zero-padded to five digits.
        QFile f(big + QStringLiteral("/%1.mp3").arg(i, 5, 10, QLatin1Char('0')));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QSemaphore held;
    QSemaphore go;
    setHookAction([&](Hook point) {
        // Only the first entry is held.
        if (point == Hook::EntryDone && entries == 1) {
            held.release();
            go.acquire();
        }
    });
    makeWorker();
    worker->init(dj::dbase::CATEGORY_folder, big, QString());
    worker->StartThreadQueued();
    held.acquire();
    // Lets the held entry go on once the destructor has asked the job to end.
    std::thread release([&] {
        QThread::msleep(300);
        go.release();
    });
    QElapsedTimer timer;
    timer.start();
    // Returns only after the worker's job has ended; the held entry is let go 300 ms later by the
    // thread above.
    worker.reset();
    release.join();
    // The job ended after the held entry: no second entry, no signal, no tag request, and all ten
    // pool slots free again.
    EXPECT_EQ(entries.load(), 1);
    EXPECT_LT(timer.elapsed(), 5000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(lists.isEmpty());
    EXPECT_TRUE(tagRequests().isEmpty());
    EXPECT_EQ(ScanTracksFolderWorker::m_threadPool.freeSlots(), 10);
}

TEST_F(CategoryWorker, FolderJobAndImportOfTheSameFolderGiveOneRecordAndOneRowPerFile)
{
    QStringList paths;
    // Two-digit numbers, so name order is number order.
    for (int i = 0; i < 40; ++i)
        paths.append(file(QStringLiteral("race/%1.mp3").arg(i, 2, 10, QLatin1Char('0'))));
    makeWorker();
    worker->init(dj::dbase::CATEGORY_folder, base + QStringLiteral("/race"), QString());
    worker->StartThreadQueued();
    // The import of the same folder runs while the job lists it.
    library()->PopulateFilesInDirs(base + QStringLiteral("/race"), true);
    ASSERT_TRUE(waitUntil([&] { return ended == 1; }));
    // The import's thread, if any, is waited for before the records are checked.
    if (dj::dbase::SystemDirsThread* thread = library()->sysDirsThread())
        thread->wait();
    QCoreApplication::processEvents();
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(pathsOf(lists[0].first), paths);
    // Job and import share one record per path.
    for (const TrackPtr& track : lists[0].first)
        EXPECT_EQ(library()->m_allTracksValue(track->column(dj::dbase::COLUMN_absolute_path)), track);
    worker.reset();
    HPlaylistDatabase::Cleanup(keepSaving, nullptr);
    // After the shut-down's saves, one row per file.
    EXPECT_EQ(rowTexts(library()->MainDatabasePtr(),
                       QStringLiteral("SELECT absolutepath FROM tracks WHERE absolutepath LIKE '%/race/%' "
                                      "ORDER BY absolutepath")),
              paths);
}

TEST_F(CategoryWorker, NewFilesOnAVolumeWithItsOwnLibraryGetRelativePaths)
{
    // A volume with its own library, under the test folder.
    const StickVolume stick(base + QStringLiteral("/stick"));
    library()->LoadTracksFromDb(nullptr, nullptr);  // finds the stick, makes its database
    const QString onVolume = file(QStringLiteral("stick/Music/a.mp3"));
    const QString listed = file(QStringLiteral("stick/Music/b.mp3"));
    const QString m3u = base + QStringLiteral("/stick.m3u");
    // A bare list without the M3U header.
    writeFileBytes(m3u, listed.toUtf8() + '\n');

    runJob(dj::dbase::CATEGORY_folder, QFileInfo(onVolume).absolutePath());
    runJob(dj::dbase::CATEGORY_playlist_file, QString(), m3u);
    // Both files on the volume are recorded with paths relative to it, whichever job entered them.
    EXPECT_TRUE(library()->m_allTracksValue(onVolume)->Path_is_relative());
    EXPECT_TRUE(library()->m_allTracksValue(listed)->Path_is_relative());
    worker.reset();
    HPlaylistDatabase::Cleanup(keepSaving, nullptr);
    // Rows of the volume's own database: relative paths marked with a leading #.
    const QStringList rows = StickVolume::rows(stickMount() + QLatin1Char('/'), QStringLiteral("absolutepath"));
    // The folder job saved its track at once; the playlist's is saved by the
    // shut-down.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("#Music/a.mp3"), QStringLiteral("#Music/b.mp3")}));
}

}  // namespace scan_tracks_folder_worker_test
