// Loading the library from real SQLite files written with plain SQL: the main
// database in the test's HOME and a fake removable volume (a temporary folder
// given by a replaced volume listing and drive probe).
#include "library/db/library_db_test_support.h"
#include "library/db/load_progress.h"
#include "library/db/volume_listing.h"
#include "library/db/drive_type.h"
#include "library/models/types/volume_roots.h"

#include "library_database_generator.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace {

using namespace library_db_test;
using dj::AudioCue;
using dj::dbase::TrackPtr;

// Folder that the fake volume listing reports and the fake probe treats as removable; empty means
// no volume at all. SetUp and TearDown clear it, and makeVolume sets it.
QString g_volumeFolder;

// Stands in for the system volume listing: one folder, or none while g_volumeFolder is empty, so
// tests that never call makeVolume see no volumes.
QStringList fakeVolumes()
{
    return g_volumeFolder.isEmpty() ? QStringList() : QStringList{g_volumeFolder};
}

// A prefix test on the path, so every path inside the temporary folder counts as removable, and no
// path does while the folder is unset.
bool fakeRemovable(const QString& path)
{
    return !g_volumeFolder.isEmpty() && path.startsWith(g_volumeFolder);
}

// Inserts a row with the given columns; the others stay NULL.
void insertRow(QSqlDatabase* db, const QString& table, const QVariantMap& columns)
{
    // Column names are pasted into the statement and the values are bound. keys() and the loop
    // both walk the map in the same sorted key order, so each mark meets its value.
    QSqlQueryDebugOnError query(*db);
    QStringList marks(columns.size(), QStringLiteral("?"));
    // Example: {bpm: 120, absolutepath: "/a"} gives "INSERT INTO tracks (absolutepath,bpm) VALUES
    // (?,?)", bound with "/a" and then 120.
    query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.keys().join(','), marks.join(',')));
    for (const QVariant& value : columns)
        query.addBindValue(value);
    // ASSERT_TRUE in a void helper records the failure and leaves only this helper. The calling
    // test goes on.
    ASSERT_TRUE(query.exec());
}

void insertTrack(QSqlDatabase* db, const QVariantMap& columns)
{
    insertRow(db, QStringLiteral("tracks"), columns);
}

// trackId holds the track's path text, so beat rows match tracks by exact string. The separator
// tests depend on this.
void insertBeat(QSqlDatabase* db, const QString& id, double position, int signature, double offset)
{
    insertRow(db, QStringLiteral("trackBeats"),
              {{QStringLiteral("trackId"), id}, {QStringLiteral("beatpos"), position},
               {QStringLiteral("timesignature"), signature}, {QStringLiteral("bpmoffset"), offset}});
}

// The cue position is given in seconds and stored in cuepos.
void insertCue(QSqlDatabase* db, const QString& id, const QString& name, int number, double seconds)
{
    insertRow(db, QStringLiteral("trackCues"),
              {{QStringLiteral("trackId"), id}, {QStringLiteral("cuename"), name},
               {QStringLiteral("cuenumber"), number}, {QStringLiteral("cuepos"), seconds}});
}

// The defaults give a beat every 0.5 s (60 / 120) over 2 s. A row with no beat rows therefore ends
// up with the regular grid 0, 0.5, 1, 1.5.
QVariantMap trackRow(const QString& absolute, double bpm = 120.0, double length = 2.0)
{
    return {{QStringLiteral("absolutepath"), absolute}, {QStringLiteral("bpm"), bpm},
            {QStringLiteral("length"), length}, {QStringLiteral("artist"), QStringLiteral("Artist")},
            {QStringLiteral("genre"), QStringLiteral("House")}};
}

// Returns the first column of each result row as text. An empty list can mean no rows or a
// statement that did not run.
QStringList column(QSqlDatabase* db, const QString& statement)
{
    QStringList values;
    QSqlQueryDebugOnError query(*db);
    query.exec(statement);
    while (query.next())
        values.append(query.value(0).toString());
    return values;
}

// Replaces the volume listing and the removable probe with the fakes above for each test, and puts
// the previous procedures back afterwards.
class LibraryLoad : public LibraryDatabase {
protected:
    void SetUp() override
    {
        LibraryDatabase::SetUp();
        // Cleared before the fakes are installed, so a folder left by an earlier test is never
        // listed.
        g_volumeFolder.clear();
        // The setters return the procedure they replace; it is kept so TearDown can restore it.
        m_previousLister = dj::dbase::setVolumeLister(fakeVolumes);
        m_previousProbe = dj::dbase::setRemovableProbe(fakeRemovable);
        // Volume roots recorded by an earlier test's load would otherwise still be reported.
        dj::dbase::clearVolumeRoots();
        // Runs on the main file before any test inserts rows into its tables.
        library()->CheckDatabase(mainFile());
    }
    void TearDown() override
    {
        // The base teardown runs first; only then are the real lister and probe restored and the
        // shared state cleared.
        LibraryDatabase::TearDown();
        dj::dbase::setVolumeLister(m_previousLister);
        dj::dbase::setRemovableProbe(m_previousProbe);
        dj::dbase::clearVolumeRoots();
        g_volumeFolder.clear();
    }
    static QSqlDatabase* mainDb() { return library()->MainDatabasePtr(); }
    // A fake volume with its own database; its root ends with "/".
    QSqlDatabase* makeVolume()
    {
        // Setting the folder makes the fake lister report it. The root with its trailing "/" is
        // the key for registering, connecting and checking the volume's database, in that order.
        g_volumeFolder = m_volume.path();
        volumeRoot = m_volume.path() + QLatin1Char('/');
        library()->addDatabase(volumeRoot, 1);
        QSqlDatabase* db = library()->connectDB(volumeRoot, true);
        library()->CheckDatabase(volumeRoot);
        return db;
    }
    // Without a progress procedure nothing is reported, as the LoadProgress test shows for a null
    // procedure.
    static void load(bool (*progress)(int, void*) = nullptr, void* context = nullptr)
    {
        library()->LoadTracksFromDb(progress, context);
    }
    // Looks a track up by its absolute path. Tests assert the result before use, because a path
    // that was not loaded gives an empty pointer.
    static TrackPtr track(const QString& path) { return library()->m_allTracksValue(path); }

    // Empty unless makeVolume ran.
    QString volumeRoot;

private:
    // A new temporary folder for each fixture; QTemporaryDir removes it when the fixture is
    // destroyed.
    QTemporaryDir m_volume;
    dj::dbase::VolumeLister m_previousLister = nullptr;
    dj::dbase::RemovableProbe m_previousProbe = nullptr;
};

// One fully filled row checks the conversion of each column to text. Backslashes in filename and
// drive come back as slashes, and the float-stored tempo is shown as 127.3. The first_seen date is
// stored in Qt's text format and still gives a positive sort value.
TEST_F(LibraryLoad, RowsBecomeTracksWithTheirTextsAndFlags)
{
    QVariantMap row = trackRow(QStringLiteral("/music/a.mp3"));
    row.insert({{QStringLiteral("title"), QStringLiteral("Título")},
                {QStringLiteral("filepath"), QStringLiteral("/music")},
                {QStringLiteral("filename"), QStringLiteral("sub\\a.mp3")},
                {QStringLiteral("drive"), QStringLiteral("\\music\\")},
                {QStringLiteral("bpm"), double(127.3f)},  // a tempo saved through a float
                {QStringLiteral("length"), 245.5},
                {QStringLiteral("bitrate"), 320},
                {QStringLiteral("key"), 5},
                {QStringLiteral("max_val_gain"), -7.5},
                {QStringLiteral("tags_read"), 1},
                {QStringLiteral("first_seen"), QDateTime(QDate(2024, 3, 1), QTime(10, 0)).toString(Qt::TextDate)}});
    insertTrack(mainDb(), row);
    // A second track exists only so the samples table has a track to mark.
    insertTrack(mainDb(), trackRow(QStringLiteral("/music/sample.wav")));
    // A samples row keyed by the track's path marks it as a sample. The recording below has no
    // track row and still appears in recordingsList.
    run(mainDb(), QStringLiteral("INSERT INTO samples (sampleId) VALUES ('/music/sample.wav')"));
    run(mainDb(), QStringLiteral("INSERT INTO recordings (recordId) VALUES ('/rec/one.wav')"));
    load();

    const TrackPtr a = track(QStringLiteral("/music/a.mp3"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->column(dj::dbase::COLUMN_title), QStringLiteral("Título"));
    EXPECT_EQ(a->column(dj::dbase::COLUMN_bpm), QStringLiteral("127.3"));
    EXPECT_EQ(a->column(dj::dbase::COLUMN_length), QStringLiteral("245.5"));
    EXPECT_EQ(a->column(dj::dbase::COLUMN_bitrate), QStringLiteral("320"));
    EXPECT_EQ(a->column(dj::dbase::COLUMN_key), QStringLiteral("5"));
    EXPECT_EQ(a->column(dj::dbase::COLUMN_file_name), QStringLiteral("sub/a.mp3"));
    EXPECT_EQ(a->column(dj::dbase::COLUMN_drive), QStringLiteral("/music/"));
    EXPECT_EQ(a->column(dj::dbase::COLUMN_album), QString());  // NULL is empty, not the placeholder
    EXPECT_EQ(a->column(dj::dbase::COLUMN_id), QString());
    EXPECT_FLOAT_EQ(a->maxValGain(), -7.5f);
    EXPECT_TRUE(a->tagsRead());
    EXPECT_TRUE(a->tagsLoaded());
    EXPECT_TRUE(a->IsTrackInDB());
    EXPECT_FALSE(a->isSample());
    EXPECT_FALSE(a->isRecording());
    EXPECT_FALSE(a->Path_is_relative());
    EXPECT_TRUE(a->isAnalyzed());  // key, tempo and the regular grid
    EXPECT_GT(a->sortValue(dj::dbase::COLUMN_first_seen), 0);
    EXPECT_TRUE(track(QStringLiteral("/music/sample.wav"))->isSample());
    EXPECT_EQ(library()->samplesList(), QStringList{QStringLiteral("/music/sample.wav")});
    EXPECT_EQ(library()->recordingsList(), QStringList{QStringLiteral("/rec/one.wav")});
}

TEST_F(LibraryLoad, RelativeRowsTakeTheRootOfTheirDatabase)
{
    // A leading "#" marks a path relative to the root of the database that holds it.
    QSqlDatabase* volume = makeVolume();
    auto relative = [](const QString& absolute, const QString& filepath, const QString& cover) {
        QVariantMap row = trackRow(absolute);
        row.insert({{QStringLiteral("filepath"), filepath},
                    {QStringLiteral("coverimage"), cover},
                    {QStringLiteral("drive"), QStringLiteral("#")}});
        return row;
    };
    // For a volume at root "/tmp/x/", "#Music/a.mp3" becomes "/tmp/x/Music/a.mp3", and the
    // "#Music" file path becomes "/tmp/x/Music".
    insertTrack(volume, relative(QStringLiteral("#Music/a.mp3"), QStringLiteral("#Music"), QString()));
    insertTrack(volume, relative(QStringLiteral("#Music/b.mp3"), QStringLiteral("/elsewhere"),
                                 QStringLiteral("/home/dj/cover.jpg")));
    // A backslash after "#" is turned into a slash, so c.mp3 is keyed with "/".
    insertTrack(volume, relative(QStringLiteral("#Music\\c.mp3"), QStringLiteral("#Music"), QStringLiteral("#Music/c.jpg")));
    // The main database has no root to substitute. "#" alone stays as is, and "#Music/d.mp3"
    // becomes "Music/d.mp3" with an empty drive.
    insertTrack(mainDb(), relative(QStringLiteral("#"), QStringLiteral("#"), QString()));
    insertTrack(mainDb(), relative(QStringLiteral("#Music/d.mp3"), QStringLiteral("#Music"), QString()));
    load();

    struct Case {
        QString key;
        bool relative;
        QString drive, filePath, cover;
    };
    const Case cases[] = {
        {volumeRoot + QStringLiteral("Music/a.mp3"), true, volumeRoot, volumeRoot + QStringLiteral("Music"), QString()},
        // texts stored absolute in a relative row are kept
        {volumeRoot + QStringLiteral("Music/b.mp3"), true, volumeRoot, QStringLiteral("/elsewhere"),
         QStringLiteral("/home/dj/cover.jpg")},
        {volumeRoot + QStringLiteral("Music/c.mp3"), true, volumeRoot, volumeRoot + QStringLiteral("Music"),
         volumeRoot + QStringLiteral("Music/c.jpg")},
        // "#" alone is no relative path; in the main database "#" stands for nothing
        {QStringLiteral("#"), false, QStringLiteral("#"), QStringLiteral("#"), QString()},
        {QStringLiteral("Music/d.mp3"), true, QString(), QStringLiteral("Music"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        const TrackPtr t = track(c.key);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->Path_is_relative(), c.relative);
        EXPECT_EQ(t->column(dj::dbase::COLUMN_absolute_path), c.key);
        EXPECT_EQ(t->column(dj::dbase::COLUMN_drive), c.drive);
        EXPECT_EQ(t->column(dj::dbase::COLUMN_file_path), c.filePath);
        EXPECT_EQ(t->column(dj::dbase::COLUMN_coverimage), c.cover);
    }
    // Five rows across two databases give five tracks, so no two keys collided.
    EXPECT_EQ(library()->m_allTracksValues().size(), 5);
    // Only the volume's root is recorded; the main database adds none.
    EXPECT_EQ(dj::dbase::volumeRoots(), QStringList{volumeRoot});
}

// A volume's row never replaces a track of the main library: the main
// library's values stay, and so would its next save.
TEST_F(LibraryLoad, AVolumeRowNeverReplacesTheSamePathInTheMainDatabase)
{
    // The main row is stored under the absolute path that the volume's "#Music/a.mp3" resolves to,
    // so both rows claim one key.
    QSqlDatabase* volume = makeVolume();
    const QString path = volumeRoot + QStringLiteral("Music/a.mp3");
    QVariantMap mainRow = trackRow(path);
    mainRow.insert(QStringLiteral("title"), QStringLiteral("main"));
    insertTrack(mainDb(), mainRow);
    QVariantMap volumeRow = trackRow(QStringLiteral("#Music/a.mp3"));
    volumeRow.insert(QStringLiteral("title"), QStringLiteral("volume"));
    insertTrack(volume, volumeRow);
    load();
    ASSERT_TRUE(track(path));
    // The title and the absolute flag both come from the main row.
    EXPECT_EQ(track(path)->getTitle(), QStringLiteral("main"));
    EXPECT_FALSE(track(path)->Path_is_relative());
}

// Loudness stored by an earlier version (a database without the version
// mark) is on another scale: it is forgotten, in the file as well, and the
// database is marked, so loudness written afterwards is kept. A volume
// database of an earlier version has no options table at all.
TEST_F(LibraryLoad, LoudnessOfAnEarlierVersionIsForgottenOnce)
{
    QSqlDatabase* volume = makeVolume();
    // Removing the LOUDNESS_VERSION row makes the main database look like one without the version
    // mark.
    run(mainDb(), QStringLiteral("DELETE FROM tblAdmin WHERE key = 'LOUDNESS_VERSION'"));
    // Without tblAdmin the volume has nowhere to read a mark from.
    run(volume, QStringLiteral("DROP TABLE tblAdmin"));
    QVariantMap mainRow = trackRow(QStringLiteral("/music/a.mp3"));
    // The key is set as well, so the test can show that only loudness is cleared.
    mainRow.insert({{QStringLiteral("max_val_gain"), -12.5}, {QStringLiteral("key"), 5}});
    insertTrack(mainDb(), mainRow);
    QVariantMap volumeRow = trackRow(QStringLiteral("#Music/b.mp3"));
    volumeRow.insert(QStringLiteral("max_val_gain"), -11.0);
    insertTrack(volume, volumeRow);
    load();

    const QString mainPath = QStringLiteral("/music/a.mp3");
    const QString volumePath = volumeRoot + QStringLiteral("Music/b.mp3");
    for (const QString& path : {mainPath, volumePath}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(track(path));
        EXPECT_FLOAT_EQ(track(path)->maxValGain(), -9999.0f);
        // The media info served for the path agrees with the track's cleared value.
        EXPECT_FLOAT_EQ(library()->GetMediaInfo(path, false, 1, dj::ANALYZE_urgent).loudness, -9999.0f);
    }
    EXPECT_EQ(track(mainPath)->column(dj::dbase::COLUMN_key), QStringLiteral("5"));  // the rest stays
    volume = library()->connectDB(volumeRoot, true);  // the load connected it anew
    for (QSqlDatabase* db : {mainDb(), volume}) {
        // Each file now holds the cleared value and the mark.
        EXPECT_EQ(column(db, QStringLiteral("SELECT max_val_gain FROM tracks")), QStringList{QStringLiteral("-9999")});
        EXPECT_EQ(column(db, QStringLiteral("SELECT keyval FROM tblAdmin WHERE key = 'LOUDNESS_VERSION'")),
                  QStringList{QStringLiteral("2")});
    }

    // Measured again by this version: kept from now on.
    run(mainDb(), QStringLiteral("UPDATE tracks SET max_val_gain = -8.25"));
    // After the mark is written, values written later are read back unchanged by the second load.
    run(volume, QStringLiteral("UPDATE tracks SET max_val_gain = -7.5"));
    load();
    EXPECT_FLOAT_EQ(track(mainPath)->maxValGain(), -8.25f);
    EXPECT_FLOAT_EQ(track(volumePath)->maxValGain(), -7.5f);
}

// When the mark cannot be written (another program holds the write lock),
// the old loudness is not used, and the file is left as it was.
TEST_F(LibraryLoad, OldLoudnessIsIgnoredWhenTheMarkCannotBeWritten)
{
    // With the mark missing, the load would clear the loudness. Here another writer holds the
    // lock, so the file cannot be changed.
    run(mainDb(), QStringLiteral("DELETE FROM tblAdmin WHERE key = 'LOUDNESS_VERSION'"));
    QVariantMap row = trackRow(QStringLiteral("/music/a.mp3"));
    row.insert(QStringLiteral("max_val_gain"), -12.5);
    insertTrack(mainDb(), row);
    whileAnotherWriterHolds(mainFile(), [] { load(); });
    ASSERT_TRUE(track(QStringLiteral("/music/a.mp3")));
    // In memory the old value is not used.
    EXPECT_FLOAT_EQ(track(QStringLiteral("/music/a.mp3"))->maxValGain(), -9999.0f);
    // The file keeps -12.5, and no mark row is written.
    EXPECT_EQ(column(mainDb(), QStringLiteral("SELECT max_val_gain FROM tracks")), QStringList{QStringLiteral("-12.5")});
    EXPECT_TRUE(column(mainDb(), QStringLiteral("SELECT keyval FROM tblAdmin WHERE key = 'LOUDNESS_VERSION'")).isEmpty());
}

TEST_F(LibraryLoad, AFolderThatIsNotRemovableIsNotLoaded)
{
    QSqlDatabase* volume = makeVolume();
    insertTrack(volume, trackRow(QStringLiteral("#Music/a.mp3")));
    // The probe is replaced after makeVolume, so the folder is still listed but now refused as not
    // removable.
    dj::dbase::setRemovableProbe([](const QString&) { return false; });
    load();
    // The main database is empty here, so an empty track list shows the volume's row was skipped.
    EXPECT_TRUE(library()->m_allTracksValues().isEmpty());
}

TEST_F(LibraryLoad, VolumeFoldersAreListedOnceByNameIgnoringCase)
{
    // Mixed forms: a trailing slash, backslashes, and a duplicate that differs only by its
    // trailing "/".
    dj::dbase::setVolumeLister([] {
        return QStringList{QStringLiteral("/x/b/"), QStringLiteral("/y/A"), QStringLiteral("/z/c"),
                           QStringLiteral("/y/A/"), QStringLiteral("\\w\\a0")};
    });
    // Duplicates collapse, "\\w\\a0" gets slashes, and trailing slashes drop. The order follows
    // the last folder name ignoring case: A, a0, b, c.
    EXPECT_EQ(dj::dbase::listVolumeFolders(), (QStringList{QStringLiteral("/y/A"), QStringLiteral("/w/a0"),
                                                           QStringLiteral("/x/b"), QStringLiteral("/z/c")}));
    // This listing comes from the real system, so only the absence of "/" itself is checked.
    for (const QString& folder : dj::dbase::systemVolumeFolders())
        EXPECT_NE(folder, QStringLiteral("/"));
}

TEST_F(LibraryLoad, AVolumeThatVanishedIsNotLoaded)
{
    // The folder is listed and removable by prefix, but it does not exist.
    g_volumeFolder = QStringLiteral("/no/such/volume");
    load();
    // Only the user's main database stays registered, and no volume root is recorded.
    EXPECT_EQ(library()->databases().keys(), QStringList{userRoot()});
    EXPECT_TRUE(dj::dbase::volumeRoots().isEmpty());
}

TEST_F(LibraryLoad, BeatRowsBuildTheGrid)
{
    struct Case {
        const char* path;
        QVariant bpm;
        double length;
        double position;
        int signature;
        double offset;
        QVector<double> beats;
    };
    // grid: 120 bpm from 0.1 s gives 0.1, 0.6, 1.1, 1.6 within 2 s. nobpm and emptybpm: with no
    // tempo only the stored beat remains. absurd: a length of 1e12 gives no beats at all.
    const Case cases[] = {
        {"/m/grid.mp3", 120.0, 2.0, 0.1, 4, 0.05, {0.1, 0.6, 1.1, 1.6}},
        // not before the length: no stored beat, so the regular grid from 0 s
        {"/m/late.mp3", 120.0, 2.0, 2.0, 3, 0.2, {0.0, 0.5, 1.0, 1.5}},
        {"/m/nobpm.mp3", 0.0, 10.0, 1.5, 4, 0.0, {1.5}},
        {"/m/emptybpm.mp3", QString(), 10.0, 1.5, 4, 0.0, {1.5}},
        {"/m/absurd.mp3", 120.0, 1e12, 0.0, 4, 0.0, {}},
    };
    for (const Case& c : cases) {
        // trackRow takes a double tempo, so the tempo is overwritten afterwards to let a case
        // store an empty string.
        QVariantMap row = trackRow(QString::fromLatin1(c.path), 0.0, c.length);
        row.insert(QStringLiteral("bpm"), c.bpm);
        insertTrack(mainDb(), row);
        insertBeat(mainDb(), QString::fromLatin1(c.path), c.position, c.signature, c.offset);
    }
    load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const TrackPtr t = track(QString::fromLatin1(c.path));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->beats(), c.beats);
        // The signature and offset from the beat row are kept in every case, even when the stored
        // beat is not used.
        EXPECT_EQ(t->timeSignature(), c.signature);
        EXPECT_DOUBLE_EQ(t->bpmOffset(), c.offset);
    }
}

TEST_F(LibraryLoad, BeatAndCueRowsAreFoundUnderEitherSeparator)
{
    insertTrack(mainDb(), trackRow(QStringLiteral("/m/a.mp3")));
    insertTrack(mainDb(), trackRow(QStringLiteral("/m/b.mp3")));
    // The load's repair turns the id into "/m/a.mp3", so it then matches the track. From 0.25 s in
    // steps of 0.5 this gives four beats before 2 s.
    insertBeat(mainDb(), QStringLiteral("\\m\\a.mp3"), 0.25, 4, 0.0);  // the repair gives it slashes
    load();
    EXPECT_EQ(track(QStringLiteral("/m/a.mp3"))->beats(), (QVector<double>{0.25, 0.75, 1.25, 1.75}));

    // Read directly, without the repair.
    insertBeat(mainDb(), QStringLiteral("\\m\\b.mp3"), 0.5, 4, 0.0);
    insertCue(mainDb(), QStringLiteral("\\m\\b.mp3"), QStringLiteral("drop"), 2, 1.0);
    const TrackPtr b = track(QStringLiteral("/m/b.mp3"));
    // The grid is cleared first, so the beats checked below come only from ReadBeatsTable.
    b->setBeatGrid({}, 0, 0.0);
    library()->ReadBeatsTable(mainDb(), QStringLiteral("/m/b.mp3"));
    library()->ReadCuesTable(mainDb(), QStringLiteral("/m/b.mp3"));
    // From 0.5 s only three beats fit; the next one, 2.0, is not before the 2 s length.
    EXPECT_EQ(b->beats(), (QVector<double>{0.5, 1.0, 1.5}));
    ASSERT_TRUE(b->cues().contains(2));
    EXPECT_EQ(b->cues().value(2).name, QStringLiteral("drop"));
}

TEST_F(LibraryLoad, TheLaterOfTwoCuesWithOneNumberIsKept)
{
    insertTrack(mainDb(), trackRow(QStringLiteral("/m/a.mp3")));
    insertCue(mainDb(), QStringLiteral("/m/a.mp3"), QStringLiteral("first"), 1, 0.5);
    insertCue(mainDb(), QStringLiteral("/m/a.mp3"), QStringLiteral("other"), 3, 1.5);
    // This cue reuses number 1 and is inserted after "first", so it replaces "first". Cues are
    // kept by number.
    insertCue(mainDb(), QStringLiteral("/m/a.mp3"), QStringLiteral("second"), 1, 0.75);
    load();
    const QMap<int, AudioCue> cues = track(QStringLiteral("/m/a.mp3"))->cues();
    // Two numbers remain, 1 and 3; the expected values carry each cue's number, seconds and name.
    ASSERT_EQ(cues.size(), 2);
    EXPECT_EQ(cues.value(1), (AudioCue{QString(), 1, 0.75, 0, QStringLiteral("second")}));
    EXPECT_EQ(cues.value(3), (AudioCue{QString(), 3, 1.5, 0, QStringLiteral("other")}));
}

// The load reads beats and cues in bulk; reading them back track by track
// with the statements of ReadBeatsTable and ReadCuesTable gives the same.
TEST_F(LibraryLoad, BulkReadingEqualsTheStatementsOfEachTrack)
{
    // Fills the database with 300 generated tracks together with their beat and cue rows.
    ASSERT_TRUE(orvane::bench::fillLibraryDatabase(*mainDb(), 300));
    // A cue for a path without a track must not create a track, so the count below stays 300.
    insertCue(mainDb(), QStringLiteral("/m/none.mp3"), QStringLiteral("orphan"), 1, 1.0);
    load();
    const dj::dbase::TrackList tracks = library()->m_allTracksValues();
    ASSERT_EQ(tracks.size(), 300);
    int withCues = 0;
    // Each track's bulk-loaded grid and cues are saved, cleared, read again by path, and compared.
    for (const TrackPtr& t : tracks) {
        const QVector<double> beats = t->beats();
        const int signature = t->timeSignature();
        const double offset = t->bpmOffset();
        const QMap<int, AudioCue> cues = t->cues();
        withCues += cues.isEmpty() ? 0 : 1;
        t->setBeatGrid({}, 0, 0.0);
        for (const int number : cues.keys())
            t->removeCue(number);
        const QString id = t->column(dj::dbase::COLUMN_absolute_path);
        library()->ReadBeatsTable(mainDb(), id);
        library()->ReadCuesTable(mainDb(), id);
        // The comparison needs the grid rebuilt after the per-track read.
        t->UpdateBeats();
        ASSERT_EQ(t->beats(), beats) << id.toStdString();
        EXPECT_EQ(t->timeSignature(), signature);
        EXPECT_EQ(t->bpmOffset(), offset);
        EXPECT_EQ(t->cues(), cues);
    }
    // Ensures that enough tracks carry cues for the cue comparison to mean something.
    EXPECT_GT(withCues, 50);
}

TEST_F(LibraryLoad, TheRepairLeavesOneRowForEachPath)
{
    // The first two paths differ only by separator and repair to the same "C:/a/x.mp3"; the third
    // repairs to its own path.
    for (const char* path : {"C:\\a\\x.mp3", "C:/a/x.mp3", "C:\\a\\y.mp3"}) {
        QVariantMap row = trackRow(QString::fromLatin1(path));
        row.insert(QStringLiteral("filepath"), QStringLiteral("C:\\a"));
        row.insert(QStringLiteral("drive"), QStringLiteral("C:\\"));
        insertTrack(mainDb(), row);
        insertBeat(mainDb(), QString::fromLatin1(path), 0.0, 4, 0.0);
        insertCue(mainDb(), QString::fromLatin1(path), QStringLiteral("cue"), 1, 0.5);
    }
    load();
    const QStringList both = {QStringLiteral("C:/a/x.mp3"), QStringLiteral("C:/a/y.mp3")};
    // One row per repaired path remains in tracks, beats and cues alike.
    EXPECT_EQ(column(mainDb(), QStringLiteral("SELECT absolutepath FROM tracks ORDER BY absolutepath")), both);
    EXPECT_EQ(column(mainDb(), QStringLiteral("SELECT trackId FROM trackBeats ORDER BY trackId")), both);
    EXPECT_EQ(column(mainDb(), QStringLiteral("SELECT trackId FROM trackCues ORDER BY trackId")), both);
    // filepath and drive are repaired too. Their concatenation is the same for every remaining
    // row.
    EXPECT_EQ(column(mainDb(), QStringLiteral("SELECT DISTINCT filepath || drive FROM tracks")),
              QStringList{QStringLiteral("C:/aC:/")});
    EXPECT_EQ(library()->m_allTracksValues().size(), 2);
}

TEST_F(LibraryLoad, ALoadWithoutBackslashesWritesNothing)
{
    ASSERT_TRUE(orvane::bench::fillLibraryDatabase(*mainDb(), 20));
    // The checkpoint moves pending changes into the main file before the probe connection opens.
    run(mainDb(), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    // A unique connection name keeps the probe apart from the library's own connections.
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase probe = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        probe.setDatabaseName(mainFile());
        ASSERT_TRUE(probe.open());
        // In SQLite, data_version seen from one connection changes when another connection
        // commits. An equal value after the load means the load committed nothing.
        const QVariant before = value(&probe, QStringLiteral("PRAGMA data_version"));
        load();
        EXPECT_EQ(library()->m_allTracksValues().size(), 20);
        EXPECT_EQ(value(&probe, QStringLiteral("PRAGMA data_version")), before);
        // This write goes through the library's connection; the changed value proves the probe
        // would have seen a commit.
        insertTrack(mainDb(), trackRow(QStringLiteral("/m/written.mp3")));  // the probe does see writes
        EXPECT_NE(value(&probe, QStringLiteral("PRAGMA data_version")), before);
        // The QSqlDatabase object leaves scope before removeDatabase runs, as Qt requires.
        probe.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Collects each percentage reported through record; tests clear it before every load.
std::vector<int> g_reported;

bool record(int percent, void* context)
{
    // Checks that the context given to the load reaches the procedure unchanged.
    EXPECT_EQ(context, &g_reported);
    g_reported.push_back(percent);
    return true;
}

TEST_F(LibraryLoad, ProgressReportsEachWholePercentOfADatabase)
{
    // 0 and 1 rows report nothing. For 3 rows: after the first, 1*100/3 = 33; after the second,
    // 66. The third would reach 100, which is not reported.
    const std::map<int, std::vector<int>> cases = {{0, {}}, {1, {}}, {3, {33, 66}}};
    for (const auto& [rows, expected] : cases) {
        SCOPED_TRACE(rows);
        run(mainDb(), QStringLiteral("DELETE FROM tracks"));
        for (int i = 0; i < rows; ++i)
            insertTrack(mainDb(), trackRow(QStringLiteral("/m/%1.mp3").arg(i)));
        g_reported.clear();
        load(record, &g_reported);
        EXPECT_EQ(g_reported, expected);
    }
}

// A backslash found among the rows (only in the tracks table, in each stored
// path column, late in the table) repairs the database and loads the repaired
// rows; the percentages stay whole and rising.
TEST_F(LibraryLoad, ABackslashAmongTheRowsRepairsAndLoadsTheRepairedRows)
{
    // The odd row is placed after 150 normal rows, so the backslash is found late in the table.
    struct Case {
        const char* column;
        const char* stored;
        const char* repaired;
    };
    const Case cases[] = {
        {"absolutepath", "/m\\late.mp3", "/m/late.mp3"},
        {"filepath", "/m\\sub", "/m/sub"},
        {"drive", "C:\\", "C:/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        run(mainDb(), QStringLiteral("DELETE FROM tracks"));
        // Cleared and refilled for each case, so every case starts from the same 150 rows.
        for (int i = 0; i < 150; ++i)
            insertTrack(mainDb(), trackRow(QStringLiteral("/m/%1.mp3").arg(i)));
        QVariantMap odd = trackRow(QStringLiteral("/m/late.mp3"));
        odd.insert(QString::fromLatin1(c.column), QString::fromLatin1(c.stored));
        insertTrack(mainDb(), odd);
        insertTrack(mainDb(), trackRow(QStringLiteral("/m/last.mp3")));
        g_reported.clear();
        load(record, &g_reported);
        // 150 + odd + last = 152 tracks, so no row was lost or duplicated by the repair.
        EXPECT_EQ(library()->m_allTracksValues().size(), 152);
        // No backslash remains in any of the three path columns of any row.
        EXPECT_TRUE(column(mainDb(), QStringLiteral("SELECT 1 FROM tracks WHERE instr(absolutepath || filepath || "
                                                     "drive, '\\') > 0"))
                        .isEmpty());
        const QString key = QStringLiteral("/m/late.mp3");
        ASSERT_TRUE(track(key));
        // Maps the case's column name to the track column that holds it.
        const int position = QString::fromLatin1(c.column) == QLatin1String("filepath") ? dj::dbase::COLUMN_file_path
                             : QString::fromLatin1(c.column) == QLatin1String("drive") ? dj::dbase::COLUMN_drive
                                                                                       : dj::dbase::COLUMN_absolute_path;
        EXPECT_EQ(track(key)->column(position), QString::fromLatin1(c.repaired));
        // No beat rows exist, so the default 120 bpm over 2 s gives the four-beat regular grid.
        EXPECT_EQ(track(key)->beats().size(), 4);
        ASSERT_FALSE(g_reported.empty());
        // adjacent_find with greater_equal finds no pair where a value fails to rise, so the
        // reports rise strictly.
        EXPECT_EQ(std::adjacent_find(g_reported.begin(), g_reported.end(), std::greater_equal<int>()),
                  g_reported.end());
        EXPECT_EQ(g_reported.back(), 99);
    }
}

TEST(LoadProgress, ATotalOfZeroOrNoProcedureReportsNothing)
{
    g_reported.clear();
    // With a total of zero nothing is reported, however many rows are done.
    dj::dbase::LoadProgress failedCount(record, &g_reported, 0);
    for (int i = 0; i < 5; ++i)
        failedCount.rowDone(i);
    // With no procedure nothing is reported either, even with a nonzero total.
    dj::dbase::LoadProgress none(nullptr, nullptr, 3);
    for (int i = 0; i < 3; ++i)
        none.rowDone(i);
    EXPECT_TRUE(g_reported.empty());
    dj::dbase::LoadProgress many(record, &g_reported, 1000);
    for (int i = 0; i < 1000; ++i)
        many.rowDone(i);
    // 1000 rows give 99 reports, from 1 to 99; 100 is never reported.
    ASSERT_EQ(g_reported.size(), 99u);
    EXPECT_EQ(g_reported.front(), 1);
    EXPECT_EQ(g_reported.back(), 99);
}

} // namespace
