// A main database file that is damaged or no database is kept aside, a fresh
// one takes its place with the rows that can still be read, and the user is
// told once. A file that is only locked is never touched.
#include "library/db/library_db_test_support.h"

#include <QtCore/QDir>
#include <QtCore/QRandomGenerator>

namespace {

using namespace library_db_test;

// With a 200-character title on each row the file spans many pages. Cutting it or zeroing one page
// then loses some rows and keeps others, which the rowsSurvive cases check as 0 < recovered <
// kTracks.
constexpr int kTracks = 3000;

// Gives an empty array when the file cannot be opened, so a kept file that cannot be read shows up
// as a mismatch against the damaged bytes.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Truncate so that shorter damaged bytes, such as the text file case, replace the whole file
    // rather than overwriting only its start.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A current main database with many tracks, checkpointed into its one file.
void makeLibrary()
{
    HPlaylistDatabase* db = HPlaylistDatabase::getInstance();
    db->CheckDatabase(mainFile());
    QSqlDatabase* main = db->MainDatabasePtr();
    // All 3000 inserts go into one transaction and commit together.
    ASSERT_TRUE(run(main, QStringLiteral("BEGIN")));
    for (int i = 1; i <= kTracks; ++i) {
        ASSERT_TRUE(run(main, QStringLiteral("INSERT INTO tracks (id, title, absolutepath) VALUES (%1, 'Title %1 %2', '/music/%1.mp3')")
                                  .arg(i)
                                  .arg(QString(200, QChar(u'é')))));
    }
    ASSERT_TRUE(run(main, QStringLiteral("COMMIT")));
    // Closing the library here and then checking that no -wal file is left shows that every row
    // reached the main file. The damage applied next therefore reaches the rows, and none sit
    // untouched in a log beside the file.
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
    ASSERT_FALSE(QFile::exists(mainFile() + QStringLiteral("-wal")));
}

// Every file kept aside, with the -wal and -shm files kept beside them.
QStringList keptFilesWithLogs()
{
    // The pattern also matches the -wal and -shm files, because their names begin with the kept
    // file's name.
    return QDir(dj::get_user_directory()).entryList({QStringLiteral("ORVANE.db.bad-*")}, QDir::Files);
}

QStringList keptFiles()
{
    QStringList files = keptFilesWithLogs();
    // Logs are dropped so that a case can expect exactly one kept database.
    files.removeIf([](const QString& name) { return name.endsWith(QStringLiteral("-wal")) || name.endsWith(QStringLiteral("-shm")); });
    return files;
}

void removeKeptFiles()
{
    // Runs after each case and in TearDown, so the next count of kept files starts from zero.
    for (const QString& kept : keptFilesWithLogs())
        QFile::remove(dj::get_user_directory() + QLatin1Char('/') + kept);
}

class DamagedDatabase : public LibraryDatabase {
protected:
    void TearDown() override
    {
        LibraryDatabase::TearDown();
        removeKeptFiles();
    }
};

TEST_F(DamagedDatabase, IsKeptAsideAndItsReadableRowsMoveIntoAFreshDatabase)
{
    const struct {
        const char* name;
        // Maps the intact file's bytes to the bytes written back in its place.
        QByteArray (*damage)(const QByteArray&);
        bool rowsSurvive;
    } cases[] = {
        {"random bytes",
         [](const QByteArray& bytes) {
             QByteArray noise(bytes.size(), 0);
             // A fixed seed gives the same noise on every run.
             QRandomGenerator generator(7);
             for (char& c : noise)
                 c = static_cast<char>(generator.bounded(256));
             return noise;
         },
         false},
        {"truncated", [](const QByteArray& bytes) { return bytes.left(bytes.size() * 3 / 5); }, true},
        {"zeroed middle page",
         [](const QByteArray& bytes) {
             QByteArray damaged = bytes;
             const int page = 4096;
             // Rounds half the size down to a page boundary. A size of 1,228,800 gives 614,400 /
             // 4096 = 150 pages, so bytes 614,400 to 618,495 become zero.
             const int middle = (damaged.size() / 2 / page) * page;
             damaged.replace(middle, page, QByteArray(page, '\0'));
             return damaged;
         },
         true},
        {"text file", [](const QByteArray&) { return QByteArray("These are my notes, not a database.\n"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with the library closed and no database files, so makeLibrary builds a
        // fresh library.
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        removeDatabaseFiles(mainFile());
        makeLibrary();
        const QByteArray damaged = c.damage(readAll(mainFile()));
        writeAll(mainFile(), damaged);

        QStringList reports;
        // Connected before MainDatabasePtr so that a report sent while the damaged file is opened
        // is caught; only database errors count.
        QObject::connect(library(), &HPlaylistDatabase::send_ui_action,
                         [&reports](dj::UIActionEnum action, int, dj::control_value value) {
                             if (action == dj::ACTION_database_error)
                                 reports.append(value.text);
                         });
        QSqlDatabase* main = library()->MainDatabasePtr();
        ASSERT_TRUE(main->isOpen());
        EXPECT_EQ(library()->openedAs(userRoot()).kind, dj::dbase::ConnectionTarget::File);

        const QStringList kept = keptFiles();
        ASSERT_EQ(kept.size(), 1);
        // The kept file holds exactly the damaged bytes, so it was moved aside unchanged.
        EXPECT_EQ(readAll(dj::get_user_directory() + QLatin1Char('/') + kept.front()), damaged);
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports.front().contains(kept.front())) << reports.front().toStdString();

        EXPECT_TRUE(library()->checkDatabaseVersion());
        EXPECT_EQ(value(main, QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
        // Every default option; the loudness mark only as the kept file had it.
        EXPECT_EQ(value(main, QStringLiteral("SELECT count(*) FROM tblAdmin WHERE key != 'LOUDNESS_VERSION'")).toInt(), 48);
        EXPECT_LE(value(main, QStringLiteral("SELECT count(*) FROM tblAdmin WHERE key = 'LOUDNESS_VERSION'")).toInt(), 1);
        const int recovered = value(main, QStringLiteral("SELECT count(*) FROM tracks")).toInt();
        // In SQLite, || binds tighter than !=, so each row is compared with '/music/<id>.mp3'. Any
        // row with a mismatched path would count here.
        const int wrong = value(main, QStringLiteral("SELECT count(*) FROM tracks WHERE absolutepath != '/music/' || id || '.mp3'")).toInt();
        EXPECT_EQ(wrong, 0);
        // Random bytes and a text file leave no readable rows. A truncated file or a zeroed page
        // loses some rows but not all.
        if (c.rowsSurvive) {
            EXPECT_GT(recovered, 0);
            EXPECT_LT(recovered, kTracks);
        } else {
            EXPECT_EQ(recovered, 0);
        }
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        removeKeptFiles();
    }
}

// Another program holds the file under an exclusive lock past the busy
// timeout: the file stays as it is, and the run uses memory.
TEST_F(DamagedDatabase, ALockedFileIsNeverTouched)
{
    makeLibrary();
    QByteArray before;
    {
        QSqlDatabase locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
        locker.setDatabaseName(mainFile());
        ASSERT_TRUE(locker.open());
        // Leaving WAL mode makes BEGIN EXCLUSIVE block readers too, so the library's open meets
        // the lock. The bytes taken next carry no pending log.
        ASSERT_TRUE(run(&locker, QStringLiteral("PRAGMA journal_mode = DELETE")));
        before = readAll(mainFile());
        ASSERT_TRUE(run(&locker, QStringLiteral("BEGIN EXCLUSIVE")));

        // A short busy timeout lets the library give up on the lock quickly.
        dj::dbase::setBusyTimeoutMs(50);
        QStringList reports;
        QObject::connect(library(), &HPlaylistDatabase::send_ui_action,
                         [&reports](dj::UIActionEnum, int, dj::control_value value) { reports.append(value.text); });
        ASSERT_TRUE(library()->MainDatabasePtr()->isOpen());
        // Set back to 5000 ms once the open has been tried.
        dj::dbase::setBusyTimeoutMs(5000);
        EXPECT_EQ(library()->openedAs(userRoot()).kind, dj::dbase::ConnectionTarget::Memory);
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports.front().contains(QStringLiteral("cannot be stored"))) << reports.front().toStdString();
        EXPECT_TRUE(keptFiles().isEmpty());
        EXPECT_EQ(readAll(mainFile()), before);

        // Ending the transaction and closing inside the block destroys the QSqlDatabase before
        // removeDatabase, which Qt needs so that the connection is not still in use.
        run(&locker, QStringLiteral("ROLLBACK"));
        locker.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("locker"));
    EXPECT_EQ(readAll(mainFile()), before);
}

} // namespace
