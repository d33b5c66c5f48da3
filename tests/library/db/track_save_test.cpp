// Saving tracks into real SQLite files: the main database in the test's HOME
// and a registered removable-volume root in a temporary folder.
#include "library/db/library_db_test_support.h"
#include "library/db/save_to_database_thread.h"
#include "library/db/track/beat_grid.h"
#include "library/db/volume_listing.h"
#include "support/debug_lines.h"

#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlRecord>

#include <QtCore/QRandomGenerator>

#include <functional>
#include <vector>

namespace track_save_test {

using namespace library_db_test;
using dj::AudioCue;
using dj::dbase::Track;
using dj::dbase::TrackPtr;


// Wraps run() in an assertion that prints the failed statement. Being a gtest fatal assertion in a
// void helper, a failure returns only from runSql: the calling test goes on but is marked failed.
void runSql(QSqlDatabase* db, const QString& statement)
{
    ASSERT_TRUE(run(db, statement)) << statement.toStdString();
}

// Builds an unsaved track with its path columns split at the last '/'. For "/music/a.mp3" the
// slash is at 6, so file_path is "/music" and file_name "a.mp3". For an empty path lastIndexOf
// gives -1 and all three path columns stay empty. bpm and file type get fixed values that the
// expected rows do not check.
TrackPtr newTrack(const QString& path, const QString& title = QStringLiteral("Title"))
{
    auto track = TrackPtr::create(false);
    const int slash = int(path.lastIndexOf(QLatin1Char('/')));
    track->setColumns({{dj::dbase::COLUMN_absolute_path, path},
                       {dj::dbase::COLUMN_file_path, path.left(slash)},
                       {dj::dbase::COLUMN_file_name, path.mid(slash + 1)},
                       {dj::dbase::COLUMN_title, title},
                       {dj::dbase::COLUMN_bpm, QStringLiteral("128.5")},
                       {dj::dbase::COLUMN_file_type, QStringLiteral("mp3")}});
    return track;
}

// A cue bound to the track's current absolute path; number is the slot key that setCue and the cue
// rows' cuenumber use.
AudioCue cueOf(const TrackPtr& track, int number, double seconds, const QString& name)
{
    AudioCue cue;
    cue.file = track->column(dj::dbase::COLUMN_absolute_path);
    cue.number = number;
    cue.seconds = seconds;
    cue.name = name;
    return cue;
}

// Each test gets the main database plus one registered volume database, both checked before use,
// so a save can go to either.
class TrackSave : public LibraryDatabase {
protected:
    void SetUp() override
    {
        LibraryDatabase::SetUp();
        library()->CheckDatabase(mainFile());
        // The root must end in '/': volume paths are built by appending "Music/a.mp3" or "v.mp3"
        // to it, and the stored hash form ("#Music/a.mp3") shows the whole root prefix replaced.
        volumeRoot = m_volume.path() + QStringLiteral("/");
        library()->addDatabase(volumeRoot, 1);
        volumeDb = library()->connectDB(volumeRoot, true);
        library()->CheckDatabase(volumeRoot);
        // Taken after both CheckDatabase calls, so the pointers refer to checked, open
        // connections.
        mainDb = library()->MainDatabasePtr();
    }
    void TearDown() override
    {
        // Cleared before the base TearDown so a hook set by one test (a failing commit, a stop)
        // never acts on the saves of the next test or of teardown.
        HPlaylistDatabase::setSaveStepHook(nullptr);
        LibraryDatabase::TearDown();
    }
    static void save(const TrackPtr& track) { library()->SaveTrackToDB(track); }

    // Owns the volume folder for the fixture's lifetime; it is removed when the fixture is
    // destroyed.
    QTemporaryDir m_volume;
    QString volumeRoot;
    QSqlDatabase* volumeDb = nullptr;
    QSqlDatabase* mainDb = nullptr;
};

// One case of the save: rows written beforehand, the track, and the rows of
// the three tables afterwards.
struct SaveCase {
    const char* name;
    // Gets the main database, writes the rows a case starts from and returns the track to save.
    // The expected lists are compared with rowTexts output, one string per row with columns joined
    // by '|'.
    std::function<TrackPtr(QSqlDatabase* mainDb)> arrange;
    QStringList tracks;  // absolutepath|title of the main database
    QStringList beats;   // trackId|beatpos|timesignature|bpmoffset
    QStringList cues;    // id|trackId|cuename|cuenumber|cuepos
};

// Both paths lie outside the volume root, so their saves go to the main database.
const QString kA = QStringLiteral("/music/a.mp3");
const QString kB = QStringLiteral("/music/b.mp3");

// Inserts a bare row titled 'Old' and returns a track flagged as already in the database, so the
// save takes the update path. The expected "Title" in each such case shows the update overwrote
// 'Old'.
TrackPtr inDatabase(QSqlDatabase* db, const QString& path)
{
    runSql(db, QStringLiteral("INSERT INTO tracks (absolutepath, title) VALUES ('%1', 'Old')").arg(path));
    TrackPtr track = newTrack(path);
    track->SetTrackExistsInDatabase(true);
    return track;
}

const std::vector<SaveCase>& saveCases()
{
    // Built once; the lambdas capture nothing and receive the database on each run.
    static const std::vector<SaveCase> cases = {
        {"an empty path writes nothing", [](QSqlDatabase*) {
             // An empty path with beats and a cue still yields no row in any table.
             TrackPtr track = newTrack(QString());
             track->setBeatGrid({1.0}, 4, 0.5);
             track->setCue(cueOf(track, 1, 2.0, QStringLiteral("c")));
             return track;
         }, {}, {}, {}},
        {"a path outside every root goes to the main database", [](QSqlDatabase*) {
             TrackPtr track = newTrack(kA);
             // Only the first beat position is stored: the expected row is 0.25|4|0.125, and 0.75
             // does not appear.
             track->setBeatGrid({0.25, 0.75}, 4, 0.125);
             return track;
         }, {kA + "|Title"}, {kA + "|0.25|4|0.125"}, {}},
        {"the in-database flag without a row inserts nothing", [](QSqlDatabase*) {
             // The flag sends the save to an update that matches no row, and no insert follows.
             TrackPtr track = newTrack(kA);
             track->SetTrackExistsInDatabase(true);
             return track;
         }, {}, {}, {}},
        {"the delete flag without a row writes nothing", [](QSqlDatabase*) {
             // Deleting a track that has no rows leaves all three tables empty, despite the beats
             // and cue held in memory.
             TrackPtr track = newTrack(kA);
             track->setBeatGrid({1.0}, 4, 0.0);
             track->setCue(cueOf(track, 1, 2.0, QStringLiteral("c")));
             track->setDeletePending(true);
             return track;
         }, {}, {}, {}},
        {"an existing beat row keeps its signature", [](QSqlDatabase* db) {
             // The prior beat row has signature 3. The update replaces position and offset but
             // keeps 3, giving 1.5|3|0.25 rather than the track's 4.
             runSql(db, QStringLiteral("INSERT INTO trackBeats (trackId, beatpos, timesignature, bpmoffset) "
                                       "VALUES ('%1', 9, 3, 9)").arg(kA));
             TrackPtr track = inDatabase(db, kA);
             track->setBeatGrid({1.5, 2.0}, 4, 0.25);
             return track;
         }, {kA + "|Title"}, {kA + "|1.5|3|0.25"}, {}},
        {"a track without beats keeps its beat row", [](QSqlDatabase* db) {
             // A track with no beat grid leaves the existing 9|3|9 row untouched.
             runSql(db, QStringLiteral("INSERT INTO trackBeats (trackId, beatpos, timesignature, bpmoffset) "
                                       "VALUES ('%1', 9, 3, 9)").arg(kA));
             return inDatabase(db, kA);
         }, {kA + "|Title"}, {kA + "|9|3|9"}, {}},
        {"cues 1 and 2 against rows 1 and 3", [](QSqlDatabase* db) {
             // Rows 10 (cue 1) and 11 (cue 3) against track cues 1 and 2. Row 10 stays, row 11
             // goes, and cue 2 is inserted as id 12, one above the highest id written; 11 is not
             // reused.
             runSql(db, QStringLiteral("INSERT INTO trackCues (id, trackId, cuename, cuenumber, cuepos) VALUES "
                                       "(10, '%1', 'one', 1, 1.5), (11, '%1', 'three', 3, 3.5)").arg(kA));
             TrackPtr track = inDatabase(db, kA);
             track->setCue(cueOf(track, 1, 1.5, QStringLiteral("one")));
             track->setCue(cueOf(track, 2, 2.5, QStringLiteral("two")));
             return track;
         }, {kA + "|Title"}, {}, {"10|" + kA + "|one|1|1.5", "12|" + kA + "|two|2|2.5"}},
        {"a changed cue is updated in place", [](QSqlDatabase* db) {
             // The same id 10 carries the new name and position, so the change is an update, not a
             // delete and insert.
             runSql(db, QStringLiteral("INSERT INTO trackCues (id, trackId, cuename, cuenumber, cuepos) VALUES "
                                       "(10, '%1', 'one', 1, 1.5)").arg(kA));
             TrackPtr track = inDatabase(db, kA);
             track->setCue(cueOf(track, 1, 4.25, QStringLiteral("moved")));
             return track;
         }, {kA + "|Title"}, {}, {"10|" + kA + "|moved|1|4.25"}},
        {"a track without cues loses its cue rows", [](QSqlDatabase* db) {
             // The two kA rows get ids 1 and 2 and kB's gets 3. Only kA's rows are removed; kB's
             // row 3 must survive.
             runSql(db, QStringLiteral("INSERT INTO trackCues (trackId, cuename, cuenumber, cuepos) VALUES "
                                       "('%1', 'one', 1, 1.5), ('%1', 'two', 2, 2.5), ('%2', 'b', 1, 1)")
                            .arg(kA, kB));
             return inDatabase(db, kA);
         }, {kA + "|Title"}, {}, {"3|" + kB + "|b|1|1"}},
        {"a moved track takes the place of rows under its new path", [](QSqlDatabase* db) {
             // kB already has a stale row with its own beat row (2|3|2) and cue id 2. After the
             // move only kA's rows remain, now keyed by kB: one track row, beat 1|4|1 and cue id
             // 1.
             runSql(db, QStringLiteral("INSERT INTO tracks (absolutepath, title) VALUES ('%1', 'Stale')").arg(kB));
             runSql(db, QStringLiteral("INSERT INTO trackBeats (trackId, beatpos, timesignature, bpmoffset) VALUES "
                                       "('%1', 1, 4, 1), ('%2', 2, 3, 2)").arg(kA, kB));
             runSql(db, QStringLiteral("INSERT INTO trackCues (id, trackId, cuename, cuenumber, cuepos) VALUES "
                                       "(1, '%1', 'a', 1, 1), (2, '%2', 'b', 1, 2)").arg(kA, kB));
             TrackPtr track = inDatabase(db, kA);
             track->setCue(cueOf(track, 1, 1.0, QStringLiteral("a")));
             track->setNewPath(kB);
             return track;
         }, {kB + "|Title"}, {kB + "|1|4|1"}, {"1|" + kB + "|a|1|1"}},
        {"the delete flag removes the three kinds of rows", [](QSqlDatabase* db) {
             // The delete flag wins over the cue and beats set on the track: every row of kA goes,
             // none is written.
             runSql(db, QStringLiteral("INSERT INTO trackBeats (trackId, beatpos, timesignature, bpmoffset) VALUES "
                                       "('%1', 1, 4, 1)").arg(kA));
             runSql(db, QStringLiteral("INSERT INTO trackCues (trackId, cuename, cuenumber, cuepos) VALUES "
                                       "('%1', 'a', 1, 1)").arg(kA));
             TrackPtr track = inDatabase(db, kA);
             track->setCue(cueOf(track, 2, 2.0, QStringLiteral("b")));
             track->setBeatGrid({3.0}, 4, 0.0);
             track->setDeletePending(true);
             return track;
         }, {}, {}, {}},
    };
    return cases;
}

// Cases share one database. Every table is emptied first, including sqlite_sequence, so
// autoincrement ids restart and the fixed ids in the expected cue rows (1, 3, 10, 12) hold.
TEST_F(TrackSave, WritesTheRowsOfEachCase)
{
    for (const SaveCase& c : saveCases()) {
        SCOPED_TRACE(c.name);
        for (const char* table : {"tracks", "trackBeats", "trackCues", "sqlite_sequence"})
            runSql(mainDb, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        TrackPtr track = c.arrange(mainDb);
        save(track);
        EXPECT_EQ(rowTexts(mainDb, QStringLiteral("SELECT absolutepath, title FROM tracks ORDER BY id")), c.tracks);
        EXPECT_EQ(rowTexts(mainDb, QStringLiteral("SELECT trackId, beatpos, timesignature, bpmoffset FROM trackBeats "
                                                "ORDER BY id")),
                  c.beats);
        EXPECT_EQ(rowTexts(mainDb, QStringLiteral("SELECT id, trackId, cuename, cuenumber, cuepos FROM trackCues "
                                                "ORDER BY id")),
                  c.cues);
        // None of the main-database cases may write to the volume database.
        EXPECT_TRUE(rowTexts(volumeDb, QStringLiteral("SELECT id FROM tracks")).isEmpty());
    }
}

// The new path is applied to the track only after the rows are moved: absolute path becomes kB,
// the pending path is cleared and the in-database flag is set.
TEST_F(TrackSave, AMovedTrackTakesItsNewPathOnlyOnceSaved)
{
    TrackPtr track = inDatabase(mainDb, kA);
    track->setNewPath(kB);
    save(track);
    EXPECT_EQ(track->column(dj::dbase::COLUMN_absolute_path), kB);
    EXPECT_TRUE(track->newPath().isEmpty());
    EXPECT_TRUE(track->IsTrackInDB());
}

// Drive, absolutepath, filepath and coverimage are stored with the volume root replaced by "#".
// The beat and cue rows are keyed by the same "#Music/a.mp3". Nothing reaches the main database.
TEST_F(TrackSave, AVolumeTrackIsStoredInHashFormInTheVolumeDatabase)
{
    const QString path = volumeRoot + QStringLiteral("Music/a.mp3");
    TrackPtr track = newTrack(path);
    track->setColumns({{dj::dbase::COLUMN_drive, volumeRoot}, {dj::dbase::COLUMN_coverimage, volumeRoot + QStringLiteral("a.jpg")}});
    track->Set_Path_is_relative(true);
    track->setBeatGrid({0.5}, 4, 0.0);
    track->setCue(cueOf(track, 1, 1.0, QStringLiteral("c")));
    save(track);
    EXPECT_EQ(rowTexts(volumeDb, QStringLiteral("SELECT drive, absolutepath, filepath, coverimage FROM tracks")),
              QStringList{QStringLiteral("#|#Music/a.mp3|#Music|#a.jpg")});
    EXPECT_EQ(rowTexts(volumeDb, QStringLiteral("SELECT trackId FROM trackBeats UNION ALL SELECT trackId FROM trackCues")),
              (QStringList{QStringLiteral("#Music/a.mp3"), QStringLiteral("#Music/a.mp3")}));
    EXPECT_TRUE(rowTexts(mainDb, QStringLiteral("SELECT id FROM tracks")).isEmpty());

    // Deleting the volume track empties all three volume tables.
    track->setDeletePending(true);
    save(track);
    for (const char* table : {"tracks", "trackBeats", "trackCues"})
        EXPECT_TRUE(rowTexts(volumeDb, QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table))).isEmpty()) << table;
}

// The first save inserts, the second updates. The snapshot is taken after the second save, so the
// third must change nothing: no renumbered cue ids, re-inserted rows or rewritten columns.
TEST_F(TrackSave, AnUnchangedTrackSavedTwiceLeavesItsRowsAsTheyWere)
{
    TrackPtr track = newTrack(kA);
    track->setBeatGrid({0.5, 1.0}, 4, 0.25);
    track->setCue(cueOf(track, 1, 1.0, QStringLiteral("c")));
    AudioCue loaded = cueOf(track, 2, 2.0, QStringLiteral("d"));
    // Cue 2 has an empty file, as cues read back from the database do; it must not make later
    // saves differ.
    loaded.file.clear();  // as cues read back from the database
    track->setCue(loaded);
    save(track);  // inserted; the saves below update
    save(track);
    const auto all = [this] {
        return rowTexts(mainDb, QStringLiteral("SELECT * FROM tracks")) + rowTexts(mainDb, QStringLiteral("SELECT * FROM trackBeats"))
            + rowTexts(mainDb, QStringLiteral("SELECT * FROM trackCues"));
    };
    const QStringList first = all();
    save(track);
    EXPECT_EQ(all(), first);
}

// The import inserts a track before its tags are read or it is analysed: the
// later update must bring its bitrate, loudness and cover.
TEST_F(TrackSave, TheUpdateWritesBitrateLoudnessAndCoverButKeepsTheFileColumns)
{
    // First save inserts with filetype mp3, filesize 1000 and first_seen "then". The update sets
    // new values for these, yet the expected row keeps the inserted ones while bitrate, gain,
    // cover and rating take the new ones.
    TrackPtr track = newTrack(kA);
    track->setColumns({{dj::dbase::COLUMN_file_size, QStringLiteral("1000")}, {dj::dbase::COLUMN_first_seen, QStringLiteral("then")}});
    save(track);
    ASSERT_TRUE(track->IsTrackInDB());
    track->setColumns({{dj::dbase::COLUMN_bitrate, QStringLiteral("320")},
                       {dj::dbase::COLUMN_coverimage, QStringLiteral("/music/a.jpg")},
                       {dj::dbase::COLUMN_file_type, QStringLiteral("flac")},
                       {dj::dbase::COLUMN_file_size, QStringLiteral("2000")},
                       {dj::dbase::COLUMN_first_seen, QStringLiteral("now")},
                       {dj::dbase::COLUMN_rating, QStringLiteral("4")}});
    track->setMaxValGain(-8.5f);
    save(track);
    EXPECT_EQ(rowTexts(mainDb, QStringLiteral("SELECT bitrate, max_val_gain, coverimage, filetype, filesize, first_seen, "
                                            "rating FROM tracks")),
              QStringList{QStringLiteral("320|-8.5|/music/a.jpg|mp3|1000|then|4")});
}

// kA twice is stored once. "/MUSIC/A.MP3" is a second row, so matching is case-sensitive. The
// empty path adds nothing. Both tables get the same two ids, in first-seen order.
TEST_F(TrackSave, SampleAndRecordingListsHoldEachExactPathOnce)
{
    for (const QString& path : {kA, kA, QStringLiteral("/MUSIC/A.MP3"), QString()}) {
        library()->SaveSampleToDB(path);
        library()->SaveRecordingToDB(path);
    }
    const QStringList expected = {kA, QStringLiteral("/MUSIC/A.MP3")};
    EXPECT_EQ(rowTexts(mainDb, QStringLiteral("SELECT sampleId FROM samples ORDER BY id")), expected);
    EXPECT_EQ(rowTexts(mainDb, QStringLiteral("SELECT recordId FROM recordings ORDER BY id")), expected);
}

// How many further "commit" steps failCommitOnce will fail.
int g_failCommits = 0;
// Save step hook: returning false fails that step, true lets it run. Only "commit" steps fail, and
// only while the counter is above zero, one per decrement.
bool failCommitOnce(const char* step)
{
    if (QByteArray(step) != "commit" || g_failCommits == 0)
        return true;
    --g_failCommits;
    return false;
}

TEST_F(TrackSave, AFailedCommitLeavesTheTrackForItsNextSave)
{
    HPlaylistDatabase::setSaveStepHook(failCommitOnce);
    TrackPtr fresh = newTrack(kA);
    fresh->setCue(cueOf(fresh, 1, 1.0, QStringLiteral("c")));
    g_failCommits = 1;
    // The failed commit rolls back: no flag, no cue row. The retry then inserts normally.
    save(fresh);
    EXPECT_FALSE(fresh->IsTrackInDB());
    EXPECT_TRUE(rowTexts(mainDb, QStringLiteral("SELECT * FROM trackCues")).isEmpty());
    save(fresh);
    EXPECT_TRUE(fresh->IsTrackInDB());
    EXPECT_EQ(rowTexts(mainDb, QStringLiteral("SELECT absolutepath FROM tracks")), QStringList{kA});

    // A move whose commit fails leaves both the absolute path kA and the pending kB. The retry
    // moves the track row and its cue to kB.
    fresh->setNewPath(kB);
    g_failCommits = 1;
    save(fresh);
    EXPECT_EQ(fresh->column(dj::dbase::COLUMN_absolute_path), kA);
    EXPECT_EQ(fresh->newPath(), kB);
    EXPECT_EQ(rowTexts(mainDb, QStringLiteral("SELECT absolutepath FROM tracks")), QStringList{kA});
    save(fresh);
    EXPECT_EQ(fresh->column(dj::dbase::COLUMN_absolute_path), kB);
    EXPECT_EQ(rowTexts(mainDb, QStringLiteral("SELECT absolutepath FROM tracks")), QStringList{kB});
    EXPECT_EQ(rowTexts(mainDb, QStringLiteral("SELECT trackId FROM trackCues")), QStringList{kB});
}

// Counts "commit" steps seen since the counter was last reset.
int g_commitSteps = 0;
int g_failCommitStep = 0;  // the n-th "commit" step fails (0: none)
bool failNthCommit(const char* step)
{
    // Fails only the step whose count equals g_failCommitStep. With 0 no step matches, because the
    // counter is at least 1 after its increment.
    return QByteArray(step) != "commit" || ++g_commitSteps != g_failCommitStep;
}

// Tracks saved together (a merge's): each track whole or not at all, a track
// of another database saved on its own in between, the in-database flags set
// only for what was committed, and every track of a group whose commit fails
// named as not saved.
TEST_F(TrackSave, TracksSavedTogetherAreWrittenWholeOrNotAtAll)
{
    HPlaylistDatabase::setSaveStepHook(failNthCommit);
    struct Case {
        const char* name;
        int failCommitStep;  // steps: each track's savepoint, then the group's commit
        const char* mainRows;
        const char* notSaved;
    };
    // With three tracks the commit-named steps are x's, y's and z's savepoints (1, 2, 3) and then
    // the group commit (4). Failing 2 drops only y with its cue and beat row. Failing 4 drops all
    // three, each logged as not saved.
    const Case cases[] = {
        {"all", 0, "/m/x.mp3|/m/y.mp3|/m/z.mp3", ""},
        {"one track's savepoint", 2, "/m/x.mp3|/m/z.mp3", ""},
        {"the group's commit", 4, "", "/m/x.mp3|/m/y.mp3|/m/z.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* table : {"tracks", "trackBeats", "trackCues"})
            runSql(mainDb, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        const TrackPtr x = newTrack(QStringLiteral("/m/x.mp3"));
        const TrackPtr y = newTrack(QStringLiteral("/m/y.mp3"));
        y->setBeatGrid({0.5}, 4, 0.0);
        y->setCue(cueOf(y, 1, 1.0, QStringLiteral("c")));
        const TrackPtr z = newTrack(QStringLiteral("/m/z.mp3"));
        g_commitSteps = 0;
        g_failCommitStep = c.failCommitStep;
        // Captures debug output while the group is saved; the "not saved" lines are read below.
        orvane::test::DebugLines lines;
        library()->SaveTracksToDB({x, y, z});
        const QStringList saved = rowTexts(mainDb, QStringLiteral("SELECT absolutepath FROM tracks ORDER BY absolutepath"));
        EXPECT_EQ(saved.join(QLatin1Char('|')), QLatin1String(c.mainRows));
        for (const TrackPtr& t : {x, y, z})
            EXPECT_EQ(t->IsTrackInDB(), saved.contains(t->column(dj::dbase::COLUMN_absolute_path)));
        // The cue and beat rows only with their track.
        EXPECT_EQ(rowTexts(mainDb, QStringLiteral("SELECT count(*) FROM trackCues")).join(QString()),
                  saved.contains(QStringLiteral("/m/y.mp3")) ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(rowTexts(mainDb, QStringLiteral("SELECT count(*) FROM trackBeats")).join(QString()),
                  saved.contains(QStringLiteral("/m/y.mp3")) ? QStringLiteral("1") : QStringLiteral("0"));
        QStringList notSaved;
        // The path is the last space-separated field of a "not saved" line, with its quotes
        // stripped.
        for (const QString& line : orvane::test::DebugLines::lines()) {
            if (line.contains(QStringLiteral("not saved")))
                notSaved.append(line.section(QLatin1Char(' '), -1).remove(QLatin1Char('"')));
        }
        EXPECT_EQ(notSaved.join(QLatin1Char('|')), QLatin1String(c.notSaved));
    }
    // Stops failing commits for the group below; g_commitSteps keeps counting but can no longer
    // match 0.
    g_failCommitStep = 0;

    // A track saved twice in one group is updated by its second save; a
    // track of the volume is saved on its own between two groups.
    const TrackPtr a = newTrack(kA);
    const QString onVolume = volumeRoot + QStringLiteral("v.mp3");
    const TrackPtr v = newTrack(onVolume);
    v->setColumn(dj::dbase::COLUMN_drive, volumeRoot);
    v->Set_Path_is_relative(true);
    const TrackPtr b = newTrack(kB);
    // a appears twice: the IN query yields one row each for kA and kB, so the second save of a
    // updated its row. v goes to the volume database as "#v.mp3".
    library()->SaveTracksToDB({a, a, v, b});
    EXPECT_EQ(rowTexts(mainDb, QStringLiteral("SELECT absolutepath FROM tracks WHERE absolutepath IN ('%1', '%2')")
                                   .arg(kA, kB)),
              (QStringList{kA, kB}));
    EXPECT_EQ(rowTexts(volumeDb, QStringLiteral("SELECT absolutepath FROM tracks")), QStringList{QStringLiteral("#v.mp3")});
    EXPECT_TRUE(a->IsTrackInDB() && v->IsTrackInDB() && b->IsTrackInDB());
}

// A second rename made while a save is moving the rows stays pending.
TEST_F(TrackSave, ARenameDuringTheSaveStaysPending)
{
    // The hook renames the track to c while the save commits the move to kB. The save must apply
    // kB only, leaving c pending for the next save.
    TrackPtr track = inDatabase(mainDb, kA);
    track->setNewPath(kB);
    // Static, because the hook is a captureless lambda turned into a function pointer. It is reset
    // after the save so it does not hold the track past the test.
    static TrackPtr s_renamed;
    s_renamed = track;
    HPlaylistDatabase::setSaveStepHook([](const char* step) {
        if (QByteArray(step) == "commit")
            s_renamed->setNewPath(QStringLiteral("/music/c.mp3"));
        return true;
    });
    save(track);
    s_renamed.reset();
    EXPECT_EQ(track->column(dj::dbase::COLUMN_absolute_path), kB);
    EXPECT_EQ(track->newPath(), QStringLiteral("/music/c.mp3"));
}

// Saved tracks read back by the loader of a fresh library object.
class TrackSaveRoundTrip : public LibraryDatabase {
protected:
    void SetUp() override
    {
        LibraryDatabase::SetUp();
        // The lister returns no volumes, so the reload finds only the main database. The previous
        // lister is restored after the base TearDown.
        m_previousLister = dj::dbase::setVolumeLister([] { return QStringList(); });
    }
    void TearDown() override
    {
        LibraryDatabase::TearDown();
        dj::dbase::setVolumeLister(m_previousLister);
    }

private:
    dj::dbase::VolumeLister m_previousLister = nullptr;
};

// Concatenates `length` random pieces: quotes, a backslash, non-ASCII letters, a space and a
// literal "%1" that a further QString::arg would replace.
QString randomText(QRandomGenerator& random, int length)
{
    static const QString pieces[] = {QStringLiteral("'"), QStringLiteral("\""), QStringLiteral("Ü"),
                                     QStringLiteral("坂"), QStringLiteral("a"),  QStringLiteral(" "),
                                     QStringLiteral("%1"), QStringLiteral("\\"), QStringLiteral("ß")};
    QString text;
    for (int i = 0; i < length; ++i)
        text += pieces[random.bounded(int(std::size(pieces)))];
    return text;
}

TrackPtr randomTrack(QRandomGenerator& random, int n)
{
    // Paths carry "/" only: the loader reads a backslash as a separator.
    const QString path = QStringLiteral("/music/%1 %2.mp3").arg(n).arg(randomText(random, 6).remove(QLatin1Char('\\')));
    TrackPtr track = newTrack(path, randomText(random, 12));
    track->setColumns({{dj::dbase::COLUMN_artist, randomText(random, 8)},
                       {dj::dbase::COLUMN_album, randomText(random, 8)},
                       {dj::dbase::COLUMN_genre, randomText(random, 5)},
                       {dj::dbase::COLUMN_composer, randomText(random, 5)},
                       {dj::dbase::COLUMN_album_artist, randomText(random, 5)},
                       {dj::dbase::COLUMN_comment, n == 0 ? QString(1 << 20, QLatin1Char('c')) : randomText(random, 30)},
                       {dj::dbase::COLUMN_bpm, QString::number(80 + random.bounded(100) / 2.0)},
                       {dj::dbase::COLUMN_length, QString::number(60 + random.bounded(600) / 4.0)},
                       {dj::dbase::COLUMN_key, QString::number(random.bounded(24))},
                       {dj::dbase::COLUMN_bitrate, QString::number(random.bounded(320))},
                       {dj::dbase::COLUMN_rating, QString::number(random.bounded(6))},
                       {dj::dbase::COLUMN_play_count, QString::number(random.bounded(99))},
                       {dj::dbase::COLUMN_year, QString::number(1950 + random.bounded(75))},
                       {dj::dbase::COLUMN_tracknumber, QString::number(random.bounded(20))},
                       {dj::dbase::COLUMN_file_size, QString::number(random.bounded(1 << 24))},
                       {dj::dbase::COLUMN_file_date, QStringLiteral("2024-03-01T10:00:00")},
                       {dj::dbase::COLUMN_first_seen, QStringLiteral("2024-03-02T10:00:00")},
                       {dj::dbase::COLUMN_coverimage, QStringLiteral("/music/cover %1.jpg").arg(n)}});
    // Gain, beat, offset and cue positions are whole numbers over 8, 64, 128 or 16. These are
    // exact binary fractions, so EXPECT_EQ on the loaded floating values can compare exactly.
    track->setMaxValGain(-float(random.bounded(200)) / 8.0f);
    track->setTagsRead(random.bounded(2) == 1);
    track->setBeatGrid({random.bounded(100) / 64.0, 9.0}, 4, random.bounded(100) / 128.0);
    // The bound random.bounded(4) is drawn anew before each iteration. Cue numbers are 2, 4 and 6,
    // never 1.
    for (int cue = 1; cue <= random.bounded(4); ++cue)
        track->setCue(cueOf(track, cue * 2, random.bounded(1000) / 16.0, randomText(random, 4)));
    return track;
}

TEST_F(TrackSaveRoundTrip, EveryStoredFieldComesBack)
{
    // A fixed seed makes every run produce the same 40 tracks.
    QRandomGenerator random(46);
    std::vector<TrackPtr> saved;
    library()->CheckDatabase(mainFile());
    for (int n = 0; n < 40; ++n) {
        saved.push_back(randomTrack(random, n));
        library()->SaveTrackToDB(saved.back());
        library()->SaveTrackToDB(saved.back());  // the second save updates the row
    }
    // The tracks are read back from the reopened main file through the loader, not from the
    // objects saved above.
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
    library()->CheckDatabase(mainFile());
    library()->LoadTracksFromDb(nullptr, nullptr);
    for (const TrackPtr& original : saved) {
        const QString path = original->column(dj::dbase::COLUMN_absolute_path);
        SCOPED_TRACE(path.toStdString());
        const TrackPtr loaded = library()->m_allTracksValue(path);
        ASSERT_TRUE(loaded);
        // Column 0 and the match, drive, first_played and last_played columns are left out of the
        // comparison.
        for (int k = 1; k < dj::dbase::ColumnCount; ++k) {
            if (k == dj::dbase::COLUMN_match || k == dj::dbase::COLUMN_drive || k == dj::dbase::COLUMN_first_played
                || k == dj::dbase::COLUMN_last_played)
                continue;
            EXPECT_EQ(loaded->column(k), original->column(k)) << "column " << k;
        }
        EXPECT_EQ(loaded->maxValGain(), original->maxValGain());
        EXPECT_EQ(loaded->tagsRead(), original->tagsRead());
        EXPECT_EQ(loaded->timeSignature(), original->timeSignature());
        EXPECT_EQ(loaded->bpmOffset(), original->bpmOffset());
        // Only the first beat is stored, so the expected grid is rebuilt from it, the bpm and the
        // length by appendBeatGrid. The 9.0 set on the original is not expected back as such.
        QVector<double> grid;
        dj::dbase::appendBeatGrid(grid, original->beats().first(), original->getFloatBpm(),
                                  original->column(dj::dbase::COLUMN_length).toDouble());
        EXPECT_EQ(loaded->beats(), grid);
        const auto cues = original->cues();
        const auto loadedCues = loaded->cues();
        // The same cue numbers must come back before names and positions are compared per number.
        ASSERT_EQ(loadedCues.keys(), cues.keys());
        for (const AudioCue& cue : cues) {
            EXPECT_EQ(loadedCues[cue.number].name, cue.name);
            EXPECT_EQ(loadedCues[cue.number].seconds, cue.seconds);
        }
    }
}

} // namespace track_save_test
