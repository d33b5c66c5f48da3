// Volumes mounted and unmounted while the library runs: fake volumes are
// folders in the test's HOME, found by the replaceable volume lister and
// classified by the replaceable removable-drive probe; each update is checked
// against the connection registry, the drive types, the volume-root list and
// the all-tracks table.
#include "library/db/library_db_test_support.h"
#include "library/db/thread_connections.h"
#include "library/db/drive_type.h"
#include "library/db/volume_listing.h"
#include "library/models/types/volume_roots.h"

#include "support/debug_lines.h"

#include <QtCore/QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace volume_changes_test {

using namespace library_db_test;
using dj::dbase::TrackPtr;
using orvane::test::DebugLines;

// A fake volume's folder, kept without a trailing slash; the root the library sees is the folder
// plus '/'. New volumes count as removable unless plugged otherwise.
struct FakeVolume {
    QString folder;
    bool removable = true;
};

// The one list read by both the replaced volume lister and the replaced removable probe, so a test
// changes what the library sees by editing it. SetUp and TearDown empty it, because it outlives
// each test.
QList<FakeVolume>& fakeVolumes()
{
    static QList<FakeVolume> volumes;
    return volumes;
}

// Gives the folders in the order they were plugged, each without a trailing slash.
QStringList listFakeVolumes()
{
    QStringList folders;
    for (const FakeVolume& volume : std::as_const(fakeVolumes()))
        folders.append(volume.folder);
    return folders;
}

// The volume of the longest listed folder holding the path.
bool fakeRemovable(const QString& path)
{
    // The longest holding folder wins, so a volume nested inside another is judged by its own
    // flag. For example, with "/v" removable and "/v/d" not, "/v/d/x" picks "/v/d" and answers
    // false. "/vx" matches neither, because a prefix must end at a '/'.
    const FakeVolume* best = nullptr;
    for (const FakeVolume& volume : std::as_const(fakeVolumes())) {
        const bool holds = path == volume.folder || path.startsWith(volume.folder + QLatin1Char('/'));
        if (holds && (!best || volume.folder.size() > best->folder.size()))
            best = &volume;
    }
    // A path that no listed folder holds counts as not removable.
    return best && best->removable;
}

// Every root handed to the load-tables hook, in call order; tests compare its size before and
// after an update to count loads.
QStringList& loadedRoots()
{
    static QStringList roots;
    return roots;
}

// Relative to a volume root; the tests look the track up under root + kStickTrack.
const QString kStickTrack = QStringLiteral("Music/a.mp3");

class VolumeChanges : public LibraryDatabase {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and the fake state is reset only after it, so the
        // library never reads a list left over from an earlier test.
        LibraryDatabase::SetUp();
        fakeVolumes().clear();
        loadedRoots().clear();
        // The previous lister and probe are kept so TearDown can put them back.
        m_previousLister = dj::dbase::setVolumeLister(listFakeVolumes);
        m_previousProbe = dj::dbase::setRemovableProbe(fakeRemovable);
        dj::dbase::clearVolumeRoots();
        base = QDir::homePath() + QStringLiteral("/volumes");
        // The volume folders live under HOME and are wiped, then made again, so no library file
        // from an earlier run is found.
        QDir(base).removeRecursively();
        QDir().mkpath(base);
        HPlaylistDatabase::setLoadTablesHook([](const QString& root) { loadedRoots().append(root); });
    }
    void TearDown() override
    {
        // The hooks are cleared before the base TearDown, so ending the library neither records
        // loads nor holds a save.
        HPlaylistDatabase::setLoadTablesHook(nullptr);
        HPlaylistDatabase::setSaveStepHook(nullptr);
        LibraryDatabase::TearDown();
        dj::dbase::setVolumeLister(m_previousLister);
        dj::dbase::setRemovableProbe(m_previousProbe);
        dj::dbase::clearVolumeRoots();
        fakeVolumes().clear();
        QDir(base).removeRecursively();
    }

    // Lists a folder of `base` (made when missing) as a volume; its root.
    QString plug(const QString& name, bool removable = true)
    {
        const QString folder = base + QLatin1Char('/') + name;
        QDir().mkpath(folder);
        return plugFolder(folder, removable);
    }
    static QString plugFolder(const QString& folder, bool removable)
    {
        fakeVolumes().append({folder, removable});
        return folder + QLatin1Char('/');
    }
    static void unplug(const QString& root)
    {
        // Only the listing changes: the folder and its library file stay on disk, which lets a
        // test plug the same folder in again later. The argument must be the root form, with its
        // trailing slash, as plug returns it.
        fakeVolumes().removeIf([&root](const FakeVolume& v) { return v.folder + QLatin1Char('/') == root; });
    }
    static void setRemovable(const QString& root, bool removable)
    {
        for (FakeVolume& volume : fakeVolumes()) {
            if (volume.folder + QLatin1Char('/') == root)
                volume.removable = removable;
        }
    }

    // A stick library at `root` holding the track kStickTrack titled "On the
    // stick" with cue 1, written by a library object that is then ended.
    static void makeStickLibrary(const QString& root)
    {
        // Registers, connects and checks the stick's database so its tables exist before the raw
        // inserts.
        library()->addDatabase(root, 1);
        QSqlDatabase* db = library()->connectDB(root, true);
        library()->CheckDatabase(root);
        // The stored paths start with '#' and the drive is '#'; the tests expect the library to
        // load this track with Path_is_relative set.
        ASSERT_TRUE(run(db, QStringLiteral("INSERT INTO tracks (absolutepath, filepath, drive, filename, title, bpm, "
                                           "length) VALUES ('#Music/a.mp3', '#Music', '#', 'a.mp3', 'On the stick', "
                                           "'120', '300')")));
        ASSERT_TRUE(run(db, QStringLiteral("INSERT INTO trackCues (trackId, cuename, cuenumber, cuepos) "
                                           "VALUES ('#Music/a.mp3', 'drop', 1, 12.5)")));
        // Ends the library object and forgets the volume roots, so the stick is found later only
        // through an update, like a freshly plugged drive.
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        dj::dbase::clearVolumeRoots();
    }

    // The stick "Stick" holding its library, plugged in and loaded; its root.
    QString plugStickWithLibrary()
    {
        const QString stick = plug(QStringLiteral("Stick"));
        makeStickLibrary(stick);
        // The main file is checked before the update, so the stick's rows have a main library to
        // join.
        library()->CheckDatabase(mainFile());
        update();
        return stick;
    }

    // Root -> drive type of every registered connection.
    static QMap<QString, unsigned int> registry()
    {
        QMap<QString, unsigned int> types;
        const QMap<QString, QSqlDatabase*>& databases = library()->databases();
        for (auto it = databases.cbegin(); it != databases.cend(); ++it)
            types.insert(it.key(), library()->databaseDriveType(it.value()));
        return types;
    }
    // The user root is always expected with drive type 0, and each given volume root with 1, as
    // databaseDriveType reports them.
    static QMap<QString, unsigned int> expectedRegistry(const QStringList& volumeRoots)
    {
        QMap<QString, unsigned int> types{{userRoot(), 0u}};
        for (const QString& root : volumeRoots)
            types.insert(root, 1u);
        return types;
    }
    static QStringList sortedVolumeRoots()
    {
        QStringList roots = dj::dbase::volumeRoots();
        roots.sort();
        return roots;
    }
    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }
    static int linesHolding(const QString& a, const QString& b = QString())
    {
        int count = 0;
        for (const QString& line : std::as_const(DebugLines::lines()))
            count += line.contains(a) && line.contains(b) ? 1 : 0;
        return count;
    }
    static bool anyLineHolds(const QString& a, const QString& b) { return linesHolding(a, b) > 0; }
    // Rows of a database file read with a connection of the test's own.
    static QStringList fileRows(const QString& file, const QString& statement)
    {
        // The connection lives in an inner block so its handle is destroyed before removeDatabase;
        // Qt warns when a connection still in use is removed. If the file cannot be opened, the
        // answer is an empty list.
        QStringList rows;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("volume-rows"));
            db.setDatabaseName(file);
            if (db.open())
                rows = rowTexts(&db, statement);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("volume-rows"));
        return rows;
    }
    static QStringList mainRows()
    {
        // Each row is tagged 'track', 'beat' or 'cue', so one empty answer shows that the main
        // library holds no row of any of the three kinds.
        return rowTexts(library()->MainDatabasePtr(),
                        QStringLiteral("SELECT 'track', absolutepath FROM tracks UNION ALL SELECT 'beat', trackId "
                                       "FROM trackBeats UNION ALL SELECT 'cue', trackId FROM trackCues"));
    }
    static void update() { library()->UpdateDataBaseMap(); }

    QString base;

private:
    dj::dbase::VolumeLister m_previousLister = nullptr;
    dj::dbase::RemovableProbe m_previousProbe = nullptr;
};

dj::AudioCue cueAt(int number, double seconds)
{
    dj::AudioCue cue;
    cue.number = number;
    cue.seconds = seconds;
    // The name carries the number, so each cue differs from the others.
    cue.name = QStringLiteral("cue %1").arg(number);
    return cue;
}

TEST_F(VolumeChanges, EachUpdateFollowsTheVolumesListedAtThatMoment)
{
    const QString a = plug(QStringLiteral("Stick A"));
    makeStickLibrary(a);
    // The main file is checked before the first update, as in plugStickWithLibrary.
    library()->CheckDatabase(mainFile());
    const DebugLines lines;

    SCOPED_TRACE("a removable volume holding its library");
    update();
    EXPECT_EQ(registry(), expectedRegistry({a}));
    EXPECT_EQ(sortedVolumeRoots(), QStringList{a});
    EXPECT_EQ(loadedRoots(), QStringList{a});
    // The stick's relative row is looked up under the absolute path root + kStickTrack.
    const TrackPtr onStick = library()->m_allTracksValue(a + kStickTrack);
    ASSERT_TRUE(onStick);
    EXPECT_EQ(onStick->column(dj::dbase::COLUMN_title), QStringLiteral("On the stick"));
    EXPECT_TRUE(onStick->Path_is_relative());
    EXPECT_EQ(onStick->cues().keys(), QList<int>{1});
    EXPECT_TRUE(anyLineHolds(a, QStringLiteral(" is Removable")));

    SCOPED_TRACE("a removable volume without a library file");
    const QString b = plug(QStringLiteral("Stick B"));
    update();
    EXPECT_EQ(registry(), expectedRegistry({a, b}));
    // An update on a removable volume with no library file creates that file with all three
    // tables.
    EXPECT_EQ(fileRows(dj::dbase::databaseFileName(b),
                       QStringLiteral("SELECT name FROM sqlite_master WHERE name IN ('tracks', 'trackBeats', "
                                      "'trackCues') ORDER BY name")),
              (QStringList{QStringLiteral("trackBeats"), QStringLiteral("trackCues"), QStringLiteral("tracks")}));
    EXPECT_EQ(loadedRoots(), (QStringList{a, b}));

    SCOPED_TRACE("a removable volume whose library file cannot be opened");
    const QString c = plug(QStringLiteral("Stick C"));
    // A directory at the library file's path makes the open fail; the connection is still
    // registered, but against memory, and the directory is left in place.
    QDir().mkpath(dj::dbase::databaseFileName(c));
    update();
    EXPECT_EQ(registry(), expectedRegistry({a, b, c}));
    EXPECT_EQ(library()->openedAs(c).kind, dj::dbase::ConnectionTarget::Memory);
    EXPECT_TRUE(QFileInfo(dj::dbase::databaseFileName(c)).isDir());
    EXPECT_EQ(sortedVolumeRoots(), (QStringList{a, b, c}));
    // Only the stick A track is loaded; neither B's empty library nor C's memory connection adds
    // records.
    EXPECT_EQ(library()->m_allTracksSize(), 1);

    SCOPED_TRACE("a volume that is not removable");
    const QString d = plug(QStringLiteral("Disk D"), false);
    update();
    EXPECT_EQ(registry(), expectedRegistry({a, b, c}));
    EXPECT_TRUE(anyLineHolds(d, QStringLiteral(" is NOT Removable")));
    // A volume that is not removable gets no connection and no library file.
    EXPECT_FALSE(QFile::exists(dj::dbase::databaseFileName(d)));

    SCOPED_TRACE("nothing changed");
    // The handles are kept so the next check can prove that an update with nothing changed reuses
    // every connection.
    const QMap<QString, QSqlDatabase*> handles = library()->databases();
    const qsizetype loadsBefore = loadedRoots().size();
    DebugLines::lines().clear();
    update();
    EXPECT_EQ(library()->databases(), handles);
    EXPECT_EQ(loadedRoots().size(), loadsBefore);
    EXPECT_FALSE(anyLineHolds(QStringLiteral("Add Database"), QString()));
    EXPECT_FALSE(anyLineHolds(QStringLiteral("removed Database"), QString()));

    SCOPED_TRACE("a volume unplugged");
    unplug(a);
    update();
    EXPECT_EQ(registry(), expectedRegistry({b, c}));
    EXPECT_EQ(sortedVolumeRoots(), (QStringList{b, c}));
    EXPECT_TRUE(anyLineHolds(QStringLiteral("removed Database at path: "), a));
    // Unplugging removes the connection but keeps the loaded record, the same pointer, in the
    // all-tracks table.
    EXPECT_EQ(library()->m_allTracksValue(a + kStickTrack), onStick);
    EXPECT_EQ(loadedRoots().size(), loadsBefore);

    SCOPED_TRACE("a registered volume now listed as not removable");
    setRemovable(b, false);
    update();
    EXPECT_EQ(registry(), expectedRegistry({c}));
    EXPECT_EQ(sortedVolumeRoots(), QStringList{c});

    SCOPED_TRACE("a listed volume gone before it was tested keeps its connection");
    const QString cAway = base + QStringLiteral("/away");
    // The folder is still listed but missing on disk when the update tests it; its connection must
    // survive, and the folder is renamed back afterwards.
    ASSERT_TRUE(QDir().rename(c.chopped(1), cAway));
    update();
    EXPECT_EQ(registry(), expectedRegistry({c}));
    ASSERT_TRUE(QDir().rename(cAway, c.chopped(1)));

    SCOPED_TRACE("names that differ only in case");
    const QString lower = plug(QStringLiteral("stick"));
    const QString upper = plug(QStringLiteral("STICK"));
    update();
    EXPECT_EQ(registry(), expectedRegistry({c, lower, upper}));
    EXPECT_EQ(sortedVolumeRoots(), sorted({c, lower, upper}));
    // Roots that differ only in case are separate volumes, each loaded once.
    EXPECT_EQ(loadedRoots().size(), loadsBefore + 2);

    SCOPED_TRACE("the main root lies under a listed volume");
    const QString mainRoot = userRoot();
    const QString above = QFileInfo(mainRoot.chopped(1)).absolutePath();
    // This folder holds the user root; it registers as a volume root while the main root keeps
    // type 0.
    const QString aboveRoot = plugFolder(above, true);
    update();
    EXPECT_EQ(registry(), expectedRegistry({c, lower, upper, aboveRoot}));
    unplug(aboveRoot);
    unplug(c);
    update();
    EXPECT_EQ(registry(), expectedRegistry({lower, upper}));
    DebugLines::lines().clear();
    // Neither root is a registered volume, so each removal only logs "No connection with name" and
    // leaves the registry and the open main database as they were.
    library()->removeDatabase(mainRoot);
    library()->removeDatabase(base + QStringLiteral("/never/"));
    EXPECT_EQ(linesHolding(QStringLiteral("No connection with name")), 2);
    EXPECT_EQ(registry(), expectedRegistry({lower, upper}));
    ASSERT_TRUE(library()->MainDatabasePtr()->isOpen());
    EXPECT_TRUE(run(library()->MainDatabasePtr(), QStringLiteral("SELECT count(*) FROM tracks")));
    // The library file made in the folder above the user root lies outside base, so TearDown would
    // not remove it.
    removeDatabaseFiles(aboveRoot + QStringLiteral("ORVANE.db"));
}

// A track of an unplugged volume belongs to the volume's own library: saving
// it while the volume is away writes nothing anywhere, and its return loads
// the volume's rows again as new records.
TEST_F(VolumeChanges, TracksOfAnUnpluggedVolumeAreNotSavedIntoTheMainLibrary)
{
    const QString stick = plugStickWithLibrary();
    const TrackPtr loaded = library()->m_allTracksValue(stick + kStickTrack);
    ASSERT_TRUE(loaded);
    // After this the stick has no connection, while the loaded record stays in memory.
    unplug(stick);
    update();
    ASSERT_FALSE(library()->databases().contains(stick));

    const struct {
        const char* name;
        std::function<TrackPtr()> change;
    } cases[] = {
        {"a cue set on a stored track",
         [&] {
             loaded->setCue(cueAt(2, 30.0));
             return loaded;
         }},
        {"a track never stored",
         [&] {
             auto track = TrackPtr::create(false);
             track->setColumns({{dj::dbase::COLUMN_absolute_path, stick + QStringLiteral("Music/new.mp3")},
                                {dj::dbase::COLUMN_drive, stick},
                                {dj::dbase::COLUMN_file_path, stick + QStringLiteral("Music")},
                                {dj::dbase::COLUMN_file_name, QStringLiteral("new.mp3")}});
             track->Set_Path_is_relative(true);
             track->setCue(cueAt(1, 1.0));
             return track;
         }},
        {"a rename",
         [&] {
             loaded->setNewPath(stick + QStringLiteral("Music/b.mp3"));
             return loaded;
         }},
        {"a removal",
         [&] {
             auto gone = TrackPtr::create(true);
             gone->setColumns({{dj::dbase::COLUMN_absolute_path, stick + kStickTrack}, {dj::dbase::COLUMN_drive, stick}});
             gone->Set_Path_is_relative(true);
             // A record for the stored path marked for deletion, to check that even a removal
             // stays off both files.
             gone->setDeletePending(true);
             return gone;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DebugLines lines;
        const TrackPtr track = c.change();
        library()->SaveTrackToDB(track);
        // Nothing may fall back to the main library while the stick is away.
        EXPECT_EQ(mainRows(), QStringList());
        EXPECT_TRUE(anyLineHolds(QStringLiteral("Not saved while its volume is away"),
                                 track->column(dj::dbase::COLUMN_absolute_path)));
    }
    const QString stickFile = dj::dbase::databaseFileName(stick);
    // The stick's own file still holds only what makeStickLibrary wrote: no cue 2, no new track,
    // no rename and no removal.
    EXPECT_EQ(fileRows(stickFile, QStringLiteral("SELECT absolutepath, title FROM tracks")),
              QStringList{QStringLiteral("#Music/a.mp3|On the stick")});
    EXPECT_EQ(fileRows(stickFile, QStringLiteral("SELECT trackId, cuenumber FROM trackCues")),
              QStringList{QStringLiteral("#Music/a.mp3|1")});
    EXPECT_EQ(loaded->newPath(), stick + QStringLiteral("Music/b.mp3"));  // still waiting in memory

    // The folder still exists, so it is listed again directly; chopped(1) drops the trailing slash
    // of the root.
    plugFolder(stick.chopped(1), true);
    update();
    const TrackPtr back = library()->m_allTracksValue(stick + kStickTrack);
    ASSERT_TRUE(back);
    // The return loads a new record from the file, so cue 2, which lived only on the old record,
    // is gone.
    EXPECT_NE(back, loaded);
    EXPECT_EQ(back->cues().keys(), QList<int>{1});
    EXPECT_EQ(sortedVolumeRoots(), QStringList{stick});

    // Once back, a save reaches the stick again.
    back->setCue(cueAt(3, 40.0));
    library()->SaveTrackToDB(back);
    EXPECT_EQ(fileRows(stickFile, QStringLiteral("SELECT cuenumber FROM trackCues ORDER BY cuenumber")),
              (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(mainRows(), QStringList());
}

// A save worker held inside a save of a stick's track while the stick is
// removed on the library's thread.
struct HeldSave {
    // Shared between the save hook on the saver thread and the test thread, guarded by this mutex
    // and signalled through changed.
    std::mutex mutex;
    std::condition_variable changed;
    bool reached = false;
    bool released = false;
    // Makes only the first "begin" step wait; later steps and saves pass straight through.
    bool holdNext = true;
};

HeldSave& heldSave()
{
    static HeldSave held;
    return held;
}

bool holdFirstBegin(const char* step)
{
    HeldSave& held = heldSave();
    std::unique_lock lock(held.mutex);
    // Every step other than the first "begin" goes on at once; the hook always answers true, so no
    // step is refused.
    if (QByteArray(step) != "begin" || !held.holdNext)
        return true;
    held.holdNext = false;
    held.reached = true;
    held.changed.notify_all();
    // The saver stops here until the test sets released, which gives the test time to unplug and
    // update while the save is still under way.
    held.changed.wait(lock, [&held] { return held.released; });
    return true;
}

TEST_F(VolumeChanges, ASaveUnderWayWhenItsVolumeIsRemovedEndsOnItsOwnConnection)
{
    const QString stick = plugStickWithLibrary();
    const TrackPtr track = library()->m_allTracksValue(stick + kStickTrack);
    ASSERT_TRUE(track);
    track->setCue(cueAt(2, 30.0));
    HeldSave& held = heldSave();
    {
        // The static state survives from earlier tests, so it is reset under the lock before the
        // hook can read it.
        const std::lock_guard lock(held.mutex);
        held.reached = false;
        held.released = false;
        held.holdNext = true;
    }
    HPlaylistDatabase::setSaveStepHook(holdFirstBegin);

    std::atomic<bool> stillConnected{true};
    QThread* saver = QThread::create([&] {
        // This save is held at its first step while the stick is removed; it must still finish on
        // the connection it began with.
        library()->SaveTrackToDB(track);
        track->setCue(cueAt(3, 40.0));
        // Started after the removal, this save writes nothing, so cue 3 never reaches the file.
        library()->SaveTrackToDB(track);  // the stick is gone by now
        stillConnected = dj::dbase::ThreadConnections::current().holds(stick);
    });
    saver->start();
    {
        std::unique_lock lock(held.mutex);
        // The 30-second limit turns a save that never reaches its first step into a failure
        // instead of a hang.
        ASSERT_TRUE(held.changed.wait_for(lock, std::chrono::seconds(30), [&held] { return held.reached; }));
    }
    unplug(stick);
    update();
    EXPECT_FALSE(library()->databases().contains(stick));
    {
        const std::lock_guard lock(held.mutex);
        held.released = true;
    }
    held.changed.notify_all();
    ASSERT_TRUE(saver->wait(30000));
    delete saver;

    EXPECT_EQ(mainRows(), QStringList());
    EXPECT_FALSE(stillConnected.load());
    // Cue 2, from the held save, was written to the stick; cue 3, saved after the removal, was
    // not.
    EXPECT_EQ(fileRows(dj::dbase::databaseFileName(stick),
                       QStringLiteral("SELECT cuenumber FROM trackCues ORDER BY cuenumber")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

}  // namespace volume_changes_test
