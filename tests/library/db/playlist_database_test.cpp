// The library object's registry of connections, how a root is opened (file,
// read-only volume, in-memory fallback), the database path and the pictures.
#include "library/db/library_db_test_support.h"

#include "library/playlists/playlist_test_support.h"

#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlError>

#include <thread>

namespace {

using namespace library_db_test;
using dj::dbase::ConnectionTarget;
using dj::dbase::skinImage;

TEST_F(LibraryDatabase, RegistersTheMainRootClosedAndOpensOnlyWhenAsked)
{
    // library() creates the object; getInstance and existingInstance must then both return that
    // same pointer.
    HPlaylistDatabase* db = library();
    EXPECT_EQ(HPlaylistDatabase::getInstance(), db);
    EXPECT_EQ(HPlaylistDatabase::existingInstance(), db);
    EXPECT_EQ(db->mainDatabaseRoot(), userRoot());
    ASSERT_EQ(db->databases().keys(), QStringList{userRoot()});
    QSqlDatabase* main = db->databases().value(userRoot());
    // The main root is registered with drive type 0, unlike the volumes below, which are added
    // with 1.
    EXPECT_EQ(db->databaseDriveType(main), 0u);
    // The main handle's connection name is the file path itself. The Cleanup tests rely on this
    // when they check QSqlDatabase::contains(mainFile()).
    EXPECT_EQ(main->connectionName(), mainFile());
    EXPECT_FALSE(main->isOpen());

    // With false, connectDB only returns the registered handle and neither opens it nor creates
    // the file.
    EXPECT_EQ(db->connectDB(userRoot(), false), main);
    EXPECT_FALSE(main->isOpen());
    EXPECT_FALSE(QFile::exists(mainFile()));

    // Asking for an unregistered root gives nullptr even with open set to true. The upper-cased
    // root is not matched, so the lookup is case-sensitive, and neither call adds an entry.
    EXPECT_EQ(db->connectDB(QStringLiteral("/nowhere/"), true), nullptr);
    EXPECT_EQ(db->connectDB(userRoot().toUpper(), true), nullptr);
    EXPECT_EQ(db->databases().size(), 1);

    // MainDatabasePtr is the call that opens the main root, as a File target at mainFile().
    EXPECT_EQ(db->MainDatabasePtr(), main);
    EXPECT_TRUE(main->isOpen());
    EXPECT_EQ(main->databaseName(), mainFile());
    EXPECT_EQ(db->openedAs(userRoot()).kind, ConnectionTarget::File);
}

TEST_F(LibraryDatabase, AFileOpensInWriteAheadModeAndTheSettingsRunOncePerOpening)
{
    QSqlDatabase* main = library()->MainDatabasePtr();
    // Opening applies three settings: journal mode WAL, synchronous 1 (NORMAL) and a busy timeout
    // of 5000 ms.
    EXPECT_EQ(value(main, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(value(main, QStringLiteral("PRAGMA synchronous")).toInt(), 1);  // NORMAL
    EXPECT_EQ(value(main, QStringLiteral("PRAGMA busy_timeout")).toInt(), 5000);

    // The test changes synchronous to FULL (2) and connects again on the same thread. The value
    // stays 2, so the settings are not reapplied while the connection is open.
    ASSERT_TRUE(run(main, QStringLiteral("PRAGMA synchronous = FULL")));
    EXPECT_EQ(library()->connectDB(userRoot(), true), main);
    EXPECT_EQ(value(main, QStringLiteral("PRAGMA synchronous")).toInt(), 2);  // not run again

    // Closing keeps the registration and the same handle. The next connectDB reopens it and runs
    // the settings again, which brings synchronous back to 1.
    library()->CloseDatabase(userRoot());
    EXPECT_FALSE(main->isOpen());
    EXPECT_EQ(library()->databases().size(), 1);
    EXPECT_EQ(library()->connectDB(userRoot(), true), main);
    EXPECT_EQ(value(main, QStringLiteral("PRAGMA synchronous")).toInt(), 1);
}

TEST_F(LibraryDatabase, RegisteringARootAgainReplacesItsHandle)
{
    QTemporaryDir volume;
    const QString root = volume.path() + QLatin1Char('/');
    // Roots end in '/', and drive type 1 marks this one as a volume next to the main root.
    QSqlDatabase* first = library()->addDatabase(root, 1);
    EXPECT_EQ(library()->databaseDriveType(first), 1u);
    ASSERT_TRUE(library()->connectDB(root, true)->isOpen());
    // Adding the same root again puts a new, closed handle in the map. The count stays 2: the main
    // root plus this volume.
    QSqlDatabase* second = library()->addDatabase(root, 1);
    EXPECT_EQ(library()->databases().value(root), second);
    EXPECT_EQ(library()->databases().size(), 2);
    EXPECT_FALSE(second->isOpen());
    EXPECT_TRUE(library()->connectDB(root, true)->isOpen());
}

// Debug lines written while it lives.
class DebugLines {
public:
    // The previous handler is kept so the destructor can restore it, which limits the capture to
    // this object's lifetime.
    DebugLines() { m_previous = qInstallMessageHandler(&DebugLines::record); }
    ~DebugLines() { qInstallMessageHandler(m_previous); }
    static QStringList& lines()
    {
        // The list is a function-local static so the static handler can reach it. It outlives
        // every capture, so each test must clear it first.
        static QStringList written;
        return written;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        // Only QtDebugMsg lines are kept. Other types are dropped and are not passed on to the
        // previous handler.
        if (type == QtDebugMsg)
            lines().append(text);
    }
    QtMessageHandler m_previous = nullptr;
};

TEST_F(LibraryDatabase, RegisteringARootWritesItsPathAndTheHandlesErrorEvenWhenThereIsNone)
{
    // The object is built before the capture starts, so messages from its construction stay out of
    // the two counted lines.
    library();
    QTemporaryDir volume;
    const QString root = volume.path() + QLatin1Char('/');
    DebugLines::lines().clear();
    {
        const DebugLines capture;
        library()->addDatabase(root, 1);
    }
    // Exactly two lines are expected. The first quotes the path the way QDebug prints a QString,
    // after two spaces.
    ASSERT_EQ(DebugLines::lines().size(), 2) << DebugLines::lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(DebugLines::lines().at(0), QStringLiteral("Add Database path:  \"%1\"").arg(root));
    // An error line is written even though registering this root raised no error.
    EXPECT_TRUE(DebugLines::lines().at(1).startsWith(QStringLiteral("Database error: QSqlError(")))
        << DebugLines::lines().at(1).toStdString();
}

TEST_F(LibraryDatabase, AQueryGivesTheFirstColumnOfEveryRowAndNothingForAFailedStatement)
{
    QSqlDatabase* main = library()->MainDatabasePtr();
    ASSERT_TRUE(run(main, QStringLiteral("CREATE TABLE t (a TEXT, b INTEGER)")));
    ASSERT_TRUE(run(main, QStringLiteral("INSERT INTO t VALUES ('x', 1), (NULL, 2), ('Één', 3)")));
    // query returns only the first column of each row. A NULL becomes a null QString, and
    // non-ASCII text comes through unchanged.
    EXPECT_EQ(library()->query(QStringLiteral("SELECT a, b FROM t ORDER BY b"), main),
              (QStringList{QStringLiteral("x"), QString(), QStringLiteral("Één")}));
    EXPECT_EQ(library()->query(QStringLiteral("SELECT b FROM t WHERE b > 5"), main), QStringList());
    // A failing statement gives an empty list, the same result as a query that matches no rows.
    EXPECT_EQ(library()->query(QStringLiteral("SELECT a FROM missing"), main), QStringList());
    // A DELETE also gives an empty list, yet it still runs: the count drops from 3 to 2.
    EXPECT_EQ(library()->query(QStringLiteral("DELETE FROM t WHERE b = 2"), main), QStringList());
    EXPECT_EQ(value(main, QStringLiteral("SELECT count(*) FROM t")).toInt(), 2);
}

// Where ORVANE.db should be there is a folder: not even root can open it.
TEST_F(LibraryDatabase, AMainDatabaseThatCannotBeOpenedFallsBackToOneSharedMemoryDatabase)
{
    // A directory at the main file's path makes it impossible to open that path as a database.
    ASSERT_TRUE(QDir().mkpath(mainFile()));
    QList<dj::control_value> reports;
    // Every action sent must be a database error on channel 0; the values are collected for the
    // checks at the end.
    QObject::connect(library(), &HPlaylistDatabase::send_ui_action,
                     [&reports](dj::UIActionEnum action, int channel, dj::control_value value) {
                         EXPECT_EQ(action, dj::ACTION_database_error);
                         EXPECT_EQ(channel, 0);
                         reports.append(value);
                     });
    QSqlDatabase* main = library()->MainDatabasePtr();
    ASSERT_TRUE(main->isOpen());
    EXPECT_EQ(library()->openedAs(userRoot()).kind, ConnectionTarget::Memory);
    EXPECT_EQ(library()->GetDatabasePath(), QStringLiteral(":memory:"));
    ASSERT_TRUE(run(main, QStringLiteral("CREATE TABLE t (x INTEGER)")));
    ASSERT_TRUE(run(main, QStringLiteral("INSERT INTO t VALUES (1)")));

    int seenByWorker = -1;
    bool workerWrote = false;
    // The worker's own connection sees the row written on the main thread, and its insert is
    // visible back there. This shows the in-memory fallback is one database shared by all
    // connections.
    std::thread worker([&] {
        QSqlDatabase* own = library()->connectDB(userRoot(), true);
        seenByWorker = value(own, QStringLiteral("SELECT count(*) FROM t")).toInt();
        workerWrote = run(own, QStringLiteral("INSERT INTO t VALUES (2)"));
    });
    worker.join();
    EXPECT_EQ(seenByWorker, 1);
    EXPECT_TRUE(workerWrote);
    EXPECT_EQ(value(main, QStringLiteral("SELECT count(*) FROM t")).toInt(), 2);

    // A second MainDatabasePtr call adds no second report.
    library()->MainDatabasePtr();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.front().text.contains(QDir::toNativeSeparators(mainFile())))
        << reports.front().text.toStdString();
}

// A volume's WAL database on media that refuses the -shm file (a folder
// stands in its place), and also the -wal file.
TEST_F(LibraryDatabase, AVolumeWhoseIndexFileCannotBeCreatedOpensReadOnly)
{
    // Each case turns the listed suffixes of ORVANE.db into folders. The ReadOnlyFile kind is only
    // checked in the case where both -shm and -wal are blocked.
    const struct {
        const char* name;
        QStringList folders;
        bool needsReadOnlyOpening;
    } cases[] = {
        {"shm", {QStringLiteral("-shm")}, false},
        {"shm and wal", {QStringLiteral("-shm"), QStringLiteral("-wal")}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir volume;
        const QString root = volume.path() + QLatin1Char('/');
        {
            // The test uses a connection of its own, closed and removed before the folders are
            // made and the library opens the file.
            QSqlDatabase setup = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
            setup.setDatabaseName(root + QStringLiteral("ORVANE.db"));
            ASSERT_TRUE(setup.open());
            ASSERT_TRUE(run(&setup, QStringLiteral("PRAGMA journal_mode = WAL")));
            // A library's tracks table: another program's file would be set aside.
            ASSERT_TRUE(run(&setup, QStringLiteral("CREATE TABLE tracks (absolutepath TEXT)")));
            ASSERT_TRUE(run(&setup, QStringLiteral("CREATE TABLE t (x INTEGER)")));
            ASSERT_TRUE(run(&setup, QStringLiteral("INSERT INTO t VALUES (1), (2)")));
            setup.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("setup"));
        for (const QString& suffix : c.folders)
            ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("ORVANE.db") + suffix));

        library()->addDatabase(root, 1);
        QSqlDatabase* db = library()->connectDB(root, true);
        ASSERT_TRUE(db->isOpen());
        if (c.needsReadOnlyOpening) {
            EXPECT_EQ(library()->openedAs(root).kind, ConnectionTarget::ReadOnlyFile);
        }
        // The rows can be read in both cases.
        EXPECT_EQ(value(db, QStringLiteral("SELECT count(*) FROM t")).toInt(), 2);

        const playlist_test::MessageCapture capture;
        // A write fails, the first captured message names the failed query, and the count stays at
        // 2.
        EXPECT_FALSE(run(db, QStringLiteral("INSERT INTO t VALUES (3)")));
        ASSERT_FALSE(capture.lines().isEmpty());
        EXPECT_EQ(capture.lines().front(),
                  QStringLiteral("~QSqlQueryDebugOnError Query failed: \"INSERT INTO t VALUES (3)\""));
        EXPECT_EQ(value(db, QStringLiteral("SELECT count(*) FROM t")).toInt(), 2);
    }
}

TEST_F(LibraryDatabase, APlainCopyOfTheDatabasePathHoldsEveryCommittedRow)
{
    QSqlDatabase* main = library()->MainDatabasePtr();
    ASSERT_TRUE(run(main, QStringLiteral("CREATE TABLE t (x INTEGER)")));
    // The worker commits 50 rows on its own connection and is joined before the main thread adds
    // its 50.
    std::thread worker([] {
        QSqlDatabase* own = HPlaylistDatabase::getInstance()->connectDB(userRoot(), true);
        for (int i = 0; i < 50; ++i)
            ASSERT_TRUE(run(own, QStringLiteral("INSERT INTO t VALUES (%1)").arg(i)));
    });
    worker.join();
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(run(main, QStringLiteral("INSERT INTO t VALUES (%1)").arg(i)));

    const QString path = library()->GetDatabasePath();
    ASSERT_EQ(path, mainFile());
    QTemporaryDir copies;
    const QString copy = copies.path() + QStringLiteral("/copy.db");
    // QFile::copy takes only the main file, not its -wal, so a count of 100 means every committed
    // row is already in that file.
    ASSERT_TRUE(QFile::copy(path, copy));
    {
        QSqlDatabase alone = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
        alone.setDatabaseName(copy);
        ASSERT_TRUE(alone.open());
        EXPECT_EQ(value(&alone, QStringLiteral("SELECT count(*) FROM t")).toInt(), 100);
        alone.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("copy"));
}

TEST_F(LibraryDatabase, TheTablePicturesAreLoadedAndOtherIndexesGiveNothing)
{
    const QImage star = library()->GetSkinImg(dj::dbase::SKIN_rating_star);
    EXPECT_EQ(star.size(), QSize(8, 8));
    QImage previous;
    // The advisor range is inclusive. Each picture is 20 by 20 and differs from the one before it;
    // the first is compared with a null image.
    for (int i = dj::dbase::SKIN_advisor0; i <= dj::dbase::SKIN_advisor100; ++i) {
        const QImage advisor = library()->GetSkinImg(static_cast<skinImage>(i));
        EXPECT_EQ(advisor.size(), QSize(20, 20)) << i;
        EXPECT_NE(advisor, previous) << i;  // every level looks different
        previous = advisor;
    }
    // Index 7 and index -1 both give a null image.
    EXPECT_TRUE(library()->GetSkinImg(static_cast<skinImage>(7)).isNull());
    EXPECT_TRUE(library()->GetSkinImg(static_cast<skinImage>(-1)).isNull());
}

} // namespace
