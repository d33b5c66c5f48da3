// The merge of another library file (job 6) into a real library with its
// save worker, the other files written with plain SQL: new rows with their
// beats and cues, the library's own file, a removable volume's file, the
// progress, samples, a stop, older and reordered layouts, files that are no
// library, the loudness mark, a path another thread enters first, and the
// rule that the other file stays as it was.
#include "library/db/analize_database_thread.h"
#include "library/db/merge_source_files.h"

#include <QtCore/QEventLoop>
#include <QtCore/QMutex>
#include <QtCore/QTemporaryDir>

#include <functional>

namespace library_merge_test {

using dj::dbase::AnalizeDatabaseThread;
using dj::dbase::Track;
using dj::dbase::TrackPtr;
using Report = std::pair<QString, int>;

// Result codes of mergeLocalDatabase that are not row counts. The volume-file code comes back when
// any row's path starts with '#', even a row after ordinary ones, and then nothing is imported.
constexpr int kVolumeFile = HPlaylistDatabase::kMergeVolumeFile;
// Returned for a missing path, a folder, a text file, a file without a tracks table, a tracks
// table without absolutepath, and a trackCues table without its columns, as
// AFileThatIsNoLibraryGivesMinusTwoAndChangesNothing checks.
constexpr int kNotALibrary = HPlaylistDatabase::kMergeNotALibrary;

// Each test starts from the base fixture's main file, loaded and checked, and records every
// progress report of the merge in arrival order. The other library files are written into a
// temporary folder the fixture owns.
class LibraryMerge : public LibraryDatabase {
protected:
    void SetUp() override
    {
        // The base SetUp comes first because mainFile() and library() come from it. LoadDatabase
        // then runs before CheckDatabase on the same file, the same order the kill test's child
        // uses.
        LibraryDatabase::SetUp();
        library()->LoadDatabase(mainFile());
        library()->CheckDatabase(mainFile());
        // Reports as the merge emits them, in its thread.
        QObject::connect(
            library(), &HPlaylistDatabase::update_analize_progresbar, library(),
            [this](const QString& text, int percent) {
                {
                    // The direct connection runs this lambda on the merge's thread, which is the
                    // job thread in mergeInJobThread, while the test thread reads through
                    // reports(). Both sides therefore take this mutex.
                    const QMutexLocker lock(&m_reportsMutex);
                    m_reports.append({text, percent});
                }
                // The hook is called outside the lock, so it may itself call into the library at a
                // chosen row (save a track, stop the job, insert a path). The merge waits for it
                // before going on.
                if (onReport)
                    onReport(text, percent);
            },
            Qt::DirectConnection);
    }
    void TearDown() override
    {
        // Cleared before the base teardown, so that no later report can run a hook whose captured
        // references point into the finished test body.
        onReport = nullptr;
        LibraryDatabase::TearDown();
    }

    // Gives a path inside the fixture's temporary folder. source(QString()) names the folder
    // itself, which folderState snapshots to show that the merge wrote nothing beside the other
    // file.
    QString source(const QString& name) const { return m_dir.filePath(name); }

    // The merge through the job thread, as the check panel runs it.
    int mergeInJobThread(const QString& file)
    {
        // Runs the merge as job JOB_MERGE of an AnalizeDatabaseThread. The job and file fields are
        // set before start(), so the thread sees them once it runs.
        AnalizeDatabaseThread thread(nullptr);
        thread.m_job = dj::dbase::JOB_MERGE;
        thread.m_importFile = file;
        QEventLoop loop;
        QObject::connect(&thread, &QThread::finished, &loop, &QEventLoop::quit);
        thread.start(QThread::NormalPriority);
        // If the thread has already finished, its finished signal was already sent and exec()
        // would wait for nothing. The loop therefore runs only while the thread is still going.
        if (!thread.isFinished())
            loop.exec();
        // Waits at most 60 s for the thread to end, and only then reads m_count, the merge's
        // result.
        EXPECT_TRUE(thread.wait(60000));
        return thread.m_count;
    }

    QList<Report> reports()
    {
        // Copies the list under the lock, so callers get a snapshot that the job thread cannot
        // change while they look at it.
        const QMutexLocker lock(&m_reportsMutex);
        return m_reports;
    }

    // Ends the library (its save worker writes its queue first) and reads the
    // main file.
    static std::string savedRows(const QString& statement)
    {
        // cleanupAfterSaves lets the save worker write its queue before the file is read. Columns
        // are joined by '|' and rows by newlines, and NULL reads as NULL, e.g.
        // "/music/b.mp3|Beta|NULL|3 30|NULL".
        cleanupAfterSaves();
        return fileRows(mainFile(), statement).join(QLatin1Char('\n')).toStdString();
    }

    // A track the library knows and has stored.
    static TrackPtr storedTrack(const QString& path)
    {
        // Enters the path into the library's table with the title "own", then saves it. inserted
        // must come back true, so the path must be new, and IsTrackInDB confirms that the save
        // reached the database.
        auto track = TrackPtr::create(false);
        track->setColumn(dj::dbase::COLUMN_absolute_path, path);
        track->setColumn(dj::dbase::COLUMN_title, QStringLiteral("own"));
        bool inserted = false;
        library()->m_allTracksInsertNew(track, &inserted);
        EXPECT_TRUE(inserted);
        library()->SaveTrackToDB(track);
        EXPECT_TRUE(track->IsTrackInDB());
        return track;
    }

    // Hook run on the merge's thread at each report, with the report's text and percent. Null
    // means no hook, and TearDown resets it to null.
    std::function<void(const QString&, int)> onReport;

private:
    // Holds every other library file of a test and is removed together with the fixture.
    QTemporaryDir m_dir;
    QMutex m_reportsMutex;
    QList<Report> m_reports;
};

// Lists a track's cues as "number seconds name" in the track's own order, joined by ", ". Whole
// seconds print without decimals, so a cue at 12.0 s reads "1 12 Intro 2".
QString cuesOf(const TrackPtr& track)
{
    QStringList cues;
    for (const dj::AudioCue& cue : track->cues())
        cues.append(QStringLiteral("%1 %2 %3").arg(cue.number).arg(cue.seconds).arg(cue.name));
    return cues.join(QStringLiteral(", "));
}

TEST_F(LibraryMerge, NewRowsComeWithBeatsAndCuesAreListedAtOnceAndSaved)
{
    const QString a = QStringLiteral("/music/a.mp3");
    const QString b = QStringLiteral("/music/b.mp3");
    // The loudness mark lets the merge take max_val_gain from this file (see the loudness test).
    // Row b has only a title and a zero bpm.
    QStringList statements = kLibraryTables + kLoudnessMark;
    statements << trackRow(a, {{QStringLiteral("title"), QStringLiteral("Alpha")},
                               {QStringLiteral("artist"), QStringLiteral("Ólafur")},
                               {QStringLiteral("album"), QStringLiteral("Ø")},
                               {QStringLiteral("genre"), QStringLiteral("House")},
                               {QStringLiteral("bpm"), 127.30000305175781},
                               {QStringLiteral("length"), 200.0},
                               {QStringLiteral("key"), 5},
                               {QStringLiteral("max_val_gain"), -11.5},
                               {QStringLiteral("playcount"), 7},
                               {QStringLiteral("rating"), 4},
                               {QStringLiteral("year"), 2001},
                               {QStringLiteral("filesize"), 4000000},
                               {QStringLiteral("first_seen"), QStringLiteral("2024-03-01T10:00:00")},
                               {QStringLiteral("tags_read"), 1}})
               << trackRow(b, {{QStringLiteral("title"), QStringLiteral("Beta")}, {QStringLiteral("bpm"), 0}})
               << beatRow(a, 0.25, 4, 0.125)
               << cueRow(a, 1, 10.0, QStringLiteral("Intro")) << cueRow(a, 2, 64.5, QStringLiteral("Drop"))
               << cueRow(a, 1, 12.0, QStringLiteral("Intro 2"))  // a later row of one number wins
               << cueRow(QStringLiteral("\\music\\b.mp3"), 3, 30.0, QStringLiteral("Other form"));
    // Left in write-ahead-log mode without a log: nothing may appear beside it.
    ASSERT_TRUE(writeSource(source(QStringLiteral("other.db")), statements, true));
    // Snapshot of the folder, so the check after the merge catches any journal or log file that
    // reading other.db might leave beside it.
    const QStringList before = folderState(source(QString()));

    EXPECT_EQ(mergeInJobThread(source(QStringLiteral("other.db"))), 2);

    EXPECT_EQ(folderState(source(QString())), before);
    // The percent is the row's index times 100 over the row count: row 0 gives 0, and row 1 of 2
    // gives 50.
    EXPECT_EQ(reports(), (QList<Report>{{QStringLiteral("Importing file : ") + a, 0},
                                        {QStringLiteral("Importing file : ") + b, 50}}));
    const TrackPtr alpha = library()->m_allTracksValue(a);
    ASSERT_TRUE(alpha);
    // A new record made here supplies the id and match texts that every merged track must keep;
    // the file's own values are not taken.
    const Track fresh(true);
    const std::pair<int, QString> expected[] = {
        {dj::dbase::COLUMN_title, QStringLiteral("Alpha")}, {dj::dbase::COLUMN_artist, QStringLiteral("Ólafur")},
        {dj::dbase::COLUMN_album, QStringLiteral("Ø")},     {dj::dbase::COLUMN_genre, QStringLiteral("House")},
        {dj::dbase::COLUMN_bpm, QStringLiteral("127.3")},   {dj::dbase::COLUMN_key, QStringLiteral("5")},
        {dj::dbase::COLUMN_play_count, QStringLiteral("7")}, {dj::dbase::COLUMN_file_name, QStringLiteral("a.mp3")},
        {dj::dbase::COLUMN_file_path, QStringLiteral("/music")}, {dj::dbase::COLUMN_file_size, QStringLiteral("4000000")},
        {dj::dbase::COLUMN_id, fresh.column(dj::dbase::COLUMN_id)},
        {dj::dbase::COLUMN_match, fresh.column(dj::dbase::COLUMN_match)},
    };
    // The bpm written as 127.30000305175781 reads back as "127.3". File name and folder are split
    // from the absolute path "/music/a.mp3".
    for (const auto& [column, text] : expected)
        EXPECT_EQ(alpha->column(column), text) << column;
    EXPECT_FLOAT_EQ(alpha->maxValGain(), -11.5f);
    EXPECT_TRUE(alpha->tagsRead());
    EXPECT_TRUE(alpha->tagsLoaded());
    // Two rows for cue 1 leave only the later one (12 s, "Intro 2"), and the cues come out ordered
    // by number.
    EXPECT_EQ(cuesOf(alpha), QStringLiteral("1 12 Intro 2, 2 64.5 Drop"));
    ASSERT_FALSE(alpha->beats().isEmpty());
    EXPECT_DOUBLE_EQ(alpha->beats().first(), 0.25);
    // b's cue was written under a backslash form of its path and still reaches b.
    EXPECT_EQ(cuesOf(library()->m_allTracksValue(b)), QStringLiteral("3 30 Other form"));
    // A merged genre is added to the library's genre colours.
    EXPECT_TRUE(library()->genreColors().contains(QStringLiteral("House")));

    // Read after the save worker has finished: both rows, a's cues and beat grid, and NULL for b's
    // play count and its missing beat row.
    EXPECT_EQ(savedRows(QStringLiteral("SELECT t.absolutepath, t.title, t.playcount, "
                                       "(SELECT group_concat(cuenumber || ' ' || cuepos, ',') FROM "
                                       "(SELECT * FROM trackCues c WHERE c.trackId = t.absolutepath ORDER BY cuenumber)), "
                                       "(SELECT beatpos || ' ' || timesignature || ' ' || bpmoffset FROM trackBeats b "
                                       "WHERE b.trackId = t.absolutepath) FROM tracks t ORDER BY t.absolutepath")),
              (a + QStringLiteral("|Alpha|7|1 12,2 64.5|0.25 4 0.125\n") + b + QStringLiteral("|Beta|NULL|3 30|NULL"))
                  .toStdString());
}

TEST_F(LibraryMerge, TheLibrarysOwnFileImportsNothingAndItsConnectionKeepsWriting)
{
    for (int n = 0; n < 3; ++n)
        storedTrack(QStringLiteral("/music/own%1.mp3").arg(n));
    // Not stored yet; the hook saves it while the merge is running.
    const TrackPtr later = TrackPtr::create(false);
    later->setColumn(dj::dbase::COLUMN_absolute_path, QStringLiteral("/music/later.mp3"));
    // Saved while the merge reads the same file.
    onReport = [&later](const QString&, int) {
        // Only the first report saves it, because later reports find it already in the database.
        // This shows that the library's connection writes while the merge reads the same file.
        if (!later->IsTrackInDB())
            library()->SaveTrackToDB(later);
    };

    // Every row of the library's own file is already known, so nothing is merged and the result is
    // 0 rather than an error code.
    EXPECT_EQ(mergeInJobThread(mainFile()), 0);

    // One report per known row, three in all, each naming the path as already present.
    ASSERT_EQ(reports().size(), 3);
    for (const Report& report : reports())
        EXPECT_TRUE(report.first.startsWith(QStringLiteral("File allready in database : /music/own"))) << report.first.toStdString();
    EXPECT_TRUE(later->IsTrackInDB());
    // The three own rows plus the one saved during the merge.
    EXPECT_EQ(value(library()->MainDatabasePtr(), QStringLiteral("SELECT count(*) FROM tracks")).toInt(), 4);
}

TEST_F(LibraryMerge, AVolumesOwnFileIsRefusedBeforeAnythingEntersTheTable)
{
    // Two cases: every row a volume path, and one volume path after two ordinary rows, which must
    // still refuse the whole file.
    const QStringList cases[] = {
        {trackRow(QStringLiteral("#/music/a.mp3")), trackRow(QStringLiteral("#/music/b.mp3"))},
        {trackRow(QStringLiteral("/music/a.mp3")), trackRow(QStringLiteral("/music/b.mp3")),
         trackRow(QStringLiteral("#/music/c.mp3"))},
    };
    for (const QStringList& rows : cases) {
        ASSERT_TRUE(writeSource(source(QStringLiteral("volume.db")), kLibraryTables + rows));
        // The refusal comes before any row is listed, reported or saved, and no job is left
        // started.
        EXPECT_EQ(library()->mergeLocalDatabase(source(QStringLiteral("volume.db"))), kVolumeFile);
        EXPECT_EQ(library()->m_allTracksSize(), 0);
        EXPECT_TRUE(reports().isEmpty());
        EXPECT_FALSE(library()->JobStarted());
    }
    // Nothing reached the main file either.
    EXPECT_EQ(savedRows(QStringLiteral("SELECT count(*) FROM tracks")), "0");
}

TEST_F(LibraryMerge, FourHundredRowsReportTheRowIndexTimesAQuarter)
{
    QStringList statements = kLibraryTables;
    for (int i = 0; i < 400; ++i)
        statements << trackRow(QStringLiteral("/music/%1.mp3").arg(i));
    ASSERT_TRUE(writeSource(source(QStringLiteral("400.db")), statements));

    EXPECT_EQ(library()->mergeLocalDatabase(source(QStringLiteral("400.db"))), 400);

    const QList<Report> seen = reports();
    ASSERT_EQ(seen.size(), 400);
    // The percent is i * 100 / 400 in integer division, which is i / 4: row 3 gives 0, row 4 gives
    // 1, and row 399 gives 99.
    for (int i = 0; i < 400; ++i)
        EXPECT_EQ(seen.at(i).second, i / 4) << i;
    EXPECT_EQ(seen.first().second, 0);
    EXPECT_EQ(seen.last().second, 99);
}

TEST_F(LibraryMerge, ASamplesPathBecomesASampleAndIdAndMatchStayThoseOfANewRecord)
{
    const QString sample = QStringLiteral("/music/sample.wav");
    const QString track = QStringLiteral("/music/track.mp3");
    // The sample path is registered before the merge, so its merged track is marked as a sample
    // and the other track is not.
    library()->CheckAndAddSample(sample);
    ASSERT_TRUE(writeSource(source(QStringLiteral("samples.db")),
                            QStringList(kLibraryTables)
                                << trackRow(sample, {{QStringLiteral("id"), 77}, {QStringLiteral("smart_advisor"), 90}})
                                << trackRow(track, {{QStringLiteral("id"), 78}, {QStringLiteral("smart_advisor"), 60}})));

    EXPECT_EQ(library()->mergeLocalDatabase(source(QStringLiteral("samples.db"))), 2);

    // The file's ids 77 and 78 and its smart_advisor values are ignored. Each merged track keeps a
    // new record's id, match and match reference.
    const Track fresh(true);
    for (const QString& path : {sample, track}) {
        const TrackPtr merged = library()->m_allTracksValue(path);
        ASSERT_TRUE(merged);
        EXPECT_EQ(merged->isSample(), path == sample) << path.toStdString();
        EXPECT_EQ(merged->column(dj::dbase::COLUMN_id), fresh.column(dj::dbase::COLUMN_id));
        EXPECT_EQ(merged->column(dj::dbase::COLUMN_match), fresh.column(dj::dbase::COLUMN_match));
        EXPECT_EQ(merged->matchReference(), fresh.matchReference());
    }
}

TEST_F(LibraryMerge, AStopEndsTheImportAfterTheCurrentRowAndKeepsWhatCameBefore)
{
    QStringList statements = kLibraryTables;
    // Zero-padded names from "/music/00.mp3" to "/music/49.mp3" make text order match row order.
    // Each track gets one cue at i seconds.
    for (int i = 0; i < 50; ++i)
        statements << trackRow(QStringLiteral("/music/%1.mp3").arg(i, 2, 10, QLatin1Char('0')))
                   << cueRow(QStringLiteral("/music/%1.mp3").arg(i, 2, 10, QLatin1Char('0')), 1, i,
                             QStringLiteral("cue"));
    ASSERT_TRUE(writeSource(source(QStringLiteral("stop.db")), statements));
    // Asks for the stop while row 09, the tenth row, is being reported. That row still completes
    // with its cue, and the merge returns 10.
    onReport = [](const QString& text, int) {
        if (text.endsWith(QStringLiteral("/music/09.mp3")))
            library()->StopJob(dj::dbase::JOB_MERGE);
    };

    EXPECT_EQ(mergeInJobThread(source(QStringLiteral("stop.db"))), 10);

    EXPECT_EQ(reports().size(), 10);
    EXPECT_EQ(library()->m_allTracksSize(), 10);
    EXPECT_FALSE(library()->JobStarted());
    // Ten rows are saved, the last one "/music/09.mp3|9": the stopped row's cue at 9 s was saved
    // as well.
    const QStringList saved = QString::fromStdString(savedRows(QStringLiteral(
        "SELECT t.absolutepath, (SELECT cuepos FROM trackCues c WHERE c.trackId = t.absolutepath) FROM tracks t "
        "ORDER BY t.absolutepath"))).split(QLatin1Char('\n'));
    ASSERT_EQ(saved.size(), 10);
    EXPECT_EQ(saved.last(), QStringLiteral("/music/09.mp3|9"));
}

TEST_F(LibraryMerge, AnOlderLayoutAndAnotherColumnOrderAreReadByName)
{
    // The same columns as a library's tracks table, in another order and without album.
    const QString reordered = QStringLiteral(
        "CREATE TABLE tracks (tags_read INTEGER, first_seen DATETIME, year INTEGER, key INTEGER, bpm DECIMAL(5,1), "
        "playcount INTEGER, title TEXT, artist TEXT, filesize INTEGER, filename TEXT, filepath TEXT, drive TEXT, "
        "absolutepath TEXT, length DATETIME, genre TEXT, id INTEGER PRIMARY KEY)");
    // Each layout records whether it has tags_read and album. Values are matched to columns by
    // name, not by position.
    struct Case {
        QString table;
        bool tagsRead;  // the old layout has no tags_read: a new record's value
        bool album;     // the reordered one has no album: a new record's text
    };
    const Case cases[] = {{kOldTracksTable, false, true}, {reordered, true, false}};
    int n = 0;
    for (const Case& c : cases) {
        const QString path = QStringLiteral("/music/layout%1.mp3").arg(++n);
        Values values = {{QStringLiteral("title"), QStringLiteral("Layout")},
                         {QStringLiteral("artist"), QStringLiteral("Röyksopp")},
                         {QStringLiteral("bpm"), 124.5},
                         {QStringLiteral("key"), 17},
                         {QStringLiteral("genre"), QStringLiteral("Disco")},
                         {QStringLiteral("length"), 321.5},
                         {QStringLiteral("filesize"), 123456},
                         {QStringLiteral("year"), 1999},
                         {QStringLiteral("playcount"), 3},
                         {QStringLiteral("first_seen"), QStringLiteral("2023-01-02T03:04:05")}};
        // tags_read is written only where the table has that column.
        if (c.tagsRead)
            values.append({QStringLiteral("tags_read"), 1});
        ASSERT_TRUE(writeSource(source(QStringLiteral("layout.db")),
                                {c.table, kBeatsTable, kCuesTable, trackRow(path, values)}));
        EXPECT_EQ(library()->mergeLocalDatabase(source(QStringLiteral("layout.db"))), 1);
        const TrackPtr track = library()->m_allTracksValue(path);
        ASSERT_TRUE(track) << path.toStdString();
        EXPECT_EQ(track->column(dj::dbase::COLUMN_title), QStringLiteral("Layout"));
        EXPECT_EQ(track->column(dj::dbase::COLUMN_artist), QStringLiteral("Röyksopp"));
        EXPECT_EQ(track->column(dj::dbase::COLUMN_bpm), QStringLiteral("124.5"));
        EXPECT_EQ(track->column(dj::dbase::COLUMN_key), QStringLiteral("17"));
        EXPECT_EQ(track->column(dj::dbase::COLUMN_genre), QStringLiteral("Disco"));
        EXPECT_EQ(track->column(dj::dbase::COLUMN_length), QStringLiteral("321.5"));
        EXPECT_EQ(track->column(dj::dbase::COLUMN_file_size), QStringLiteral("123456"));
        EXPECT_EQ(track->column(dj::dbase::COLUMN_year), QStringLiteral("1999"));
        EXPECT_EQ(track->column(dj::dbase::COLUMN_play_count), QStringLiteral("3"));
        EXPECT_EQ(track->column(dj::dbase::COLUMN_first_seen), QStringLiteral("2023-01-02T03:04:05"));
        EXPECT_EQ(track->column(dj::dbase::COLUMN_file_name), QStringLiteral("layout%1.mp3").arg(n));
        EXPECT_EQ(track->column(dj::dbase::COLUMN_file_path), QStringLiteral("/music"));
        // tags_read comes from the file where the column exists. The old layout leaves a new
        // record's value, which this case expects to be false.
        EXPECT_EQ(track->tagsRead(), c.tagsRead);
        // Columns the file lacks keep a new record's texts.
        EXPECT_EQ(track->column(dj::dbase::COLUMN_album),
                  c.album ? QString() : Track(true).column(dj::dbase::COLUMN_album));
    }
}

TEST_F(LibraryMerge, AFileThatIsNoLibraryGivesMinusTwoAndChangesNothing)
{
    // One own track, which must stay the only track in the table and in the file after every
    // refused merge.
    storedTrack(QStringLiteral("/music/own.mp3"));
    const QString text = source(QStringLiteral("notes.txt"));
    writeFileBytes(text, QByteArray("these are not the tracks you are looking for\n").repeated(200));
    const QString otherProgram = source(QStringLiteral("other-program.db"));
    ASSERT_TRUE(writeSource(otherProgram, {QStringLiteral("CREATE TABLE songs (path TEXT)"),
                                           QStringLiteral("INSERT INTO songs VALUES ('/music/x.mp3')")}));
    const QString noPath = source(QStringLiteral("no-path.db"));
    ASSERT_TRUE(writeSource(noPath, {QStringLiteral("CREATE TABLE tracks (title TEXT, filepath TEXT)"),
                                     QStringLiteral("INSERT INTO tracks VALUES ('x', '/music')")}));
    const QString cuesWithoutColumns = source(QStringLiteral("cues-without-columns.db"));
    ASSERT_TRUE(writeSource(cuesWithoutColumns,
                            {kTracksTable, kBeatsTable, QStringLiteral("CREATE TABLE trackCues (trackId TEXT)"),
                             trackRow(QStringLiteral("/music/x.mp3"))}));
    // missing.db is never created, and the folder check below shows that the merge does not create
    // it either.
    const QString missing = source(QStringLiteral("missing.db"));
    const QString folder = source(QStringLiteral("a-folder.db"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QStringList before = folderState(source(QString()));

    // Each of the six inputs returns the not-a-library code.
    for (const QString& file : {missing, folder, text, otherProgram, noPath, cuesWithoutColumns})
        EXPECT_EQ(library()->mergeLocalDatabase(file), kNotALibrary) << file.toStdString();
    // An empty path returns 0, not an error code.
    EXPECT_EQ(library()->mergeLocalDatabase(QString()), 0);  // no file chosen

    EXPECT_EQ(folderState(source(QString())), before);
    EXPECT_EQ(library()->m_allTracksSize(), 1);
    EXPECT_FALSE(library()->JobStarted());
    EXPECT_EQ(savedRows(QStringLiteral("SELECT absolutepath FROM tracks")), "/music/own.mp3");
}

TEST_F(LibraryMerge, StoredLoudnessIsTakenOnlyFromAFileThatVouchesForIt)
{
    const Track fresh(true);
    // The same row twice, with and without the loudness mark in its file. Only the marked file's
    // -8.25 is taken; the other track keeps a new record's gain.
    for (const bool marked : {true, false}) {
        const QString path = QStringLiteral("/music/loud-%1.mp3").arg(marked);
        QStringList statements = kLibraryTables;
        if (marked)
            statements += kLoudnessMark;
        statements << trackRow(path, {{QStringLiteral("max_val_gain"), -8.25}});
        ASSERT_TRUE(writeSource(source(QStringLiteral("loud.db")), statements));
        EXPECT_EQ(library()->mergeLocalDatabase(source(QStringLiteral("loud.db"))), 1);
        const TrackPtr track = library()->m_allTracksValue(path);
        ASSERT_TRUE(track);
        EXPECT_FLOAT_EQ(track->maxValGain(), marked ? -8.25f : fresh.maxValGain()) << marked;
    }
}

TEST_F(LibraryMerge, APathAnotherThreadEntersFirstCountsAsKnown)
{
    const QString raced = QStringLiteral("/music/raced.mp3");
    ASSERT_TRUE(writeSource(source(QStringLiteral("race.db")),
                            QStringList(kLibraryTables) << trackRow(raced) << trackRow(QStringLiteral("/music/calm.mp3"))));
    // The other thread's track for the same path, which the hook enters.
    const TrackPtr first = TrackPtr::create(false);
    first->setColumn(dj::dbase::COLUMN_absolute_path, raced);
    // The folder import enters the path between the merge's look and its insert.
    onReport = [&](const QString& text, int) {
        // The report for the raced row comes after the merge has looked the path up and before its
        // insert, so the insert finds the path already taken.
        if (text.endsWith(raced))
            library()->m_allTracksInsertNew(first);
    };

    // Only calm.mp3 counts as merged.
    EXPECT_EQ(mergeInJobThread(source(QStringLiteral("race.db"))), 1);

    // The table keeps the track the other thread entered, not the merge's track.
    EXPECT_EQ(library()->m_allTracksValue(raced), first);
    EXPECT_TRUE(library()->m_allTracksValue(QStringLiteral("/music/calm.mp3")));
}

}  // namespace library_merge_test
