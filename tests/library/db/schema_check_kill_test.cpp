// A process killed anywhere inside the upgrade of a main database leaves the
// old or the new schema, with every row, and the next start upgrades it.
// The test runs this executable again as the child that upgrades: a hook
// stops the child after the chosen step and tells the parent, which kills it
// there with SIGKILL.
#include "library/db/library_db_test_support.h"

#include "support/test_environment.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlRecord>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

using namespace library_db_test;

// Each of tracks and trackBeats gets this many rows. After every kill, expectOldOrNewWithEveryRow
// requires exactly this many in both tables, so a lost or duplicated row fails the count.
constexpr int kOldLibraryRows = 20000;
// runChild sets this to the index of the step at which the child stops. Its presence is also the
// only thing that lets the child test run instead of skipping.
const char* const kStopAtVariable = "ORVANE_SCHEMA_CHECK_STOP_AT";
// Path of the fixture that the child copies over its own main database before it upgrades.
const char* const kFixtureVariable = "ORVANE_SCHEMA_CHECK_FIXTURE";

// Counts down once per hook call, and the call that finds it at zero is the one that stops. For
// example, with a stop index of 2, the first two steps pass and the third stops.
int g_stepsLeft = 0;

// Installed as the upgrade's step hook and called with the name of each step as it completes.
void stopHere(const char* step)
{
    // The post-decrement tests the old value, so with 0 the very first call stops.
    if (g_stepsLeft-- != 0)
        return;
    // The leading newline puts the marker at the start of a line even after unterminated output,
    // because runChild matches lines by prefix. The step name and the child's main database path
    // are separated by '|'.
    std::printf("\nSTOPPED-AT %s|%s\n", step, qPrintable(mainFile()));
    // stdout into a pipe is buffered, so without this flush the parent would never see the marker
    // and would wait out its timeout.
    std::fflush(stdout);
    // The upgrade goes no further than the named step. pause() returns after any caught signal, so
    // the loop keeps the child parked until the parent's SIGKILL.
    for (;;)
        ::pause();
}

// The child: upgrades a copy of the fixture in its own user folder.
TEST(SchemaCheckKillChild, UpgradesUntilItsStopStep)
{
    if (!qEnvironmentVariableIsSet(kStopAtVariable))
        GTEST_SKIP() << "runs only as the child of the kill test";
    // The stop index for this run, counted from zero.
    g_stepsLeft = qEnvironmentVariableIntValue(kStopAtVariable);
    const QString fixture = qEnvironmentVariable(kFixtureVariable);
    // QFile::copy does not overwrite an existing file, so the old files must go first.
    removeDatabaseFiles(mainFile());
    ASSERT_TRUE(QFile::copy(fixture, mainFile()));
    // The hook is set before CheckDatabase so that every upgrade step passes through stopHere.
    HPlaylistDatabase::setCheckStepHook(&stopHere);
    HPlaylistDatabase::getInstance()->CheckDatabase(mainFile());
    HPlaylistDatabase::setCheckStepHook(nullptr);
    // Reached only when the stop index lies past the last step. This line tells the parent that no
    // step is left, which ends its loop.
    std::printf("\nFINISHED|%s\n", qPrintable(mainFile()));
    std::fflush(stdout);
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
}

// Builds the fixture with the old schema from the support header and kOldLibraryRows tracks, each
// with one beat row keyed by the track's path.
void writeOldLibrary(const QString& file)
{
    {
        // The connection lives in an inner scope, so db is destroyed before removeDatabase runs;
        // Qt warns when a connection still in use is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        const QStringList schema = {
            kOldAdminTable,
            kVersion43,
            kOldTracksTable,
            QStringLiteral("CREATE TABLE trackBeats (id INTEGER PRIMARY KEY AUTOINCREMENT, trackId TEXT, beatpos DECIMAL(5,1), "
                           "timesignature INTEGER)"),
            QStringLiteral("BEGIN"),
        };
        // The trailing BEGIN puts all inserts into one transaction, which is closed by the COMMIT
        // below. Without it, each of the 40000 inserts would be its own transaction.
        for (const QString& statement : schema)
            ASSERT_TRUE(run(&db, statement));
        QSqlQueryDebugOnError insert(db);
        insert.prepare(QStringLiteral("INSERT INTO tracks (title, artist, absolutepath, bpm) VALUES (?, ?, ?, ?)"));
        QSqlQueryDebugOnError beat(db);
        beat.prepare(QStringLiteral("INSERT INTO trackBeats (trackId, beatpos) VALUES (?, 0.5)"));
        // Values cycle so rows differ. For example, i = 200 gives artist "Artist 6" and bpm 80 +
        // 10 = 90, and bpm always stays within 80..174.
        for (int i = 0; i < kOldLibraryRows; ++i) {
            const QString path = QStringLiteral("/music/%1.mp3").arg(i);
            insert.addBindValue(QStringLiteral("Título %1").arg(i));
            insert.addBindValue(QStringLiteral("Artist %1").arg(i % 97));
            insert.addBindValue(path);
            insert.addBindValue(80 + i % 95);
            ASSERT_TRUE(insert.exec());
            // The beat's trackId is the track's path, which is what links the two tables.
            beat.addBindValue(path);
            ASSERT_TRUE(beat.exec());
        }
        ASSERT_TRUE(run(&db, QStringLiteral("COMMIT")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));
}

// stopped is true only when a STOPPED-AT line was read; an empty file means the child printed
// neither marker.
struct ChildEnd {
    bool stopped = false;
    QString step;
    QString file;  // the child's main database
};

// Starts this same executable, filtered to the child test, with the stop index and fixture passed
// through the environment.
ChildEnd runChild(const QString& fixture, int stopAt)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kStopAtVariable), QString::number(stopAt));
    environment.insert(QString::fromLatin1(kFixtureVariable), fixture);
    child.setProcessEnvironment(environment);
    // stderr goes straight to the parent's stderr, so only stdout is parsed for markers.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SchemaCheckKillChild.*")});
    ChildEnd end;
    QByteArray output;
    // Keeps reading while data arrives within 120 s or is still buffered. The loop ends on a
    // timeout, at end of output, or at the break below.
    while (child.waitForReadyRead(120000) || child.bytesAvailable() > 0) {
        output += child.readAll();
        // The whole output so far is split again on every pass, so a marker is found wherever the
        // reads divided it.
        for (const QByteArray& line : output.split('\n')) {
            if (line.startsWith("STOPPED-AT ")) {
                end.stopped = true;
                // mid(11) drops "STOPPED-AT ", and section 0 is the step name. For example,
                // "STOPPED-AT tracks|/x/main.db" gives step "tracks".
                end.step = QString::fromUtf8(line.mid(11)).section(QLatin1Char('|'), 0, 0);
                // section(…, 1) runs from the second field to the end, so the file keeps any '|'
                // inside the path.
                end.file = QString::fromUtf8(line).section(QLatin1Char('|'), 1);
            } else if (line.startsWith("FINISHED|")) {
                // mid(9) drops "FINISHED|".
                end.file = QString::fromUtf8(line.mid(9));
            }
        }
        if (!end.file.isEmpty())
            break;
    }
    // Only a parked child is killed; a finished child exits by itself.
    if (end.stopped)
        child.kill();  // SIGKILL
    child.waitForFinished(120000);
    return end;
}

// The old 28 columns or the new 30, with every row readable by position.
void expectOldOrNewWithEveryRow(QSqlDatabase* db)
{
    // SQLite must report a sound file after the kill.
    EXPECT_EQ(value(db, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    const QString version = value(db, QStringLiteral("SELECT keyval FROM tblAdmin WHERE key = 'DB_VERSION'")).toString();
    QSqlQueryDebugOnError query(*db);
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT * FROM tracks ORDER BY absolutepath")));
    const int columns = query.record().count();
    // In version 0.044 absolutepath moves from position 15 to 16. Reading by position checks that
    // the columns still line up after the rows were copied. Any version other than "0.044" is
    // taken as the old layout.
    const int pathColumn = version == QStringLiteral("0.044") ? 16 : 15;
    EXPECT_EQ(columns, version == QStringLiteral("0.044") ? 30 : 28) << version.toStdString();
    int rows = 0;
    bool positionsHold = true;
    while (query.next()) {
        ++rows;
        positionsHold = positionsHold && query.value(pathColumn).toString().startsWith(QStringLiteral("/music/"));
    }
    EXPECT_EQ(rows, kOldLibraryRows);
    EXPECT_TRUE(positionsHold);
    EXPECT_EQ(value(db, QStringLiteral("SELECT count(*) FROM trackBeats")).toInt(), kOldLibraryRows);
}

// The child's isolated folder, left behind by SIGKILL.
void removeChildFolder(const QString& childMainFile)
{
    // The folder is deleted only when the text before "/home/" contains "orvane-test-". For
    // example, "/tmp/orvane-test-ab/home/u/main.db" removes "/tmp/orvane-test-ab".
    const int home = childMainFile.indexOf(QStringLiteral("/home/"));
    if (home > 0 && childMainFile.left(home).contains(QStringLiteral("orvane-test-")))
        QDir(childMainFile.left(home)).removeRecursively();
}

TEST_F(LibraryDatabase, AKillAfterAnyStepOfTheUpgradeLosesNoRow)
{
    QTemporaryDir work;
    const QString fixture = work.path() + QStringLiteral("/old.db");
    writeOldLibrary(fixture);
    QStringList stepsSeen;
    // There is no upper bound: the loop ends when a child reports FINISHED, so every step the
    // upgrade reports gets its own kill.
    for (int stopAt = 0;; ++stopAt) {
        const ChildEnd end = runChild(fixture, stopAt);
        ASSERT_FALSE(end.file.isEmpty()) << "the child at step " << stopAt << " said nothing";
        if (!end.stopped) {
            removeChildFolder(end.file);
            break;
        }
        SCOPED_TRACE(end.step.toStdString());
        stepsSeen.append(end.step);
        // A copy in the test's own folder outlives the child folder removed next.
        const QString killed = work.path() + QStringLiteral("/killed.db");
        ASSERT_NO_FATAL_FAILURE(copyDatabase(end.file, killed));
        removeChildFolder(end.file);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("killed"));
            db.setDatabaseName(killed);
            ASSERT_TRUE(db.open());
            expectOldOrNewWithEveryRow(&db);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("killed"));

        // The next start: checked again, and current with every row.
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        ASSERT_NO_FATAL_FAILURE(copyDatabase(killed, mainFile()));
        // The second start upgrades from whatever state the kill left behind.
        library()->CheckDatabase(mainFile());
        EXPECT_TRUE(library()->checkDatabaseVersion());
        expectOldOrNewWithEveryRow(library()->MainDatabasePtr());
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        removeDatabaseFiles(mainFile());
    }
    // Each named step must have been stopped at least once; extra steps seen don't fail the test.
    for (const char* step : {"begin", "tblAdmin", "tracks", "rename tracks", "copy tracks", "indexes", "version", "commit"})
        EXPECT_TRUE(stepsSeen.contains(QString::fromLatin1(step))) << step;
}

} // namespace
