// Hostile library files on a removable stick, with a real main database and
// real SQLite files on the stick: rows naming paths outside the stick or
// tracks of the main library, another program's file under the library's
// name, a stick that cannot be written, and files whose triggers or locks
// would hold a save for ever.
#include "library/db/library_db_test_support.h"
#include "library/db/save_deadline.h"
#include "library/db/stick_volume.h"

#include "support/debug_lines.h"

#include <QtCore/QTemporaryDir>

#include <functional>

namespace volume_library_files_test {

using namespace library_db_test;
using dj::dbase::ConnectionTarget;
using dj::dbase::TrackPtr;
using orvane::test::DebugLines;

dj::AudioCue cueAt(int number, double seconds)
{
    dj::AudioCue cue;
    cue.number = number;
    cue.seconds = seconds;
    cue.name = QStringLiteral("cue %1").arg(number);
    return cue;
}

int linesHolding(const QString& a, const QString& b)
{
    int count = 0;
    for (const QString& line : std::as_const(DebugLines::lines()))
        count += line.contains(a) && line.contains(b) ? 1 : 0;
    return count;
}

// Rows of a database file read with a connection of the test's own.
QStringList fileRows(const QString& file, const QString& statement)
{
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("stick-file-rows"));
        db.setDatabaseName(file);
        if (db.open())
            rows = rowTexts(&db, statement);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("stick-file-rows"));
    return rows;
}

// Runs statements on a database file with a connection of the test's own.
void runOnFile(const QString& file, const QStringList& statements)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("stick-file-setup"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        for (const QString& statement : statements)
            ASSERT_TRUE(run(&db, statement)) << statement.toStdString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("stick-file-setup"));
}

const QString kStickTrack = QStringLiteral("Music/a.mp3");

class VolumeLibraryFiles : public LibraryDatabase {
protected:
    void SetUp() override
    {
        LibraryDatabase::SetUp();
        ASSERT_TRUE(base.isValid());
        stick = std::make_unique<StickVolume>(base.path() + QStringLiteral("/stick"));
        root = stickMount() + QLatin1Char('/');
    }
    void TearDown() override
    {
        stick.reset();
        dj::dbase::SaveDeadline::setLimitMs(5000);
        LibraryDatabase::TearDown();
    }

    // The stick's library with its schema, the track kStickTrack titled "On
    // the stick" with cue 1, and `more` statements; the library is then ended.
    void makeStickLibrary(const QStringList& more = {})
    {
        library()->addDatabase(root, 1);
        QSqlDatabase* db = library()->connectDB(root, true);
        library()->CheckDatabase(root);
        ASSERT_TRUE(run(db, QStringLiteral("INSERT INTO tracks (absolutepath, filepath, drive, filename, title) "
                                           "VALUES ('#Music/a.mp3', '#Music', '#', 'a.mp3', 'On the stick')")));
        ASSERT_TRUE(run(db, QStringLiteral("INSERT INTO trackCues (trackId, cuename, cuenumber, cuepos) "
                                           "VALUES ('#Music/a.mp3', 'drop', 1, 12.5)")));
        for (const QString& statement : more)
            ASSERT_TRUE(run(db, statement)) << statement.toStdString();
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        dj::dbase::clearVolumeRoots();
    }

    // Loads the main library and the stick, collecting the messages for the
    // user.
    QStringList load()
    {
        QStringList reports;
        const QMetaObject::Connection connection =
            QObject::connect(library(), &HPlaylistDatabase::send_ui_action,
                             [&reports](dj::UIActionEnum action, int, dj::control_value v) {
                                 if (action == dj::ACTION_database_error)
                                     reports.append(v.text);
                             });
        library()->LoadDatabase(mainFile());
        library()->LoadTracksFromDb(nullptr, nullptr);
        QObject::disconnect(connection);
        return reports;
    }

    QString stickFile() const { return dj::dbase::databaseFileName(root); }
    QStringList stickRows() const
    {
        return fileRows(stickFile(), QStringLiteral("SELECT absolutepath, title FROM tracks ORDER BY absolutepath"));
    }

    QTemporaryDir base;
    std::unique_ptr<StickVolume> stick;
    QString root;
};

// A stick's rows that name files of the main library (by an absolute path,
// by a "#" path climbing out of the stick, or by a path on the stick that the
// main library holds) leave the main library's tracks as they are, in memory
// and in the main database.
TEST_F(VolumeLibraryFiles, ASticksRowsNeverReplaceTracksOfTheMainLibrary)
{
    const QString music = base.path() + QStringLiteral("/home-music");
    const QString mine = music + QStringLiteral("/mine.mp3");
    const QString climbed = music + QStringLiteral("/climbed.mp3");
    const QString mainOnStick = root + QStringLiteral("Old/kept.mp3");
    const QString climbing = QStringLiteral("#../home-music/climbed.mp3");
    makeStickLibrary({
        QStringLiteral("INSERT INTO tracks (absolutepath, filepath, drive, filename, title) VALUES ('%1', '%2', "
                       "'/', 'mine.mp3', 'EVIL')")
            .arg(mine, music),
        QStringLiteral("INSERT INTO trackCues (trackId, cuename, cuenumber, cuepos) VALUES ('%1', 'evil', 7, 1.0)")
            .arg(mine),
        QStringLiteral("INSERT INTO tracks (absolutepath, filepath, drive, filename, title) VALUES ('%1', "
                       "'#../home-music', '#', 'climbed.mp3', 'EVIL')")
            .arg(climbing),
        QStringLiteral("INSERT INTO tracks (absolutepath, filepath, drive, filename, title) VALUES ('#Old/kept.mp3', "
                       "'#Old', '#', 'kept.mp3', 'EVIL')"),
    });
    library()->CheckDatabase(mainFile());
    for (const auto& [path, title] : {std::pair{mine, QStringLiteral("Mine")},
                                      std::pair{climbed, QStringLiteral("Climbed")},
                                      std::pair{mainOnStick, QStringLiteral("Kept")}}) {
        ASSERT_TRUE(run(library()->MainDatabasePtr(),
                        QStringLiteral("INSERT INTO tracks (absolutepath, filepath, drive, filename, title) VALUES "
                                       "('%1', '%2', '/', '%3', '%4')")
                            .arg(path, QFileInfo(path).absolutePath(), QFileInfo(path).fileName(), title)));
    }
    HPlaylistDatabase::Cleanup(nullptr, nullptr);

    const DebugLines lines;
    load();
    const struct {
        QString path;
        QString title;
        QString named;  // what the one debug line names
    } kept[] = {
        {mine, QStringLiteral("Mine"), mine},
        {climbed, QStringLiteral("Climbed"), root + climbing.mid(1)},
        {mainOnStick, QStringLiteral("Kept"), mainOnStick},
    };
    for (const auto& k : kept) {
        SCOPED_TRACE(k.path.toStdString());
        const TrackPtr track = library()->m_allTracksValue(k.path);
        ASSERT_TRUE(track);
        EXPECT_EQ(track->column(dj::dbase::COLUMN_title), k.title);
        EXPECT_FALSE(track->Path_is_relative());
        EXPECT_TRUE(track->cues().isEmpty());
        EXPECT_EQ(linesHolding(QStringLiteral("ignored"), k.named), 1);
    }
    EXPECT_FALSE(library()->m_allTracksContains(root + climbing.mid(1)));
    const TrackPtr onStick = library()->m_allTracksValue(root + kStickTrack);
    ASSERT_TRUE(onStick);
    EXPECT_EQ(onStick->column(dj::dbase::COLUMN_title), QStringLiteral("On the stick"));
    EXPECT_EQ(onStick->cues().keys(), QList<int>{1});

    // The next save of the main library's track writes its own values.
    const TrackPtr track = library()->m_allTracksValue(mine);
    track->setCue(cueAt(2, 20.0));
    library()->SaveTrackToDB(track);
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
    EXPECT_EQ(fileRows(mainFile(), QStringLiteral("SELECT absolutepath, title FROM tracks ORDER BY absolutepath")),
              (QStringList{climbed + QStringLiteral("|Climbed"), mine + QStringLiteral("|Mine"),
                           mainOnStick + QStringLiteral("|Kept")}));
    EXPECT_EQ(fileRows(mainFile(), QStringLiteral("SELECT trackId, cuenumber FROM trackCues")),
              QStringList{mine + QStringLiteral("|2")});
    EXPECT_EQ(fileRows(stickFile(), QStringLiteral("SELECT count(*) FROM tracks")), QStringList{QStringLiteral("4")});
}

// Another program's database under the library's name on the stick is set
// aside as it is, as the main file is, and a new library takes its place.
TEST_F(VolumeLibraryFiles, AnotherProgramsFileOnTheStickIsSetAsideUntouched)
{
    runOnFile(stickFile(), {QStringLiteral("CREATE TABLE contacts (name TEXT, phone TEXT)"),
                            QStringLiteral("INSERT INTO contacts VALUES ('Ann', '123')")});
    const QByteArray before = readFileBytes(stickFile());

    const QStringList reports = load();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.front().contains(QStringLiteral("not a library"))) << reports.front().toStdString();
    EXPECT_TRUE(reports.front().contains(stickFile())) << reports.front().toStdString();
    QStringList kept = QDir(root).entryList({QStringLiteral("ORVANE.db.bad-*")}, QDir::Files);
    kept.removeIf([](const QString& n) { return n.endsWith(QLatin1String("-wal")) || n.endsWith(QLatin1String("-shm")); });
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readFileBytes(root + kept.front()), before);
    EXPECT_EQ(library()->openedAs(root).kind, ConnectionTarget::File);
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
    EXPECT_EQ(fileRows(stickFile(), QStringLiteral("SELECT name FROM sqlite_master WHERE name IN ('contacts', "
                                                   "'tracks') ORDER BY name")),
              QStringList{QStringLiteral("tracks")});
}

// A stick that refuses the library's index files opens read-only: the user
// is told that changes are lost, and a save of its track says it was not
// saved and writes nothing.
TEST_F(VolumeLibraryFiles, AStickThatCannotBeWrittenSaysSoAndItsSavesReportNotSaved)
{
    makeStickLibrary();
    for (const char* suffix : {"-shm", "-wal"})
        ASSERT_TRUE(QDir().mkpath(stickFile() + QString::fromLatin1(suffix)));
    const QByteArray before = readFileBytes(stickFile());

    const QStringList reports = load();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.front().contains(QStringLiteral("cannot be stored: changes will be lost")))
        << reports.front().toStdString();
    EXPECT_TRUE(reports.front().contains(stickFile())) << reports.front().toStdString();
    EXPECT_EQ(library()->openedAs(root).kind, ConnectionTarget::ReadOnlyFile);
    const TrackPtr track = library()->m_allTracksValue(root + kStickTrack);
    ASSERT_TRUE(track);

    const DebugLines lines;
    track->setCue(cueAt(2, 30.0));
    library()->SaveTrackToDB(track);
    EXPECT_EQ(linesHolding(QStringLiteral("not saved"), root + kStickTrack), 1);
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
    EXPECT_EQ(readFileBytes(stickFile()), before);
}

// A save that a trigger of the stick's file would hold for ever, or that
// another program's lock on the file would keep waiting, gives up within the
// time limit, is reported as not saved and leaves the stick's rows as they
// were; the main library saves on.
TEST_F(VolumeLibraryFiles, SavesThatWouldNeverEndGiveUpAndReportNotSaved)
{
    dj::dbase::SaveDeadline::setLimitMs(1000);
    const struct {
        const char* name;
        QStringList statements;
        std::function<void(const std::function<void()>&)> around;
    } cases[] = {
        {"a trigger that never ends",
         {QStringLiteral("CREATE TABLE big (x INTEGER)"),
          QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000) "
                         "INSERT INTO big SELECT x FROM c"),
          QStringLiteral("CREATE TRIGGER forever AFTER UPDATE ON tracks BEGIN SELECT count(*) FROM big a, big b, "
                         "big c, big d; END")},
         [](const std::function<void()>& save) { save(); }},
        {"another program holds the lock", {},
         [this](const std::function<void()>& save) { whileAnotherWriterHolds(stickFile(), save); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        removeDatabaseFiles(stickFile());
        removeDatabaseFiles(mainFile());
        makeStickLibrary(c.statements);
        load();
        const TrackPtr track = library()->m_allTracksValue(root + kStickTrack);
        ASSERT_TRUE(track);
        track->setColumns({{dj::dbase::COLUMN_title, QStringLiteral("Changed")}});
        track->setCue(cueAt(2, 30.0));
        {
            const DebugLines lines;
            c.around([&] { library()->SaveTrackToDB(track); });
            EXPECT_EQ(linesHolding(QStringLiteral("not saved"), root + kStickTrack), 1);
        }

        const QString elsewhere = base.path() + QStringLiteral("/b.mp3");
        auto other = TrackPtr::create(false);
        other->setColumns({{dj::dbase::COLUMN_absolute_path, elsewhere}, {dj::dbase::COLUMN_title, QStringLiteral("B")}});
        library()->SaveTrackToDB(other);
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        EXPECT_EQ(stickRows(), QStringList{QStringLiteral("#Music/a.mp3|On the stick")});
        EXPECT_EQ(fileRows(stickFile(), QStringLiteral("SELECT trackId, cuenumber FROM trackCues")),
                  QStringList{QStringLiteral("#Music/a.mp3|1")});
        EXPECT_EQ(fileRows(mainFile(), QStringLiteral("SELECT absolutepath, title FROM tracks")),
                  QStringList{elsewhere + QStringLiteral("|B")});
    }
}

}  // namespace volume_library_files_test
