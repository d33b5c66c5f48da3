// A merge killed anywhere leaves whole tracks only, and a second merge
// imports exactly the rest. The test runs this executable again as the child
// that merges a generated 5,000-track file (the benchmarks' generator) into
// an empty library; the parent kills it with SIGKILL after a reported row,
// once the merge has returned (one child for these, stopped and let go on at
// all but the last), or where the save step hook stopped the save worker
// between the statements of one track. After every fifth kill the
// killed library starts again and a second merge imports the rest.
#include "library/db/killed_child.h"
#include "library/db/merge_source_files.h"

#include "library_database_generator.h"

#include <QtCore/QTemporaryDir>

#include <cstdio>

namespace library_merge_kill_test {

using namespace library_merge_test;

constexpr int kTracks = 5000;
const char* const kModeVariable = "ORVANE_MERGE_KILL_CHILD";
const char* const kSourceVariable = "ORVANE_MERGE_KILL_SOURCE";

std::atomic<int> g_stepsLeft{-1};

bool stopAtStep(const char* step)
{
    if (g_stepsLeft.load() < 0 || g_stepsLeft.fetch_sub(1) != 0)
        return true;
    stopAndWaitForKill(step);
}

// The child: "-1" merges and reports every 250th row and the merge's end;
// "n" stops the save worker at the n-th step of its saves.
TEST(LibraryMergeKillChild, MergesUntilKilled)
{
    if (!qEnvironmentVariableIsSet(kModeVariable))
        GTEST_SKIP() << "runs only as the child of the kill test";
    removeDatabaseFiles(mainFile());
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    library->LoadDatabase(mainFile());
    library->CheckDatabase(mainFile());
    g_stepsLeft = qEnvironmentVariableIntValue(kModeVariable);
    HPlaylistDatabase::setSaveStepHook(&stopAtStep);
    int rows = 0;
    QObject::connect(library, &HPlaylistDatabase::update_analize_progresbar, library,
                     [&rows](const QString&, int) {
                         if (++rows % 250 == 0) {
                             std::printf("\nROW %d|%s\n", rows, qPrintable(mainFile()));
                             std::fflush(stdout);
                         }
                     }, Qt::DirectConnection);
    const int merged = library->mergeLocalDatabase(qEnvironmentVariable(kSourceVariable));
    std::printf("\nMERGED %d|%s\n", merged, qPrintable(mainFile()));
    std::fflush(stdout);
    for (;;)
        ::pause();
}

// Per path of the generated file: its number of cue rows.
QHash<QString, int> cuesPerPath(const QString& file)
{
    QHash<QString, int> cues;
    for (const QString& row : fileRows(file, QStringLiteral("SELECT t.absolutepath, (SELECT count(*) FROM trackCues c "
                                                            "WHERE c.trackId = t.absolutepath) FROM tracks t"))) {
        const int bar = int(row.lastIndexOf(QLatin1Char('|')));
        cues.insert(row.left(bar), row.mid(bar + 1).toInt());
    }
    return cues;
}

// integrity_check is "ok"; each track has its row with its beat row and all
// its cues, or nothing; no path twice. Returns the number of tracks.
int expectWholeTracks(const QString& file, const QHash<QString, int>& sourceCues)
{
    EXPECT_EQ(fileRows(file, QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
    const QStringList rows = fileRows(
        file, QStringLiteral("SELECT t.absolutepath, (SELECT count(*) FROM trackCues c WHERE c.trackId = t.absolutepath), "
                             "(SELECT count(*) FROM trackBeats b WHERE b.trackId = t.absolutepath) FROM tracks t"));
    QSet<QString> seen;
    for (const QString& row : rows) {
        const QStringList fields = row.split(QLatin1Char('|'));
        EXPECT_EQ(fields.size(), 3);
        if (fields.size() != 3)
            continue;
        EXPECT_FALSE(seen.contains(fields[0])) << "twice: " << fields[0].toStdString();
        seen.insert(fields[0]);
        EXPECT_EQ(fields[1].toInt(), sourceCues.value(fields[0], -1)) << fields[0].toStdString();
        EXPECT_EQ(fields[2].toInt(), 1) << fields[0].toStdString();
    }
    EXPECT_EQ(fileRows(file, QStringLiteral("SELECT (SELECT count(*) FROM trackCues WHERE trackId NOT IN "
                                            "(SELECT absolutepath FROM tracks)) + (SELECT count(*) FROM trackBeats "
                                            "WHERE trackId NOT IN (SELECT absolutepath FROM tracks))")),
              QStringList{QStringLiteral("0")});
    return int(rows.size());
}

TEST_F(LibraryDatabase, AKilledMergeLeavesWholeTracksAndASecondMergeImportsTheRest)
{
    QTemporaryDir work;
    const QString generated = work.filePath(QStringLiteral("other.db"));
    ASSERT_TRUE(writeSource(generated, kLibraryTables));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("generate"));
        db.setDatabaseName(generated);
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(orvane::bench::fillLibraryDatabase(db, kTracks));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("generate"));
    const QHash<QString, int> sourceCues = cuesPerPath(generated);
    ASSERT_EQ(sourceCues.size(), kTracks);
    qputenv(kSourceVariable, QFile::encodeName(generated));

    // The reported rows and the merge's end come from one child, stopped
    // and let go on at each but the last (its files taken while it stands
    // still, as a kill there leaves them).
    QList<QByteArray> reports;
    for (const int row : {250, 500, 1000, 1750, 2500, 3250, 4000, 4500, 5000})
        reports.append(QByteArray("ROW ") + QByteArray::number(row));
    reports.append(QByteArray("MERGED ") + QByteArray::number(kTracks));
    const QString copy = work.filePath(QStringLiteral("killed.db"));
    int n = 0;
    const auto expectKilled = [&](const KilledChild& end) {
        SCOPED_TRACE(end.where.toStdString());
        ASSERT_NO_FATAL_FAILURE(copyDatabase(end.file, copy));
        const int kept = expectWholeTracks(copy, sourceCues);
        if (n++ % 5 != 0)
            return;

        // Every fifth: the killed library starts again and merges once more.
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        ASSERT_NO_FATAL_FAILURE(copyDatabase(copy, mainFile()));
        HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
        library->LoadDatabase(mainFile());
        library->CheckDatabase(mainFile());
        library->LoadTracksFromDb(nullptr, nullptr);
        ASSERT_EQ(library->m_allTracksSize(), kept);
        EXPECT_EQ(library->mergeLocalDatabase(generated), kTracks - kept);
        cleanupAfterSaves();
        EXPECT_EQ(expectWholeTracks(mainFile(), sourceCues), kTracks);
        removeDatabaseFiles(mainFile());
    };
    QString reportsChildFile;
    const int reached = runChildKilledAtEach(
        "LibraryMergeKillChild.*", kModeVariable, -1, reports, [&](const QStringList& fields) {
            ASSERT_EQ(fields.size(), 2);
            reportsChildFile = fields[1];
            expectKilled({fields[1], fields[0]});
        });
    EXPECT_EQ(reached, reports.size());
    removeChildFolderOf(reportsChildFile);

    // Ten kills inside the saves (steps begin, beats, cues, row, commit;
    // cues only where a track has some).
    for (const int step : {1, 2, 3, 4, 5, 101, 1002, 2003, 3004, 4005}) {
        const KilledChild end = runChildAndKill(kModeVariable, QString::number(step),
                                                QStringLiteral("LibraryMergeKillChild.*"), "STOPPED-AT ");
        ASSERT_FALSE(end.file.isEmpty()) << "the child said nothing at step " << step;
        expectKilled(end);
        removeChildFolderOf(end.file);
    }
    qunsetenv(kSourceVariable);
}

}  // namespace library_merge_kill_test
