// Renaming, moving, removing, copying and relocating tracks with real files,
// the real save and two real databases: the main one in the test's HOME and
// a registered removable volume in a temporary folder. Each case is checked
// in the all-tracks table and, once saved, in the rows: one row per track, at
// the expected path, with its cues, its beat row and its play count.
#include "library/db/library_db_test_support.h"
#include "library/db/save_to_database_thread.h"

#include "app/base/file_utils.h"
#include "library/models/types/volume_roots.h"

#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

namespace track_file_ops_test {

using namespace library_db_test;
using dj::AudioCue;
using dj::dbase::SaveToDatabaseThread;
using dj::dbase::TrackPtr;

// Counts finished writes for waitForSaves; set in SetUp and cleared in TearDown, because the hook
// is a free function.
QSemaphore* g_written = nullptr;

// Releases one permit for each track the save worker reports as written; other hook points are
// ignored.
void countWrites(SaveToDatabaseThread*, SaveToDatabaseThread::HookPoint point, const TrackPtr&)
{
    if (point == SaveToDatabaseThread::HookPoint::Written && g_written)
        g_written->release();
}

// Holds the first save step "begin" after it is armed until it is let go.
struct StepGate {
    // Cleared by the first "begin" step that sees it, so only one step is held per arming.
    std::atomic<bool> armed{false};
    // Released by the held step, so the test knows it has reached "begin".
    QSemaphore reached;
    // Acquired by the held step, which waits until the test releases it.
    QSemaphore go;
};
StepGate* g_gate = nullptr;

bool holdAtBegin(const char* step)
{
    // Steps other than "begin", and any step while disarmed or with no gate, pass straight
    // through.
    if (g_gate && QByteArray(step) == "begin" && g_gate->armed.exchange(false)) {
        g_gate->reached.release();
        g_gate->go.acquire();
    }
    // Always true, so a held step carries on once it is let go.
    return true;
}

void writeFile(const QString& path)
{
    // Creates the parent folders first, so paths such as "A/c.mp3" on the volume can be written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeFileBytes(path, QByteArray("not really audio"));
}

class TrackFileOps : public LibraryDatabase {
protected:
    void SetUp() override
    {
        LibraryDatabase::SetUp();
        // Hooks are installed before any load or save so that every write is counted and can be
        // held.
        g_written = &m_written;
        SaveToDatabaseThread::setHook(countWrites);
        HPlaylistDatabase::setSaveStepHook(holdAtBegin);
        library()->LoadDatabase(mainFile());
        library()->CheckDatabase(mainFile());
        // The volume root ends in a slash, so stored volume paths are "#" followed by the path
        // after it.
        volumeRoot = m_volume.path() + QStringLiteral("/");
        dj::dbase::registerVolumeRoot(volumeRoot);
        library()->addDatabase(volumeRoot, 1);
        // The volume database is connected before it is checked.
        library()->connectDB(volumeRoot, true);
        library()->CheckDatabase(volumeRoot);
        music = m_music.path();
    }
    void TearDown() override
    {
        // Cleanup runs while the hooks are still set; the hooks and globals are cleared after it.
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        SaveToDatabaseThread::setHook(nullptr);
        HPlaylistDatabase::setSaveStepHook(nullptr);
        g_written = nullptr;
        g_gate = nullptr;
        dj::dbase::unregisterVolumeRoot(volumeRoot);
        LibraryDatabase::TearDown();
    }

    static QSqlDatabase* mainDb() { return library()->MainDatabasePtr(); }
    // Not static: it needs this test's volume root, and returns the connection for it.
    QSqlDatabase* volumeDb() { return library()->connectDB(volumeRoot, true); }

    // A stored track of a real file: 3 cues, a beat row and 7 plays.
    TrackPtr storedTrack(const QString& path)
    {
        // A real file is needed because the file operations rename and move it on disk.
        writeFile(path);
        bool inserted = false;
        TrackPtr track = library()->m_allTracksInsertNew(TrackPtr::create(QFileInfo(path), false, false), &inserted);
        EXPECT_TRUE(inserted);
        // Three cues at 1.5, 3.0 and 4.5 seconds, one beat row and a play count of 7: the "7|3|1"
        // tail that fullRow expects.
        for (int n = 1; n <= 3; ++n) {
            AudioCue cue;
            cue.file = path;
            cue.number = n;
            cue.seconds = n * 1.5;
            cue.name = QStringLiteral("cue %1").arg(n);
            track->setCue(cue);
        }
        track->setBeatGrid({0.25}, 4, 0.125);
        track->setColumn(dj::dbase::COLUMN_play_count, QStringLiteral("7"));
        library()->SaveTrackToDB(track);
        EXPECT_TRUE(track->IsTrackInDB());
        return track;
    }

    // Waits for `saves` tracks to be written by the save worker.
    void waitForSaves(int saves) { ASSERT_TRUE(m_written.tryAcquire(saves, 30000)); }

    QString volumeRoot;
    QString music;

private:
    QSemaphore m_written;
    // A temporary folder that serves as the removable volume's root.
    QTemporaryDir m_volume;
    // A temporary folder for main-database music, outside the volume.
    QTemporaryDir m_music;
};

// Each row of a database as "absolutepath|filepath|filename|playcount|cues|beat rows", and
// the number of cue and beat rows keyed by no row.
QStringList storedRows(QSqlDatabase* db)
{
    // Cues and beats are counted by matching trackId to absolutepath, so a row whose path changed
    // without its cues shows a lower count.
    return rowTexts(db, QStringLiteral("SELECT t.absolutepath, t.filepath, t.filename, t.playcount, "
                                       "(SELECT count(*) FROM trackCues c WHERE c.trackId = t.absolutepath), "
                                       "(SELECT count(*) FROM trackBeats b WHERE b.trackId = t.absolutepath) FROM "
                                       "tracks t ORDER BY t.absolutepath"));
}

int orphanRows(QSqlDatabase* db)
{
    // Cue and beat rows whose trackId matches no track row; a move that leaves them behind makes
    // this non-zero.
    return value(db, QStringLiteral("SELECT (SELECT count(*) FROM trackCues WHERE trackId NOT IN (SELECT absolutepath "
                                    "FROM tracks)) + (SELECT count(*) FROM trackBeats WHERE trackId NOT IN "
                                    "(SELECT absolutepath FROM tracks))"))
        .toInt();
}

QString fullRow(const QString& stored, const QString& folder, const QString& name)
{
    // The row a stored track should have, with the play count, cue count and beat-row count
    // storedTrack gives it.
    return QStringLiteral("%1|%2|%3|7|3|1").arg(stored, folder, name);
}

// The file operations of the browser, each saved through the save worker.
TEST_F(TrackFileOps, RenamesMovesRemovesAndCopies)
{
    struct Case {
        const char* name;
        QString file;                              // the track's file before
        std::function<void(const TrackPtr&)> act;  // the operation, with its checks
        QString expectedPath;                      // the track's path afterwards; "" when removed
        // How many written tracks to wait for before the rows are read.
        int saves;
    };
    // The target folder for the move cases, created by the first case that needs it.
    const QString other = music + QStringLiteral("/other");
    const std::vector<Case> cases = {
        {"a.MP3 renamed Intro keeps the suffix's case", music + QStringLiteral("/a.MP3"),
         [](const TrackPtr& track) {
             EXPECT_TRUE(library()->RenameTrack(track, QStringLiteral("Intro")));
             EXPECT_EQ(track->column(dj::dbase::COLUMN_file_name), QStringLiteral("Intro.MP3"));
         },
         music + QStringLiteral("/Intro.MP3"), 1},
        {"a rename on the volume", volumeRoot + QStringLiteral("Music/v.mp3"),
         [](const TrackPtr& track) { EXPECT_TRUE(library()->RenameTrack(track, QStringLiteral("Intro"))); },
         volumeRoot + QStringLiteral("Music/Intro.mp3"), 1},
        {"a rename onto a name with an apostrophe and a space", music + QStringLiteral("/b.mp3"),
         [](const TrackPtr& track) { EXPECT_TRUE(library()->RenameTrack(track, QStringLiteral("it's b"))); },
         music + QStringLiteral("/it's b.mp3"), 1},
        {"a move into another folder", music + QStringLiteral("/c.mp3"),
         [&](const TrackPtr& track) {
             QDir().mkpath(other);
             ASSERT_TRUE(QFile::rename(music + QStringLiteral("/c.mp3"), other + QStringLiteral("/c.mp3")));
             EXPECT_TRUE(library()->MovedTrack(track, other + QStringLiteral("/c.mp3")));
         },
         other + QStringLiteral("/c.mp3"), 1},
        {"a move whose target file is missing removes the track", music + QStringLiteral("/d.mp3"),
         [&](const TrackPtr& track) { EXPECT_TRUE(library()->MovedTrack(track, other + QStringLiteral("/gone.mp3"))); },
         QString(), 1},
        {"a removed track is gone from the table and the rows", music + QStringLiteral("/e.mp3"),
         [](const TrackPtr& track) { EXPECT_TRUE(library()->RemoveTrack(track)); }, QString(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrackPtr track = storedTrack(c.file);
        c.act(track);
        // In every case, removal included, the old path is no longer a key of the table.
        EXPECT_FALSE(library()->m_allTracksContains(c.file));
        waitForSaves(c.saves);
        // Volume tracks are stored in the volume's database, so rows are read from there.
        const bool onVolume = c.file.startsWith(volumeRoot);
        QStringList rows = storedRows(onVolume ? volumeDb() : mainDb());
        if (c.expectedPath.isEmpty()) {
            EXPECT_FALSE(library()->m_allTracksValue(c.file));
            // Joining the rows lets one substring check cover every column for the removed file's
            // name.
            EXPECT_FALSE(rows.join(QLatin1Char(',')).contains(QFileInfo(c.file).fileName()));
            continue;
        }
        const QFileInfo expected(c.expectedPath);
        EXPECT_TRUE(expected.exists());
        // The file itself moved, so nothing is left at the old path.
        EXPECT_FALSE(QFile::exists(c.file));
        EXPECT_EQ(library()->m_allTracksValue(c.expectedPath), track);
        EXPECT_EQ(track->column(dj::dbase::COLUMN_absolute_path), c.expectedPath);
        EXPECT_TRUE(track->newPath().isEmpty());
        const auto stored = [&](const QString& text) {
            // On the volume the row keeps the path after the root with a "#" in front: volumeRoot
            // + "Music/Intro.mp3" is stored as "#Music/Intro.mp3".
            return onVolume ? QStringLiteral("#") + text.mid(volumeRoot.size()) : text;
        };
        EXPECT_TRUE(
            rows.contains(fullRow(stored(c.expectedPath), stored(expected.absolutePath()), expected.fileName())))
            << rows.join(QLatin1Char('\n')).toStdString();
    }
    // Three main rows remain (Intro.MP3, it's b.mp3, other/c.mp3) and one on the volume; d and e
    // were removed.
    EXPECT_EQ(storedRows(mainDb()).size(), 3);
    EXPECT_EQ(storedRows(volumeDb()).size(), 1);
    EXPECT_EQ(orphanRows(mainDb()) + orphanRows(volumeDb()), 0);
}

TEST_F(TrackFileOps, ARefusedRenameChangesNothing)
{
    const QString path = music + QStringLiteral("/a.mp3");
    TrackPtr track = storedTrack(path);
    writeFile(music + QStringLiteral("/taken.mp3"));
    QDir().mkpath(music + QStringLiteral("/sub"));
    const QStringList before = storedRows(mainDb());
    // Refused names: empty, ones leading out of the folder or into a subfolder, either slash, and
    // a name whose file already exists.
    for (const QString& name : {QString(), QStringLiteral("../x"), QStringLiteral("sub/x"), QStringLiteral("AC\\DC"),
                                QStringLiteral("AC/DC"), QStringLiteral("taken")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(library()->RenameTrack(track, name));
        EXPECT_TRUE(QFile::exists(path));
        // The existing "taken" file keeps its bytes, so a refused rename never writes over it.
        EXPECT_EQ(readFileBytes(music + QStringLiteral("/taken.mp3")), QByteArray("not really audio"));
        EXPECT_EQ(track->column(dj::dbase::COLUMN_file_name), QStringLiteral("a.mp3"));
        EXPECT_TRUE(track->newPath().isEmpty());
        EXPECT_EQ(library()->m_allTracksValue(path), track);
    }
    // No file landed in the subfolder through "sub/x".
    EXPECT_EQ(QDir(music + QStringLiteral("/sub")).entryList(QDir::Files), QStringList());

    // The file went away behind the library's back.
    ASSERT_TRUE(QFile::remove(path));
    // The track's file no longer exists, so the rename is refused.
    EXPECT_FALSE(library()->RenameTrack(track, QStringLiteral("b")));
    writeFile(path);
    if (::geteuid() != 0) {  // root may write into a read-only folder
        // The folder loses write permission so the rename fails at the file system. Permissions
        // are restored at once so later cleanup can delete the folder.
        QFile::setPermissions(music, QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_FALSE(library()->RenameTrack(track, QStringLiteral("b")));
        QFile::setPermissions(music, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_TRUE(QFile::exists(path));
    }
    EXPECT_EQ(track->column(dj::dbase::COLUMN_absolute_path), path);
    // No refusal touched the stored rows.
    EXPECT_EQ(storedRows(mainDb()), before);
}

TEST_F(TrackFileOps, RenamingASampleReloadsOnlyAShownSampleList)
{
    // Counts reloads of the shown track table.
    QSignalSpy reloads(library(), &HPlaylistDatabase::update_current_tracks_table);
    TrackPtr track = storedTrack(music + QStringLiteral("/kick.wav"));
    track->SetIsSample(true);
    // A sample list for the music folder is shown, so renaming a sample does not trigger a reload.
    library()->m_loadRequestTag = music;
    ASSERT_TRUE(library()->RenameTrack(track, QStringLiteral("kick 2")));
    EXPECT_EQ(reloads.count(), 0);
    // With the "all samples" list shown, a sample rename reloads it once.
    library()->m_loadRequestTag = QStringLiteral("all samples");
    ASSERT_TRUE(library()->RenameTrack(track, QStringLiteral("kick 3")));
    EXPECT_EQ(reloads.count(), 1);
    TrackPtr song = storedTrack(music + QStringLiteral("/song.mp3"));
    // A track that is not a sample never triggers a reload, even with the sample list shown.
    ASSERT_TRUE(library()->RenameTrack(song, QStringLiteral("song 2")));
    EXPECT_EQ(reloads.count(), 1);
    // Three renames, each saved once.
    waitForSaves(3);
    EXPECT_EQ(storedRows(mainDb()),
              (QStringList{fullRow(music + QStringLiteral("/kick 3.wav"), music, QStringLiteral("kick 3.wav")),
                           fullRow(music + QStringLiteral("/song 2.mp3"), music, QStringLiteral("song 2.mp3"))}));
}

TEST_F(TrackFileOps, ACopyInTheSamplesFolderIsASampleAndACopyOverAKnownFileKeepsItsTrack)
{
    const QString copy = FileUtils::getSamplesDir() + QStringLiteral("/copied kick.wav");
    writeFile(copy);
    // A file appended from the samples folder becomes a sample track.
    EXPECT_TRUE(library()->AppendTrack(copy));
    const TrackPtr sample = library()->m_allTracksValue(copy);
    ASSERT_TRUE(sample);
    EXPECT_TRUE(sample->isSample());
    waitForSaves(1);
    // The file is removed after its save; the row is read from the database, not from disk.
    QFile::remove(copy);
    EXPECT_EQ(
        value(mainDb(), QStringLiteral("SELECT count(*) FROM tracks WHERE absolutepath = '%1'").arg(copy)).toInt(), 1);

    const QString known = music + QStringLiteral("/known.mp3");
    TrackPtr track = storedTrack(known);
    // Appending a file that is already known returns true and keeps the same track object in the
    // table.
    EXPECT_TRUE(library()->AppendTrack(known));
    EXPECT_EQ(library()->m_allTracksValue(known), track);
    // Appending a missing file still returns true but adds no entry.
    EXPECT_TRUE(library()->AppendTrack(music + QStringLiteral("/missing.mp3")));
    EXPECT_FALSE(library()->m_allTracksContains(music + QStringLiteral("/missing.mp3")));
    EXPECT_TRUE(storedRows(mainDb()).contains(fullRow(known, music, QStringLiteral("known.mp3"))));
}

// The second rename comes while the save of the first is held: the file and
// the row end at the second name, and the table holds only that key.
TEST_F(TrackFileOps, TwoRenamesBeforeTheSaveEndAtTheSecondName)
{
    StepGate gate;
    g_gate = &gate;
    const QString path = music + QStringLiteral("/a.mp3");
    TrackPtr track = storedTrack(path);
    // Armed just before the first rename, so the first save is held at "begin".
    gate.armed = true;
    ASSERT_TRUE(library()->RenameTrack(track, QStringLiteral("one")));
    // The first save is now held, and the second rename happens before it runs.
    ASSERT_TRUE(gate.reached.tryAcquire(1, 30000));
    ASSERT_TRUE(library()->RenameTrack(track, QStringLiteral("two")));
    gate.go.release();
    // One save per rename.
    waitForSaves(2);
    const QString two = music + QStringLiteral("/two.mp3");
    // Only the second name is left on disk; nothing stays behind under "one".
    EXPECT_EQ(QDir(music).entryList(QDir::Files), QStringList{QStringLiteral("two.mp3")});
    EXPECT_EQ(track->column(dj::dbase::COLUMN_absolute_path), two);
    EXPECT_TRUE(track->newPath().isEmpty());
    // A single key in the table: the intermediate name left no entry.
    EXPECT_EQ(library()->m_allTracksSize(), 1);
    EXPECT_EQ(library()->m_allTracksValue(two), track);
    EXPECT_EQ(storedRows(mainDb()), QStringList{fullRow(two, music, QStringLiteral("two.mp3"))});
    EXPECT_EQ(orphanRows(mainDb()), 0);
}

// Relocations: the file was moved, RelocateTrack follows it at once.
TEST_F(TrackFileOps, RelocationsMoveTheRowsIntoTheDatabaseOfTheNewPath)
{
    struct Case {
        const char* name;
        QString from;
        QString to;
        // Whether the new path lies on the volume, and so which database should hold the row.
        bool toVolume;
    };
    const QString vol = volumeRoot;
    const std::vector<Case> cases = {
        {"within a folder", music + QStringLiteral("/a.mp3"), music + QStringLiteral("/b.mp3"), false},
        {"elsewhere on the same volume", vol + QStringLiteral("A/c.mp3"), vol + QStringLiteral("B/c.mp3"), true},
        {"main to volume", music + QStringLiteral("/d.mp3"), vol + QStringLiteral("D/d.mp3"), true},
        {"volume to main", vol + QStringLiteral("E/e.mp3"), music + QStringLiteral("/E/e.mp3"), false},
    };
    // Converts a path under the volume root into the stored "#" form; other paths stay as they
    // are.
    const auto stored = [&](const QString& path) {
        return path.startsWith(vol) ? QStringLiteral("#") + path.mid(vol.size()) : path;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrackPtr track = storedTrack(c.from);
        // A track is stored as relative exactly when its file is under the volume root.
        EXPECT_EQ(track->Path_is_relative(), c.from.startsWith(vol));
        writeFile(c.to);
        // The file is moved by hand, outside the library, before RelocateTrack is called.
        ASSERT_TRUE(QFile::remove(c.from));
        library()->RelocateTrack(track, c.to);
        const QFileInfo to(c.to);
        EXPECT_EQ(track->column(dj::dbase::COLUMN_absolute_path), c.to);
        EXPECT_EQ(track->column(dj::dbase::COLUMN_file_path), to.absolutePath());
        EXPECT_EQ(track->column(dj::dbase::COLUMN_file_name), to.fileName());
        EXPECT_EQ(track->Path_is_relative(), c.toVolume);
        EXPECT_TRUE(track->newPath().isEmpty());
        EXPECT_EQ(library()->m_allTracksValue(c.to), track);
        EXPECT_FALSE(library()->m_allTracksContains(c.from));
        QSqlDatabase* db = c.toVolume ? volumeDb() : mainDb();
        const QStringList rows = storedRows(db);
        EXPECT_TRUE(rows.contains(fullRow(stored(c.to), stored(to.absolutePath()), to.fileName())))
            << rows.join(QLatin1Char('\n')).toStdString();
        if (c.toVolume) {
            // Rows on the volume have "#" in the drive column.
            EXPECT_EQ(value(db, QStringLiteral("SELECT drive FROM tracks WHERE absolutepath = '%1'").arg(stored(c.to))),
                      QVariant(QStringLiteral("#")));
        }
    }
    // Each case leaves one row in total across both databases, so a relocation between databases
    // leaves no copy behind.
    EXPECT_EQ(storedRows(mainDb()).size() + storedRows(volumeDb()).size(), int(cases.size()));
    EXPECT_EQ(orphanRows(mainDb()) + orphanRows(volumeDb()), 0);

    // The moved tracks come back from a fresh load at their new paths.
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
    library()->CheckDatabase(mainFile());
    library()->addDatabase(vol, 1);
    library()->LoadTracksFromDb(nullptr, nullptr);
    library()->loadTracksTables(nullptr, nullptr, library()->connectDB(vol, true), vol);
    for (const Case& c : cases) {
        const TrackPtr loaded = library()->m_allTracksValue(c.to);
        ASSERT_TRUE(loaded) << c.name;
        // The three cues moved with the row to the new path.
        EXPECT_EQ(loaded->cues().size(), 3) << c.name;
    }
}

TEST_F(TrackFileOps, ARelocationOntoAStoredPathOrWithoutARowKeepsOneRecordPerFile)
{
    // Another track of the folder keeps its folder; a stale row at the
    // target with its cue gives way.
    const QString a = music + QStringLiteral("/A/a.mp3");
    const QString neighbour = music + QStringLiteral("/A/n.mp3");
    const QString target = music + QStringLiteral("/B/a.mp3");
    TrackPtr track = storedTrack(a);
    storedTrack(neighbour);
    // An older track whose row sits at the target path; its file is removed so that a's file can
    // take its place.
    TrackPtr stale = storedTrack(target);
    ASSERT_TRUE(QFile::remove(target));
    ASSERT_TRUE(QFile::rename(a, target));
    library()->RelocateTrack(track, target);
    // Only the neighbour and the relocated track remain; the stale row at the target gave way, and
    // a's folder stayed for n.mp3.
    EXPECT_EQ(storedRows(mainDb()),
              (QStringList{fullRow(neighbour, music + QStringLiteral("/A"), QStringLiteral("n.mp3")),
                           fullRow(target, music + QStringLiteral("/B"), QStringLiteral("a.mp3"))}));
    EXPECT_EQ(library()->m_allTracksValue(target), track);
    EXPECT_EQ(orphanRows(mainDb()), 0);

    // A track without a row gets its texts, and no row.
    const QString loose = music + QStringLiteral("/loose.mp3");
    writeFile(loose);
    // A track that was never inserted or saved.
    TrackPtr unsaved = TrackPtr::create(QFileInfo(loose), false, false);
    const QString moved = music + QStringLiteral("/C/loose.mp3");
    writeFile(moved);
    library()->RelocateTrack(unsaved, moved);
    EXPECT_EQ(unsaved->column(dj::dbase::COLUMN_absolute_path), moved);
    EXPECT_EQ(unsaved->column(dj::dbase::COLUMN_file_path), music + QStringLiteral("/C"));
    // Relocating the unsaved track added no row.
    EXPECT_EQ(storedRows(mainDb()).size(), 2);

    // A relocation onto a missing file changes nothing.
    library()->RelocateTrack(track, music + QStringLiteral("/nowhere.mp3"));
    EXPECT_EQ(track->column(dj::dbase::COLUMN_absolute_path), target);
    EXPECT_EQ(storedRows(mainDb()).size(), 2);
}

// A queued save of a cue change and a relocation of the same track on
// another thread, in both orders: the cue ends under the new path.
TEST_F(TrackFileOps, AQueuedCueSaveAndARelocationRunOneAfterTheOther)
{
    for (const bool queuedFirst : {true, false}) {
        SCOPED_TRACE(queuedFirst ? "the queued save first" : "the relocation first");
        // Each order uses its own file, so rows from the first round cannot match in the second.
        const QString from = music + (queuedFirst ? QStringLiteral("/q.mp3") : QStringLiteral("/r.mp3"));
        const QString to = music + (queuedFirst ? QStringLiteral("/moved/q.mp3") : QStringLiteral("/moved/r.mp3"));
        TrackPtr track = storedTrack(from);
        writeFile(to);
        ASSERT_TRUE(QFile::remove(from));
        AudioCue cue;
        cue.file = from;
        cue.number = 4;
        cue.seconds = 9.0;
        cue.name = QStringLiteral("new");

        StepGate gate;
        g_gate = &gate;
        // Whichever of the two operations reaches "begin" first is held while the other is
        // started, then released.
        gate.armed = true;
        std::thread relocation;
        if (queuedFirst) {
            track->setCue(cue);
            library()->UpdateTracksToSave({track});
            ASSERT_TRUE(gate.reached.tryAcquire(1, 30000));
            relocation = std::thread([&] { library()->RelocateTrack(track, to); });
        } else {
            relocation = std::thread([&] { library()->RelocateTrack(track, to); });
            ASSERT_TRUE(gate.reached.tryAcquire(1, 30000));
            track->setCue(cue);
            library()->UpdateTracksToSave({track});
        }
        gate.go.release();
        relocation.join();
        waitForSaves(1);
        // The gate is local to this round, so the pointer is cleared before the gate goes out of
        // scope.
        g_gate = nullptr;
        EXPECT_EQ(value(mainDb(),
                        QStringLiteral("SELECT count(*) FROM trackCues WHERE trackId = '%1' AND cuenumber = 4").arg(to))
                      .toInt(),
                  1);
        EXPECT_EQ(
            value(mainDb(), QStringLiteral("SELECT count(*) FROM trackCues WHERE trackId = '%1'").arg(from)).toInt(),
            0);
        // Four cues under the new path: the three from storedTrack plus cue 4.
        EXPECT_EQ(
            value(mainDb(), QStringLiteral("SELECT count(*) FROM trackCues WHERE trackId = '%1'").arg(to)).toInt(), 4);
        // No track row is left under the old path.
        EXPECT_EQ(
            value(mainDb(), QStringLiteral("SELECT count(*) FROM tracks WHERE absolutepath = '%1'").arg(from)).toInt(),
            0);
        EXPECT_EQ(orphanRows(mainDb()), 0);
    }
}

TEST_F(TrackFileOps, PathRepairConvertsTheBackslashRowsOfOneFolder)
{
    QSqlDatabase* db = mainDb();
    // Two rows in folder C:\m and one in C:\n, all with backslashes; a in C:\m also gets one cue
    // and one beat row.
    ASSERT_TRUE(
        run(db, QStringLiteral(
                    "INSERT INTO tracks (absolutepath, filepath, filename) VALUES ('C:\\m\\a.mp3', 'C:\\m', 'a.mp3'), "
                    "('C:\\m\\b.mp3', 'C:\\m', 'b.mp3'), ('C:\\n\\c.mp3', 'C:\\n', 'c.mp3')")));
    ASSERT_TRUE(run(db, QStringLiteral("INSERT INTO trackCues (trackId, cuename, cuenumber, cuepos) VALUES "
                                       "('C:\\m\\a.mp3', 'c', 1, 1)")));
    ASSERT_TRUE(run(db, QStringLiteral("INSERT INTO trackBeats (trackId, beatpos, timesignature, bpmoffset) VALUES "
                                       "('C:\\m\\a.mp3', 1, 4, 0)")));
    // Repairing a in C:\m converts a's own path and the folder of every row in C:\m, moves a's cue
    // and beat rows to the new path, and leaves C:\n untouched.
    library()->fixPathsInDB(QStringLiteral("C:\\m\\a.mp3"), QStringLiteral("C:\\m"));
    EXPECT_EQ(rowTexts(db, QStringLiteral("SELECT absolutepath, filepath FROM tracks ORDER BY id")),
              (QStringList{QStringLiteral("C:/m/a.mp3|C:/m"), QStringLiteral("C:\\m\\b.mp3|C:/m"),
                           QStringLiteral("C:\\n\\c.mp3|C:\\n")}));
    EXPECT_EQ(rowTexts(db, QStringLiteral("SELECT trackId FROM trackCues UNION ALL SELECT trackId FROM trackBeats")),
              (QStringList{QStringLiteral("C:/m/a.mp3"), QStringLiteral("C:/m/a.mp3")}));

    // The slash form taken already: nothing of the repair is kept.
    ASSERT_TRUE(run(db, QStringLiteral("INSERT INTO tracks (absolutepath, filepath) VALUES ('C:/n/c.mp3', 'C:/n')")));
    library()->fixPathsInDB(QStringLiteral("C:\\n\\c.mp3"), QStringLiteral("C:\\n"));
    // The slash form was taken, so c's row keeps its backslash folder.
    EXPECT_EQ(value(db, QStringLiteral("SELECT count(*) FROM tracks WHERE filepath = 'C:\\n'")).toInt(), 1);
}

}  // namespace track_file_ops_test
