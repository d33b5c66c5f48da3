// The library's maintenance jobs and their job thread over a real main
// database, a registered volume database and real files (MP3s encoded by
// ffmpeg and tagged by TagLib where tags matter): the count, the tag and
// analysis pass, the removal and the relocation of missing files, the
// re-analysis, the stop rules and the shut-down during a job. Stops are made
// from the jobs' own reports (direct connections in the job thread) or from
// a hook between analysis requests; nothing sleeps.
#include "library/db/analize_database_thread.h"
#include "library/db/library_db_test_support.h"
#include "library/models/tags/tag_writers.h"
#include "library/models/types/volume_roots.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QMutex>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <algorithm>
#include <atomic>
#include <functional>

namespace maintenance_jobs_test {

using namespace library_db_test;
using dj::dbase::AnalizeDatabaseThread;
using dj::dbase::AnalizeDBJobs;
using dj::dbase::TrackPtr;
using Report = std::pair<QString, int>;

// Parent folders are made first, so a path may lie any depth below an existing folder. The default
// bytes are not audio: such files serve existence and size checks only, and two files with the
// default bytes have equal sizes.
void touch(const QString& path, const QByteArray& bytes = QByteArray("not really audio"))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeFileBytes(path, bytes);
}

// Each test gets a loaded and checked main database, a volume database at a temporary folder, and
// recorders for the reports, statuses and analysis requests that the library emits.
class MaintenanceJobs : public LibraryDatabase {
protected:
    void SetUp() override
    {
        LibraryDatabase::SetUp();
        library()->LoadDatabase(mainFile());
        library()->CheckDatabase(mainFile());
        // The trailing slash lets volume paths be built by plain appending, as in volumeRoot +
        // "sub/" + name.
        volumeRoot = m_volume.path() + QStringLiteral("/");
        dj::dbase::registerVolumeRoot(volumeRoot);
        library()->addDatabase(volumeRoot, 1);
        library()->connectDB(volumeRoot, true);
        library()->CheckDatabase(volumeRoot);
        // Files under this folder belong to the main database; files under volumeRoot belong to
        // the volume database.
        music = m_music.path();
        // Reports as the jobs emit them, in the emitting thread.
        QObject::connect(
            library(), &HPlaylistDatabase::update_analize_progresbar, library(),
            [this](const QString& text, int percent) {
                {
                    // The lambda runs in whichever thread emits, often the job thread, while the
                    // test reads the lists from the GUI thread; the mutex keeps those accesses
                    // apart.
                    const QMutexLocker lock(&m_reportsMutex);
                    m_reports.append({text, percent});
                }
                // onReport is called after the lock is released. A hook that makes the library
                // report again, such as a nested RelocateJob call, then locks the non-recursive
                // mutex afresh instead of deadlocking on it.
                if (onReport)
                    onReport(text, percent);
            },
            Qt::DirectConnection);
        QObject::connect(
            library(), &HPlaylistDatabase::update_status, library(),
            [this](const QString& text) {
                const QMutexLocker lock(&m_reportsMutex);
                m_statuses.append(text);
            },
            Qt::DirectConnection);
        // Each analysis request is recorded as "path|bpm|channel|priority", with the priority as
        // its integer value; tests compare against strings such as path + "|0|0|3".
        HPlaylistDatabase::setAnalyzeHooks(
            [this](const QString& path, float bpm, int channel, dj::enAnalyzePriority priority) {
                const QMutexLocker lock(&m_reportsMutex);
                requests.append(QStringLiteral("%1|%2|%3|%4").arg(path).arg(bpm).arg(channel).arg(int(priority)));
            },
            {});
    }
    // The shut-down comes first so that no job is still using the hooks. The hooks are then
    // cleared because their lambdas capture this fixture, which is destroyed after the test.
    void TearDown() override
    {
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        HPlaylistDatabase::setAnalyzeHooks({}, {});
        HPlaylistDatabase::setAnalyzePassHook({});
        dj::dbase::unregisterVolumeRoot(volumeRoot);
        LibraryDatabase::TearDown();
    }

    static QSqlDatabase* mainDb() { return library()->MainDatabasePtr(); }
    QSqlDatabase* volumeDb() { return library()->connectDB(volumeRoot, true); }

    // An empty key binds a null value rather than an empty string, which is how the count tests
    // store "no key". ASSERT_TRUE in a void helper only returns from the helper, not from the
    // test.
    static void insertRow(QSqlDatabase* db, const QString& stored, double bpm, const QString& key, int tagsRead)
    {
        QSqlQueryDebugOnError query(*db);
        query.prepare(QStringLiteral("INSERT INTO tracks (absolutepath, bpm, key, tags_read) VALUES (?, ?, ?, ?)"));
        query.addBindValue(stored);
        query.addBindValue(bpm);
        query.addBindValue(key.isEmpty() ? QVariant() : QVariant(key));
        query.addBindValue(tagsRead);
        ASSERT_TRUE(query.exec());
    }

    // A stored track of a real file with a cue and a beat row.
    TrackPtr storedTrack(const QString& path)
    {
        // The file must exist before QFileInfo is taken and the track is saved. storedTrack gives
        // each track exactly one cue row and one beat row, which the removal test counts.
        touch(path);
        bool inserted = false;
        TrackPtr track = library()->m_allTracksInsertNew(TrackPtr::create(QFileInfo(path), false, false), &inserted);
        EXPECT_TRUE(inserted);
        dj::AudioCue cue;
        cue.file = path;
        cue.number = 1;
        cue.seconds = 1.5;
        track->setCue(cue);
        track->setBeatGrid({0.25}, 4, 0.125);
        // Unlike mp3Track, this writes the track and its cue and beat rows to the database.
        library()->SaveTrackToDB(track);
        EXPECT_TRUE(track->IsTrackInDB());
        return track;
    }

    // A track of a tagged MP3 in the table (title "<name> title").
    TrackPtr mp3Track(const QString& name)
    {
        const QString path = music + QLatin1Char('/') + name + QStringLiteral(".mp3");
        // QFile::copy fails when the target exists, so any earlier copy is removed first.
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(tags_test::plainFile(QStringLiteral("mp3")), path));
        // The copy may keep a read-only mode from its source; owner write access lets TagLib save
        // the tags into it.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        tags_test::tagMp3(path, 4, [&](TagLib::ID3v2::Tag* tag) {
            tag->setTitle(tags_test::utf8(name + QStringLiteral(" title")));
            tag->setArtist(tags_test::utf8(name + QStringLiteral(" artist")));
        });
        auto track = TrackPtr::create(QFileInfo(path), false, false);
        // The track is only put into the in-memory track table; no SaveTrackToDB call is made
        // here.
        library()->m_allTracksInsert(path, track);
        return track;
    }

    // Runs the job in a job thread, the GUI thread handling events meanwhile.
    void runJob(AnalizeDatabaseThread& thread, AnalizeDBJobs job)
    {
        // The job must be set before start, since the thread reads m_job when it runs.
        thread.m_job = job;
        QEventLoop loop;
        QObject::connect(&thread, &QThread::finished, &loop, &QEventLoop::quit);
        thread.start(QThread::NormalPriority);
        // If the thread has already finished, the loop is skipped. A thread that finishes later
        // has its finished signal queued to this thread's loop, because the loop lives here; exec
        // then handles it and returns.
        if (!thread.isFinished())
            loop.exec();
        ASSERT_TRUE(thread.wait(60000));
    }

    // Handles events until no job is in progress (the analysis run's end), for
    // up to ten minutes: the analysis of the test's files took over two at
    // twelve processes per core.
    static void waitForJobEnd()
    {
        QElapsedTimer elapsed;
        elapsed.start();
        // Each turn handles events until hide_stop_analyze arrives or one second passes. The
        // one-second timer makes JobStarted get checked again even if the signal never comes,
        // until 600000 ms have gone by.
        while (library()->JobStarted() && elapsed.elapsed() < 600000) {
            QEventLoop loop;
            QObject::connect(library(), &HPlaylistDatabase::hide_stop_analyze, &loop, &QEventLoop::quit);
            QTimer::singleShot(1000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        ASSERT_FALSE(library()->JobStarted());
    }

    // Whether a stop request is pending: the folder walk looks at it first.
    bool stopPending()
    {
        // The probe is a real file, so a walk that runs finds it and brings remaining from 1 to 0.
        // A pending stop makes the walk return before it looks, which leaves remaining at 1.
        QTemporaryDir folder;
        touch(folder.filePath(QStringLiteral("probe.mp3")));
        QMap<QString, QString> found{{QStringLiteral("probe.mp3"), QStringLiteral("NOT FOUND")}};
        int remaining = 1;
        library()->recursive_folder_search(folder.path(), &found, &remaining);
        return remaining == 1;
    }

    QList<Report> reports()
    {
        const QMutexLocker lock(&m_reportsMutex);
        // Each getter returns a copy taken under the lock, so a job thread can keep appending
        // while the test inspects the copy.
        return m_reports;
    }
    QStringList statuses()
    {
        const QMutexLocker lock(&m_reportsMutex);
        return m_statuses;
    }
    QStringList analysisRequests()
    {
        const QMutexLocker lock(&m_reportsMutex);
        return requests;
    }

    QString volumeRoot;
    QString music;
    // Called from the job thread on every progress report; tests use it to stop or probe a job at
    // a known point.
    std::function<void(const QString&, int)> onReport;
    // Appended by the analysis hook under m_reportsMutex; analysisRequests reads it through the
    // same lock.
    QStringList requests;

private:
    // Both temporary folders and their files are deleted when the fixture is destroyed.
    QTemporaryDir m_volume;
    QTemporaryDir m_music;
    QMutex m_reportsMutex;
    QList<Report> m_reports;
    QStringList m_statuses;
};

// ---- Job 1

TEST_F(MaintenanceJobs, CountOfAnEmptyLibraryReportsNothing)
{
    AnalizeDatabaseThread thread(nullptr);
    // A list left over from an earlier run shows that the count resets its results rather than
    // adding to them.
    thread.m_missingFiles = QStringList{QStringLiteral("left from before")};
    runJob(thread, dj::dbase::JOB_COUNT);
    EXPECT_EQ(thread.m_count, 0);
    EXPECT_TRUE(thread.m_missingFiles.isEmpty());
    EXPECT_TRUE(thread.m_notAnalysedFiles.isEmpty());
    // With zero rows there are no percent steps, so the count emits no report at all.
    EXPECT_TRUE(reports().isEmpty());
    EXPECT_FALSE(library()->JobStarted());
}

TEST_F(MaintenanceJobs, CountSortsRowsIntoMissingAndNotAnalysed)
{
    struct Row {
        const char* name;
        bool onVolume;
        bool present;
        double bpm;
        const char* key;
        int tagsRead;
        const char* listed;  // "missing", "not analysed" or ""
    };
    // A row with no file counts as missing, whatever its bpm or tags. A present row counts as not
    // analysed when tags_read is 0, or when bpm is 0 with no key. So "analysed" (key 5) and
    // "bpm-only" (bpm 128) pass, while "tags-unread" fails despite having a bpm and a key.
    const Row rows[] = {
        {"analysed.mp3", false, true, 0.0, "5", 1, ""},
        {"bpm-only.mp3", false, true, 128.0, "", 1, ""},
        {"nothing.mp3", false, true, 0.0, "", 1, "not analysed"},
        {"tags-unread.mp3", false, true, 128.0, "5", 0, "not analysed"},
        {"gone.mp3", false, false, 0.0, "", 0, "missing"},
        {"gone-analysed.mp3", false, false, 128.0, "5", 1, "missing"},
        {"volume-unread.mp3", true, true, 0.0, "", 0, "not analysed"},
        {"volume-gone.mp3", true, false, 128.0, "5", 1, "missing"},
    };
    QStringList missing;
    QStringList notAnalysed;
    for (const Row& row : rows) {
        const QString name = QString::fromLatin1(row.name);
        const QString path =
            row.onVolume ? volumeRoot + QStringLiteral("sub/") + name : music + QLatin1Char('/') + name;
        if (row.present)
            touch(path);
        // A volume row holds "#" in place of the volume's root.
        insertRow(row.onVolume ? volumeDb() : mainDb(), row.onVolume ? QStringLiteral("#sub/") + name : path, row.bpm,
                  QString::fromLatin1(row.key), row.tagsRead);
        // The row's listed field builds the expected lists; an empty value lists the file nowhere.
        if (QByteArray(row.listed) == "missing")
            missing.append(path);
        else if (QByteArray(row.listed) == "not analysed")
            notAnalysed.append(path);
    }
    AnalizeDatabaseThread thread(nullptr);
    runJob(thread, dj::dbase::JOB_COUNT);
    // Rows from both databases are counted: six main rows and two volume rows.
    EXPECT_EQ(thread.m_count, 8);
    // The order across the two databases is not under test, so all four lists are sorted before
    // they are compared.
    std::sort(missing.begin(), missing.end());
    std::sort(notAnalysed.begin(), notAnalysed.end());
    std::sort(thread.m_missingFiles.begin(), thread.m_missingFiles.end());
    std::sort(thread.m_notAnalysedFiles.begin(), thread.m_notAnalysedFiles.end());
    EXPECT_EQ(thread.m_missingFiles, missing);
    EXPECT_EQ(thread.m_notAnalysedFiles, notAnalysed);
}

TEST_F(MaintenanceJobs, CountReportsOncePerPercentAndNeverAHundred)
{
    QStringList paths;
    // All 200 inserts go into one transaction. None of the files exist, so every row ends up
    // missing.
    run(mainDb(), QStringLiteral("BEGIN"));
    for (int i = 0; i < 200; ++i) {
        // Padding to three digits ("000" to "199") makes string order match insertion order, so
        // paths[i] is the i-th row whichever order the count reads.
        paths.append(QStringLiteral("/nowhere/%1.mp3").arg(i, 3, 10, QLatin1Char('0')));
        insertRow(mainDb(), paths.last(), 0.0, QString(), 0);
    }
    run(mainDb(), QStringLiteral("COMMIT"));
    AnalizeDatabaseThread thread(nullptr);
    runJob(thread, dj::dbase::JOB_COUNT);
    const QList<Report> got = reports();
    // Percents 1 to 99 appear once each and 100 never does, which gives 99 reports for 200 rows.
    ASSERT_EQ(got.size(), 99);
    // Report k comes after item 2k + 1 (p = 100 (2k + 1) / 200 > k).
    for (int k = 1; k <= 99; ++k) {
        EXPECT_EQ(got[k - 1].second, k);
        EXPECT_EQ(got[k - 1].first, paths[2 * k + 1]);
    }
    EXPECT_EQ(thread.m_missingFiles.size(), 200);
}

// ---- Job 2

TEST_F(MaintenanceJobs, AnalyseReadsTagsReportsProgressAndQueuesUrgentRequests)
{
    QStringList paths;
    for (int i = 0; i < 10; ++i)
        paths.append(mp3Track(QStringLiteral("song%1").arg(i))->column(dj::dbase::COLUMN_absolute_path));
    // AnalizeJob runs here in the GUI thread rather than in a job thread, and it returns before
    // the queued analyses end.
    library()->AnalizeJob(&paths);
    // The job has returned; its analyses still run.
    EXPECT_TRUE(library()->JobStarted());
    // Ten files give nine reports, because the first file reports nothing. For k = 2 the report is
    // paths[1] + " (2/10)" at 10 percent; for k = 10 it is paths[9] + " (10/10)" at 90 percent.
    QList<Report> expected;
    for (int k = 2; k <= 10; ++k)
        expected.append({paths[k - 1] + QStringLiteral(" (%1/10)").arg(k), (k - 1) * 10});
    EXPECT_EQ(reports(), expected);
    // The tag pass always comes before the analysis pass, and each pass posts one status.
    EXPECT_EQ(statuses(), (QStringList{QStringLiteral("Reading Tags..."), QStringLiteral("Full BPM Analyze:")}));
    QStringList queued;
    for (const QString& path : paths)
        queued.append(path + QStringLiteral("|0|0|3"));
    EXPECT_EQ(analysisRequests(), queued);
    // The tag pass has filled each track's title, artist and length from its file.
    for (int i = 0; i < 10; ++i) {
        const TrackPtr track = library()->m_allTracksValue(paths[i]);
        EXPECT_EQ(track->getTitle(), QStringLiteral("song%1 title").arg(i));
        EXPECT_EQ(track->getArtist(), QStringLiteral("song%1 artist").arg(i));
        EXPECT_FALSE(track->column(dj::dbase::COLUMN_length).isEmpty());
    }
    // The test waits for the analyses to end so that none outlives the fixture.
    waitForJobEnd();
}

TEST_F(MaintenanceJobs, AnalyseThreadLastsUntilTheAnalysisEnds)
{
    AnalizeDatabaseThread thread(nullptr);
    for (int i = 0; i < 3; ++i)
        thread.m_notAnalysedFiles.append(
            mp3Track(QStringLiteral("t%1").arg(i))->column(dj::dbase::COLUMN_absolute_path));
    // Through a job thread, JOB_ANALYZE returns only once the analyses have ended, so afterwards
    // no job is in progress. AnalizeJob called directly behaves differently, as the earlier test
    // shows.
    runJob(thread, dj::dbase::JOB_ANALYZE);
    EXPECT_FALSE(library()->JobStarted());
    EXPECT_EQ(analysisRequests().size(), 3);
}

TEST_F(MaintenanceJobs, AnalyseStoppedInTheTagPassQueuesNothing)
{
    QStringList paths;
    for (int i = 0; i < 6; ++i)
        paths.append(mp3Track(QStringLiteral("s%1").arg(i))->column(dj::dbase::COLUMN_absolute_path));
    // The first report comes during the tag pass, so the stop arrives before any analysis request
    // is made.
    onReport = [](const QString&, int) { library()->StopJob(dj::dbase::JOB_ANALYZE); };
    AnalizeDatabaseThread thread(nullptr);
    thread.m_notAnalysedFiles = paths;
    runJob(thread, dj::dbase::JOB_ANALYZE);
    // Only one report appears: the stop is honoured before the next file's tags are read.
    EXPECT_EQ(reports().size(), 1);
    EXPECT_TRUE(analysisRequests().isEmpty());
    EXPECT_FALSE(library()->JobStarted());
    EXPECT_TRUE(library()->pendingAnalysis().isEmpty());
}

TEST_F(MaintenanceJobs, AnalyseStoppedInTheAnalysisPassQueuesNoMore)
{
    QStringList paths;
    for (int i = 0; i < 8; ++i)
        paths.append(mp3Track(QStringLiteral("a%1").arg(i))->column(dj::dbase::COLUMN_absolute_path));
    // At the hook call with n == 3, the job thread signals reached and then blocks on go. The GUI
    // thread's StopJob therefore lands at a fixed point between requests.
    QSemaphore reached;
    QSemaphore go;
    HPlaylistDatabase::setAnalyzePassHook([&](int n) {
        if (n == 3) {
            reached.release();
            go.acquire();
        }
    });
    AnalizeDatabaseThread thread(nullptr);
    thread.m_notAnalysedFiles = paths;
    thread.m_job = dj::dbase::JOB_ANALYZE;
    thread.start();
    // The 60 second limit keeps a job that never reaches the hook from hanging the test.
    ASSERT_TRUE(reached.tryAcquire(1, 60000));
    library()->StopJob(dj::dbase::JOB_ANALYZE);
    go.release();
    thread.stop();
    EXPECT_TRUE(thread.isFinished());
    // Three requests were made before the hook saw n == 3; the stop keeps the fourth and later
    // ones from being queued.
    EXPECT_EQ(analysisRequests().size(), 3);
    EXPECT_FALSE(library()->analysisRunning());
    waitForJobEnd();
    // The count is checked again after the run ends, to show that nothing queued late.
    EXPECT_EQ(analysisRequests().size(), 3);
    EXPECT_TRUE(library()->pendingAnalysis().isEmpty());
}

TEST_F(MaintenanceJobs, AnalyseWithNothingToQueueEndsAtOnce)
{
    // Neither an empty list nor a path that has no track queues anything.
    const QStringList lists[] = {{}, {music + QStringLiteral("/not-a-track.mp3")}};
    for (const QStringList& list : lists) {
        AnalizeDatabaseThread thread(nullptr);
        thread.m_notAnalysedFiles = list;
        runJob(thread, dj::dbase::JOB_ANALYZE);
        EXPECT_FALSE(library()->JobStarted());
    }
    AnalizeDatabaseThread thread(nullptr);
    runJob(thread, dj::dbase::JOB_REANALYZE);  // an empty table
    EXPECT_FALSE(library()->JobStarted());
    EXPECT_TRUE(analysisRequests().isEmpty());
}

// ---- Job 5

TEST_F(MaintenanceJobs, ReanalyseQueuesEveryTrackAndStopsBetweenRequests)
{
    for (int i = 0; i < 4; ++i)
        mp3Track(QStringLiteral("r%1").arg(i));
    // A track flagged as a sample is still re-analysed: five requests are made for five tracks.
    mp3Track(QStringLiteral("sample"))->SetIsSample(true);
    library()->ReanalyzeLibJob();
    EXPECT_EQ(analysisRequests().size(), 5);
    // Re-analysis skips the tag pass, so only the analysis status is posted.
    EXPECT_EQ(statuses(), QStringList{QStringLiteral("Full BPM Analyze:")});
    waitForJobEnd();

    // The previous run has ended, so no hook is appending while the list is cleared.
    requests.clear();
    // A stop at the hook with n == 2 leaves exactly two requests.
    HPlaylistDatabase::setAnalyzePassHook([](int n) {
        if (n == 2)
            library()->StopJob(dj::dbase::JOB_REANALYZE);
    });
    AnalizeDatabaseThread thread(nullptr);
    runJob(thread, dj::dbase::JOB_REANALYZE);
    EXPECT_EQ(analysisRequests().size(), 2);
}

// ---- Job 3

TEST_F(MaintenanceJobs, RemoveDeletesTheRowsOfTheListedTracks)
{
    QStringList paths;
    for (int i = 0; i < 4; ++i)
        paths.append(
            storedTrack(music + QStringLiteral("/gone%1.mp3").arg(i))->column(dj::dbase::COLUMN_absolute_path));
    const QString volumePath = volumeRoot + QStringLiteral("gone.mp3");
    // The volume track's rows go to the volume database, which the final check shows empty.
    const TrackPtr volumeTrack = storedTrack(volumePath);
    // Rows whose track is not in the table stay.
    const QString untracked = music + QStringLiteral("/untracked.mp3");
    // This row is only in the database, not in the in-memory table; the removal therefore leaves
    // it in place.
    insertRow(mainDb(), untracked, 0.0, QString(), 0);
    for (const QString& path : paths + QStringList{volumePath})
        QFile::remove(path);
    AnalizeDatabaseThread thread(nullptr);
    // The list mixes main, volume and untracked paths and leaves out gone2 and gone3, so only
    // listed tracks that are in the table are removed.
    thread.m_missingFiles = QStringList{paths[0], volumePath, untracked, paths[1]};
    runJob(thread, dj::dbase::JOB_REMOVE);
    // The job works through the list without shrinking it.
    EXPECT_EQ(thread.m_missingFiles.size(), 4);
    for (const QString& path : {paths[0], paths[1], volumePath})
        EXPECT_FALSE(library()->m_allTracksContainsKey(path)) << path.toStdString();
    const QString left = QStringLiteral("SELECT (SELECT count(*) FROM tracks) || '/' || (SELECT count(*) FROM "
                                        "trackCues) || '/' || (SELECT count(*) FROM trackBeats)");
    // Three tracks remain: gone2, gone3 and the untracked row. Only the two stored tracks have cue
    // and beat rows, hence "3/2/2".
    EXPECT_EQ(value(mainDb(), left).toString(), QStringLiteral("3/2/2"));  // gone2, gone3 and the untracked row
    EXPECT_EQ(value(volumeDb(), left).toString(), QStringLiteral("0/0/0"));
    EXPECT_TRUE(library()->m_allTracksContainsKey(paths[2]));
    EXPECT_FALSE(library()->JobStarted());
}

TEST_F(MaintenanceJobs, RemoveStopsAfterTheCurrentPath)
{
    QStringList paths;
    for (int i = 0; i < 4; ++i)
        paths.append(storedTrack(music + QStringLiteral("/s%1.mp3").arg(i))->column(dj::dbase::COLUMN_absolute_path));
    // The first report comes after the second path.
    onReport = [](const QString&, int) { library()->StopJob(dj::dbase::JOB_REMOVE); };
    AnalizeDatabaseThread thread(nullptr);
    thread.m_missingFiles = paths;
    runJob(thread, dj::dbase::JOB_REMOVE);
    // s0 and s1 are removed before the stop takes effect, which leaves s2 and s3 in the table.
    EXPECT_EQ(value(mainDb(), QStringLiteral("SELECT count(*) FROM tracks")).toInt(), 2);
    EXPECT_FALSE(library()->m_allTracksContainsKey(paths[1]));
    EXPECT_TRUE(library()->m_allTracksContainsKey(paths[2]));
}

// ---- Job 4

TEST_F(MaintenanceJobs, RelocateMovesFilesOfTheRightNameAndSize)
{
    const QString right = music + QStringLiteral("/old/right.mp3");
    const QString wrong = music + QStringLiteral("/old/wrong.mp3");
    const QString absent = music + QStringLiteral("/old/absent.mp3");
    for (const QString& path : {right, wrong, absent})
        storedTrack(path);
    for (const QString& path : {right, wrong, absent})
        QFile::remove(path);
    // right.mp3 matches in both name and size, since it has the same default bytes. wrong.mp3
    // matches the name but not the size, and absent.mp3 is found nowhere.
    QTemporaryDir folder;
    const QString found = folder.path() + QStringLiteral("/a/b/right.mp3");
    touch(found);
    touch(folder.path() + QStringLiteral("/c/wrong.mp3"), QByteArray("a file of another size"));
    // A second RelocateJob call made while this job runs is refused with -1 and does nothing.
    int secondStart = 0;
    onReport = [&](const QString&, int) {
        QStringList other{absent};
        secondStart = library()->RelocateJob(&other, folder.path());
    };
    AnalizeDatabaseThread thread(nullptr);
    thread.m_missingFiles = QStringList{right, wrong, absent};
    thread.m_relocateFolder = folder.path();
    runJob(thread, dj::dbase::JOB_RELOCATE);
    EXPECT_EQ(secondStart, -1);
    // After the job, m_missingFiles holds only the files not relocated, in their original order,
    // and the folder setting is cleared.
    EXPECT_EQ(thread.m_stillMissingCount, 2);
    EXPECT_EQ(thread.m_missingFiles, (QStringList{wrong, absent}));
    EXPECT_TRUE(thread.m_relocateFolder.isEmpty());
    EXPECT_FALSE(library()->m_allTracksContainsKey(right));
    // The moved track is now keyed and stored under its new path, with exactly one database row at
    // that path.
    const TrackPtr moved = library()->m_allTracksValue(found);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->column(dj::dbase::COLUMN_absolute_path), found);
    EXPECT_EQ(
        value(mainDb(), QStringLiteral("SELECT count(*) FROM tracks WHERE absolutepath = '%1'").arg(found)).toInt(), 1);
    const QList<Report> got = reports();
    EXPECT_TRUE(got.contains(Report{QStringLiteral("Found file : right.mp3 relocating to..."), 100}));
    EXPECT_TRUE(got.contains(Report{QStringLiteral("Found file : wrong.mp3with wrong file size!"), 100}));
    EXPECT_FALSE(library()->JobStarted());
}

TEST_F(MaintenanceJobs, FolderWalkStopsAtTheStopAndWhenAllIsFound)
{
    QTemporaryDir folder;
    touch(folder.filePath(QStringLiteral("x.mp3")));
    touch(folder.filePath(QStringLiteral("deep/deeper/y.mp3")));
    // walk returns how many names are still unfound and how many reports the walk emitted, which
    // is one report per folder visited.
    const auto walk = [&](const QStringList& names) {
        QMap<QString, QString> found;
        for (const QString& name : names)
            found.insert(name, QStringLiteral("NOT FOUND"));
        int remaining = int(names.size());
        const int before = int(reports().size());
        library()->recursive_folder_search(folder.path(), &found, &remaining);
        return std::make_pair(remaining, int(reports().size()) - before);
    };
    // Everything found in the top folder: no descent.
    EXPECT_EQ(walk({QStringLiteral("x.mp3")}), std::make_pair(0, 1));
    // Finding y.mp3 needs the top folder, deep and deeper, which gives three reports.
    EXPECT_EQ(walk({QStringLiteral("x.mp3"), QStringLiteral("y.mp3")}), std::make_pair(0, 3));
    // A link back to the top: every real folder once, and the walk ends.
    ASSERT_TRUE(QFile::link(folder.path(), folder.filePath(QStringLiteral("deep/deeper/loop"))));
    ASSERT_TRUE(QFile::link(folder.path(), folder.filePath(QStringLiteral("loop"))));
    // The two links do not make any folder appear twice: three folders give three reports, and the
    // walk ends.
    EXPECT_EQ(walk({QStringLiteral("never.mp3")}), std::make_pair(1, 3));
    // A stop request: the walk returns at its first folder.
    library()->StopJob(dj::dbase::JOB_REMOVE);
    EXPECT_EQ(walk({QStringLiteral("x.mp3")}), std::make_pair(1, 1));
}

TEST_F(MaintenanceJobs, RelocateStopsBetweenFolders)
{
    const QString path = music + QStringLiteral("/old/deep.mp3");
    storedTrack(path);
    QFile::remove(path);
    QTemporaryDir folder;
    // The file lies three folders below the top, so finding it needs four folder reports.
    touch(folder.filePath(QStringLiteral("a/b/c/deep.mp3")));
    int folders = 0;
    // Reports come one per folder: the top folder, then a. The stop at the second report keeps the
    // walk from reaching c.
    onReport = [&](const QString&, int) {
        if (++folders == 2)
            library()->StopJob(dj::dbase::JOB_RELOCATE);
    };
    AnalizeDatabaseThread thread(nullptr);
    thread.m_missingFiles = QStringList{path};
    thread.m_relocateFolder = folder.path();
    runJob(thread, dj::dbase::JOB_RELOCATE);
    // No third report comes, so the walk ends at the stop.
    EXPECT_EQ(folders, 2);
    EXPECT_EQ(thread.m_stillMissingCount, 1);
    EXPECT_TRUE(library()->m_allTracksContainsKey(path));
}

// ---- Stop requests

TEST_F(MaintenanceJobs, StopRequestsWhileNoJobRuns)
{
    // With no job running, only the count, the removal and job numbers without a named job set the
    // request. The analysis, relocation, re-analysis and merge stops do nothing then.
    const struct {
        int job;
        bool sets;
    } cases[] = {
        {dj::dbase::JOB_COUNT, true},
        {dj::dbase::JOB_ANALYZE, false},
        {dj::dbase::JOB_REMOVE, true},
        {dj::dbase::JOB_RELOCATE, false},
        {dj::dbase::JOB_REANALYZE, false},
        {dj::dbase::JOB_MERGE, false},
        {0, true},
        {99, true},
    };
    for (const auto& c : cases) {
        QStringList none;
        library()->RemoveJob(&none);  // clears the request at its start
        ASSERT_FALSE(stopPending());
        library()->StopJob(AnalizeDBJobs(c.job));
        EXPECT_EQ(stopPending(), c.sets) << "job " << c.job;
    }
    // A count neither reads nor clears the request.
    AnalizeDatabaseThread thread(nullptr);
    runJob(thread, dj::dbase::JOB_COUNT);
    EXPECT_TRUE(stopPending());
}

TEST_F(MaintenanceJobs, StopRequestsWhileTheJobRuns)
{
    // Relocation: the request is set while job 4 runs (its walk then stops).
    QTemporaryDir folder;
    touch(folder.filePath(QStringLiteral("sub/x.mp3")));
    bool pendingInside = false;
    onReport = [&](const QString& text, int) {
        // The first report of the walk names the top folder, so the stop is made while job 4 runs.
        if (text == folder.path()) {
            library()->StopJob(dj::dbase::JOB_RELOCATE);
            pendingInside = true;
        }
    };
    QStringList missing{music + QStringLiteral("/x.mp3")};
    // The walk stops before finding anything, so the one missing file is still missing.
    EXPECT_EQ(library()->RelocateJob(&missing, folder.path()), 1);
    EXPECT_TRUE(pendingInside);
    // The request is still pending after the relocation has returned.
    EXPECT_TRUE(stopPending());
    // The hook is cleared so that the analysis reports that follow do not fire it.
    onReport = {};
    // Analysis: while job 2 is in progress the request stops the analysis.
    QStringList paths{mp3Track(QStringLiteral("one"))->column(dj::dbase::COLUMN_absolute_path),
                      mp3Track(QStringLiteral("two"))->column(dj::dbase::COLUMN_absolute_path)};
    library()->AnalizeJob(&paths);
    ASSERT_TRUE(library()->JobStarted());
    // Unlike a stop made while no job runs, this one both sets the request and stops the analysis
    // at once.
    library()->StopJob(dj::dbase::JOB_ANALYZE);
    EXPECT_TRUE(stopPending());
    EXPECT_FALSE(library()->analysisRunning());
    waitForJobEnd();
    EXPECT_TRUE(library()->pendingAnalysis().isEmpty());
}

// ---- Shut-down during a job

TEST_F(MaintenanceJobs, ShutDownDuringACountEndsTheJobFirst)
{
    // 20000 rows keep the count running long enough for its first report to arrive before it ends.
    run(mainDb(), QStringLiteral("BEGIN"));
    for (int i = 0; i < 20000; ++i)
        insertRow(mainDb(), QStringLiteral("/nowhere/%1.mp3").arg(i), 0.0, QString(), 0);
    run(mainDb(), QStringLiteral("COMMIT"));
    QSemaphore counting;
    onReport = [&](const QString&, int) { counting.release(); };
    AnalizeDatabaseThread thread(nullptr);
    thread.m_job = dj::dbase::JOB_COUNT;
    thread.start();
    // The first report shows the count is under way when the shut-down begins.
    ASSERT_TRUE(counting.tryAcquire(1, 60000));
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
    EXPECT_TRUE(thread.isFinished());
    // The full count shows that the shut-down waited for the job to finish rather than cutting it
    // short.
    EXPECT_EQ(thread.m_count, 20000);
    EXPECT_EQ(HPlaylistDatabase::existingInstance(), nullptr);
    // A start after the shut-down builds no library.
    thread.start();
    thread.wait();
    EXPECT_EQ(HPlaylistDatabase::existingInstance(), nullptr);
}

TEST_F(MaintenanceJobs, ShutDownDuringAFolderWalkEndsTheJobFirst)
{
    QTemporaryDir folder;
    // Sixty nested folders keep the walk going after its first report.
    QString deep = folder.path();
    for (int i = 0; i < 60; ++i)
        deep += QStringLiteral("/d%1").arg(i);
    touch(deep + QStringLiteral("/x.mp3"));
    const QString path = music + QStringLiteral("/x.mp3");
    storedTrack(path);
    QFile::remove(path);
    QSemaphore walking;
    // The first folder report shows the walk is running when the shut-down is requested.
    onReport = [&](const QString&, int) { walking.release(); };
    AnalizeDatabaseThread thread(nullptr);
    thread.m_missingFiles = QStringList{path};
    thread.m_relocateFolder = folder.path();
    thread.m_job = dj::dbase::JOB_RELOCATE;
    thread.start();
    ASSERT_TRUE(walking.tryAcquire(1, 60000));
    // Cleanup returns only once the job thread has finished, and no library instance is left.
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
    EXPECT_TRUE(thread.isFinished());
    EXPECT_EQ(HPlaylistDatabase::existingInstance(), nullptr);
}

}  // namespace maintenance_jobs_test
