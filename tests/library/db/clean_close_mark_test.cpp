// The quick check of an opening runs only when the last run did not close the
// file cleanly. A page damaged behind the library's back with the file's time
// put back is therefore found after a run that was killed (SIGKILL: the file
// is kept aside and its readable rows recovered), and not after a clean
// close; a file changed after the clean close is checked again.
#include "library/db/clean_close_mark.h"
#include "library/db/library_db_test_support.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace clean_close_mark_test {

using namespace library_db_test;
using dj::dbase::cleanCloseMarkName;

// 3000 rows, each holding a 200-character title of 'é' (about 400 bytes in UTF-8). That spreads
// the table over some hundreds of 4096-byte pages, so a zeroed middle page hits row data while
// most rows stay readable for recovery.
constexpr int kTracks = 3000;
// When set, this variable lets the child test run and names the root it opens.
const char* const kRootVariable = "ORVANE_CLEAN_CLOSE_ROOT";

// Builds the library and then calls Cleanup. Cleanup is the clean close, and afterwards the mark
// file exists, as the first test asserts.
void makeLibrary()
{
    HPlaylistDatabase* db = HPlaylistDatabase::getInstance();
    db->CheckDatabase(mainFile());
    QSqlDatabase* main = db->MainDatabasePtr();
    ASSERT_TRUE(run(main, QStringLiteral("BEGIN")));
    for (int i = 1; i <= kTracks; ++i) {
        ASSERT_TRUE(
            run(main, QStringLiteral("INSERT INTO tracks (id, title, absolutepath) VALUES (%1, '%2', '/music/%1.mp3')")
                          .arg(i)
                          .arg(QString(200, QChar(u'é')))));
    }
    ASSERT_TRUE(run(main, QStringLiteral("COMMIT")));
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
}

// Zeroes a page in the middle of the file and puts its time back.
void damageMiddlePageKeepingItsTime(const QString& file)
{
    struct stat before {};
    // The times are saved before the write so they can be put back afterwards.
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::ReadWrite));
        const qint64 page = 4096;
        // The offset is half the size rounded down to a whole page: a 1,300,000-byte file gives
        // 650,000 / 4096 = 158 pages, so the write starts at 647,168.
        ASSERT_TRUE(out.seek(out.size() / 2 / page * page));
        ASSERT_EQ(out.write(QByteArray(int(page), '\0')), page);
    }
    // Restores the access and modification times, so the file's time does not reveal the damage.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
}

// Lists the damaged copies that an opening kept aside in the user directory.
QStringList keptAside()
{
    return QDir(dj::get_user_directory()).entryList({QStringLiteral("ORVANE.db.bad-*")}, QDir::Files);
}

class CleanCloseMark : public LibraryDatabase {
protected:
    // Kept-aside copies and the mark are removed after the base teardown, so the next test starts
    // without either.
    void TearDown() override
    {
        LibraryDatabase::TearDown();
        for (const QString& kept : keptAside())
            QFile::remove(dj::get_user_directory() + QLatin1Char('/') + kept);
        QFile::remove(cleanCloseMarkName(mainFile()));
    }
};

// The child: opens the parent's library as one more root, writes to it and
// waits to be killed.
TEST(CleanCloseKillChild, WritesToTheParentsLibraryAndWaits)
{
    // Skipped in an ordinary run. Only runChildAndKillIt sets the variable.
    if (!qEnvironmentVariableIsSet(kRootVariable))
        GTEST_SKIP() << "runs only as the child of the kill test";
    const QString root = qEnvironmentVariable(kRootVariable);
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    library->addDatabase(root, 0);
    QSqlDatabase* db = library->connectDB(root, true);
    ASSERT_TRUE(db && db->isOpen());
    // The write leaves the file changed by a run that never closes cleanly.
    ASSERT_TRUE(run(db, QStringLiteral("UPDATE tracks SET title = 'changed' WHERE id = 1")));
    // The parent reads this line, knows the write is done, and then kills the child.
    std::printf("\nWAITING\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

void runChildAndKillIt()
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kRootVariable), userRoot());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CleanCloseKillChild.*")});
    QByteArray output;
    // Reads until "WAITING" arrives or a read gets nothing for 120 s, in which case the next line
    // fails with what was printed.
    while (!output.contains("WAITING") && child.waitForReadyRead(120000))
        output += child.readAll();
    ASSERT_TRUE(output.contains("WAITING")) << output.toStdString();
    child.kill();  // SIGKILL
    child.waitForFinished(120000);
}

TEST_F(CleanCloseMark, AfterACleanCloseTheOpeningDoesNotCheck)
{
    ASSERT_NO_FATAL_FAILURE(makeLibrary());
    ASSERT_TRUE(QFile::exists(cleanCloseMarkName(mainFile())));
    ASSERT_NO_FATAL_FAILURE(damageMiddlePageKeepingItsTime(mainFile()));

    QSqlDatabase* main = library()->MainDatabasePtr();
    ASSERT_TRUE(main->isOpen());
    EXPECT_EQ(library()->openedAs(userRoot()).kind, dj::dbase::ConnectionTarget::File);
    EXPECT_TRUE(keptAside().isEmpty());
    // The mark is checked after the opening: the opening consumes it, so a kill before the next
    // clean close leaves no mark.
    EXPECT_FALSE(QFile::exists(cleanCloseMarkName(mainFile())));  // taken by the opening
    // A result other than "ok" shows that the damage was not checked or repaired after a clean
    // close.
    EXPECT_NE(value(main, QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
}

TEST_F(CleanCloseMark, AfterAKilledRunTheOpeningChecksAndRecovers)
{
    ASSERT_NO_FATAL_FAILURE(makeLibrary());
    ASSERT_NO_FATAL_FAILURE(runChildAndKillIt());
    // The killed child never closed cleanly, so no mark is present at the next opening.
    EXPECT_FALSE(QFile::exists(cleanCloseMarkName(mainFile())));
    ASSERT_NO_FATAL_FAILURE(damageMiddlePageKeepingItsTime(mainFile()));

    QSqlDatabase* main = library()->MainDatabasePtr();
    ASSERT_TRUE(main->isOpen());
    // One damaged copy is kept aside. The rows recovered from it are more than zero and fewer than
    // all 3000.
    EXPECT_EQ(keptAside().size(), 1);
    EXPECT_EQ(value(main, QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
    const int recovered = value(main, QStringLiteral("SELECT count(*) FROM tracks")).toInt();
    EXPECT_GT(recovered, 0);
    EXPECT_LT(recovered, kTracks);
}

// In both cases the file changes after its clean close. "written" changes its modification time.
// "replaced by a copy" keeps the damaged content but puts a new file in place. In both, the
// opening checks the file, keeps one copy aside and ends with a passing quick_check.
TEST_F(CleanCloseMark, AFileChangedAfterTheCleanCloseIsChecked)
{
    const struct {
        const char* name;
        void (*change)(const QString& file);
    } cases[] = {
        {"written",
         [](const QString& file) {
             QFile out(file);
             ASSERT_TRUE(out.open(QIODevice::ReadWrite));
             ASSERT_TRUE(out.seek(out.size() / 2 / 4096 * 4096));
             out.write(QByteArray(4096, '\0'));
         }},
        {"replaced by a copy",
         [](const QString& file) {
             ASSERT_NO_FATAL_FAILURE(damageMiddlePageKeepingItsTime(file));
             ASSERT_TRUE(QFile::copy(file, file + QStringLiteral(".copy")));
             ASSERT_TRUE(QFile::remove(file));
             ASSERT_TRUE(QFile::rename(file + QStringLiteral(".copy"), file));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(makeLibrary());
        ASSERT_NO_FATAL_FAILURE(c.change(mainFile()));
        QSqlDatabase* main = library()->MainDatabasePtr();
        ASSERT_TRUE(main->isOpen());
        EXPECT_EQ(keptAside().size(), 1);
        EXPECT_EQ(value(main, QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
        // Each case closes the library and removes its files and kept-aside copies, so the next
        // case builds a fresh library.
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        removeDatabaseFiles(mainFile());
        for (const QString& kept : keptAside())
            QFile::remove(dj::get_user_directory() + QLatin1Char('/') + kept);
    }
}

}  // namespace clean_close_mark_test
