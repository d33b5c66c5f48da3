// Library database files that are damaged, half repaired, another program's,
// or cannot be written: the rows that can be read are kept, an interrupted
// repair is done again at the next start, nothing is written into a foreign
// file, and a library that cannot be stored is said so at start.
#include "library/db/library_db_test_support.h"

#include "support/test_environment.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace library_db_test;
using dj::dbase::ConnectionTarget;

constexpr int kLibraryRows = 20000;
constexpr qint64 kLibraryPage = 4096;
const char* const kRecoveryFixtureVariable = "ORVANE_RECOVERY_KILL_FIXTURE";

QStringList keptAsideNames()
{
    QStringList names = QDir(dj::get_user_directory()).entryList({QStringLiteral("ORVANE.db.bad-*")}, QDir::Files);
    names.removeIf(
        [](const QString& n) { return n.endsWith(QLatin1String("-wal")) || n.endsWith(QLatin1String("-shm")); });
    return names;
}

void removeKeptAside()
{
    const QDir folder(dj::get_user_directory());
    for (const QString& name : folder.entryList({QStringLiteral("ORVANE.db.*")}, QDir::Files | QDir::System))
        QFile::remove(folder.filePath(name));
}

// The bytes of a current library of kLibraryRows tracks, checkpointed into one file.
QByteArray recoveryLibraryBytes()
{
    static const QByteArray bytes = [] {
        HPlaylistDatabase* db = HPlaylistDatabase::getInstance();
        db->CheckDatabase(mainFile());
        QSqlDatabase* main = db->MainDatabasePtr();
        run(main, QStringLiteral("BEGIN"));
        QSqlQueryDebugOnError insert(*main);
        insert.prepare(QStringLiteral("INSERT INTO tracks (id, title, artist, absolutepath) VALUES (?, ?, ?, ?)"));
        for (int i = 1; i <= kLibraryRows; ++i) {
            insert.addBindValue(i);
            insert.addBindValue(QStringLiteral("Título %1").arg(i));
            insert.addBindValue(QStringLiteral("Artist %1").arg(i % 97));
            insert.addBindValue(QStringLiteral("/music/%1.mp3").arg(i));
            insert.exec();
        }
        run(main, QStringLiteral("COMMIT"));
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        const QByteArray made = readFileBytes(mainFile());
        removeDatabaseFiles(mainFile());
        return made;
    }();
    return bytes;
}

// `count` pages spread over the second half of the file (the tracks' pages),
// overwritten with zeros.
QByteArray withZeroedLibraryPages(QByteArray bytes, int count)
{
    const qint64 pages = bytes.size() / kLibraryPage;
    for (int n = 0; n < count; ++n) {
        const qint64 page = pages / 2 + (pages / 2 - 1) * n / count;
        bytes.replace(page * kLibraryPage, kLibraryPage, QByteArray(kLibraryPage, '\0'));
    }
    return bytes;
}

class LibraryHostileFiles : public LibraryDatabase {
protected:
    void SetUp() override
    {
        LibraryDatabase::SetUp();
        removeKeptAside();
    }
    void TearDown() override
    {
        LibraryDatabase::TearDown();
        removeKeptAside();
    }

    // Opens the main database, collecting the messages for the user.
    QStringList open()
    {
        QStringList reports;
        const QMetaObject::Connection connection =
            QObject::connect(library(), &HPlaylistDatabase::send_ui_action,
                             [&reports](dj::UIActionEnum action, int, dj::control_value v) {
                                 if (action == dj::ACTION_database_error)
                                     reports.append(v.text);
                             });
        EXPECT_TRUE(library()->MainDatabasePtr()->isOpen());
        QObject::disconnect(connection);
        return reports;
    }

    static int tracks()
    {
        return value(library()->MainDatabasePtr(), QStringLiteral("SELECT count(*) FROM tracks")).toInt();
    }
};

// Damaged pages lose their own rows only; the figures go into the test's
// output for the closing note.
TEST_F(LibraryHostileFiles, ARepairSkipsOnlyTheUnreadablePages)
{
    const QByteArray whole = recoveryLibraryBytes();
    for (const int bad : {1, 10}) {
        SCOPED_TRACE(bad);
        writeFileBytes(mainFile(), withZeroedLibraryPages(whole, bad));
        const QStringList reports = open();
        ASSERT_EQ(reports.size(), 1);
        const int kept = tracks();
        const int wrong =
            value(library()->MainDatabasePtr(),
                  QStringLiteral("SELECT count(*) FROM tracks WHERE absolutepath != '/music/' || id || '.mp3'"))
                .toInt();
        std::printf("repair of %lld pages with %d zeroed: %d of %d rows kept\n",
                    (long long)(whole.size() / kLibraryPage), bad, kept, kLibraryRows);
        EXPECT_EQ(wrong, 0);
        // A leaf page holds about a hundred of these rows.
        EXPECT_GE(kept, kLibraryRows - bad * 150);
        EXPECT_LT(kept, kLibraryRows);
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        removeDatabaseFiles(mainFile());
        removeKeptAside();
    }
}

void stopRecoveryHere(const char* step)
{
    std::printf("\nSTOPPED-AT %s|%s\n", step, qPrintable(mainFile()));
    std::fflush(stdout);
    for (;;)
        ::pause();
}

// The child: repairs the damaged fixture in its own user folder and stops at
// the first step of the new file's schema, after the damaged file was set
// aside and before any row was copied.
TEST(RecoveryKillChild, RepairsUntilTheNewSchema)
{
    if (!qEnvironmentVariableIsSet(kRecoveryFixtureVariable))
        GTEST_SKIP() << "runs only as the child of the kill test";
    removeDatabaseFiles(mainFile());
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable(kRecoveryFixtureVariable), mainFile()));
    HPlaylistDatabase::setCheckStepHook(&stopRecoveryHere);
    HPlaylistDatabase::getInstance()->MainDatabasePtr();
    HPlaylistDatabase::setCheckStepHook(nullptr);
    std::printf("\nFINISHED|%s\n", qPrintable(mainFile()));
    std::fflush(stdout);
}

// Killed during the repair: the next start finds the marker, repairs again
// from the kept file, says so, and holds the rows a whole repair keeps.
TEST_F(LibraryHostileFiles, AKillDuringTheRepairIsRepairedAgainAtTheNextStart)
{
    QTemporaryDir work;
    const QString fixture = work.path() + QStringLiteral("/damaged.db");
    writeFileBytes(fixture, withZeroedLibraryPages(recoveryLibraryBytes(), 10));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kRecoveryFixtureVariable), fixture);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RecoveryKillChild.*")});
    QByteArray output;
    QString childFile;
    while (childFile.isEmpty() && (child.waitForReadyRead(120000) || child.bytesAvailable() > 0)) {
        output += child.readAll();
        for (const QByteArray& line : output.split('\n')) {
            if (line.startsWith("STOPPED-AT "))
                childFile = QString::fromUtf8(line).section(QLatin1Char('|'), 1);
        }
    }
    child.kill();
    child.waitForFinished(120000);
    ASSERT_FALSE(childFile.isEmpty()) << output.toStdString();

    // The child's folder as the kill left it, in this test's user folder.
    const QDir childFolder = QFileInfo(childFile).absoluteDir();
    const QStringList left = childFolder.entryList({QStringLiteral("ORVANE.db*")}, QDir::Files);
    EXPECT_TRUE(left.contains(QStringLiteral("ORVANE.db.recovering"))) << left.join(QLatin1Char(' ')).toStdString();
    for (const QString& name : left)
        ASSERT_TRUE(QFile::copy(childFolder.filePath(name), userRoot() + name)) << name.toStdString();
    const int home = childFile.indexOf(QStringLiteral("/home/"));
    if (home > 0 && childFile.left(home).contains(QStringLiteral("orvane-test-")))
        QDir(childFile.left(home)).removeRecursively();

    const QStringList reports = open();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.front().contains(QStringLiteral("interrupted"))) << reports.front().toStdString();
    EXPECT_GE(tracks(), kLibraryRows - 10 * 150);
    EXPECT_FALSE(QFile::exists(mainFile() + QStringLiteral(".recovering")));
    EXPECT_EQ(keptAsideNames().size(), 1);
    EXPECT_EQ(readFileBytes(userRoot() + keptAsideNames().front()), readFileBytes(fixture));
    EXPECT_TRUE(library()->checkDatabaseVersion());

    // The start after that is an ordinary one.
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
    EXPECT_TRUE(open().isEmpty());
}

// Another program's SQLite file under the library's name is set aside as it
// is, never written into; the library starts empty.
TEST_F(LibraryHostileFiles, AnotherProgramsDatabaseIsSetAsideUntouched)
{
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(mainFile());
        ASSERT_TRUE(other.open());
        ASSERT_TRUE(run(&other, QStringLiteral("CREATE TABLE contacts (name TEXT, phone TEXT)")));
        ASSERT_TRUE(run(&other, QStringLiteral("INSERT INTO contacts VALUES ('Ann', '123')")));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    const QByteArray before = readFileBytes(mainFile());

    const QStringList reports = open();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.front().contains(QStringLiteral("not a library"))) << reports.front().toStdString();
    ASSERT_EQ(keptAsideNames().size(), 1);
    EXPECT_EQ(readFileBytes(userRoot() + keptAsideNames().front()), before);
    EXPECT_EQ(library()->openedAs(userRoot()).kind, ConnectionTarget::File);
    library()->CheckDatabase(mainFile());
    EXPECT_EQ(tracks(), 0);
    EXPECT_TRUE(value(library()->MainDatabasePtr(),
                      QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'contacts'"))
                    .toInt() == 0);
}

// A library file that is a link to a device is never opened: the run keeps
// the library in memory and says it is not stored.
TEST_F(LibraryHostileFiles, ALinkToADeviceIsReportedAndLeftAlone)
{
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), mainFile()));
    const QStringList reports = open();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.front().contains(QStringLiteral("cannot be stored"))) << reports.front().toStdString();
    EXPECT_EQ(library()->openedAs(userRoot()).kind, ConnectionTarget::Memory);
    EXPECT_EQ(QFileInfo(mainFile()).symLinkTarget(), QStringLiteral("/dev/zero"));
    EXPECT_TRUE(keptAsideNames().isEmpty());
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
    QFile::remove(mainFile());
}

// As another user (the test drops root's privileges when it has them): a
// read-only file, and a readable file in a read-only folder, open with their
// tracks and the message that changes are lost.
TEST_F(LibraryHostileFiles, AFileThatCannotBeWrittenOpensWithItsTracksAndTheMessage)
{
    const bool root = ::geteuid() == 0;
    for (const bool folderReadOnly : {false, true}) {
        SCOPED_TRACE(folderReadOnly ? "read-only folder" : "read-only file");
        writeFileBytes(mainFile(), recoveryLibraryBytes());
        const QString folder = QFileInfo(mainFile()).absolutePath();
        // The folders down to the file open to everybody, the file (and
        // the folder) readable only.
        std::vector<std::pair<QByteArray, mode_t>> restore;
        const QString top = QDir(orvane::test::isolatedRoot()).absolutePath();
        for (QString f = folder; f.startsWith(top); f = QFileInfo(f).absolutePath()) {
            const QByteArray native = QFile::encodeName(f);
            struct stat status {};
            ASSERT_EQ(::stat(native.constData(), &status), 0);
            restore.emplace_back(native, status.st_mode & 07777);
            ASSERT_EQ(::chmod(native.constData(), (status.st_mode & 07777) | 0755), 0);
            if (f == top)
                break;
        }
        ASSERT_EQ(::chmod(QFile::encodeName(mainFile()).constData(), 0444), 0);
        if (folderReadOnly) {
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        }
        if (root && ::seteuid(65534) != 0)
            GTEST_SKIP() << "running as root and cannot drop privileges to another user";
        const QStringList reports = open();
        const ConnectionTarget::Kind kind = library()->openedAs(userRoot()).kind;
        const int count = tracks();
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        if (root) {
            ASSERT_EQ(::seteuid(0), 0);
        }
        for (auto it = restore.rbegin(); it != restore.rend(); ++it)
            ::chmod(it->first.constData(), it->second);
        ::chmod(QFile::encodeName(mainFile()).constData(), 0600);

        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports.front().contains(QStringLiteral("cannot be stored: changes will be lost")))
            << reports.front().toStdString();
        EXPECT_NE(kind, ConnectionTarget::Memory);
        EXPECT_EQ(count, kLibraryRows);
        EXPECT_EQ(readFileBytes(mainFile()), recoveryLibraryBytes());
        removeDatabaseFiles(mainFile());
    }
}

}  // namespace
