// A process killed anywhere inside its relocations leaves both databases
// sound: every track has a row (a second one only at the other end of the
// move that was under way, in the other database), and its cues, beat row and
// play count sit under the path of a row. The test runs this executable
// again as the child that relocates: 200 tracks moved in rounds from a main
// folder to a second main folder, to a removable volume and back. The parent
// kills it with SIGKILL after a reported round (one child for the ten rounds,
// stopped and let go on at the first nine), or where the save step hook
// stopped the child between the statements of one move.
#include "library/db/killed_child.h"
#include "library/db/library_db_test_support.h"

#include "library/models/types/volume_roots.h"

#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace track_relocate_kill_test {

using namespace library_db_test;
using dj::dbase::TrackPtr;

constexpr int kTracks = 200;
const char* const kModeVariable = "ORVANE_RELOCATE_KILL_CHILD";

int g_stepsLeft = -1;
QString g_report;  // "|main file|volume root"

bool stopAtStep(const char* step)
{
    if (g_stepsLeft < 0 || g_stepsLeft-- != 0)
        return true;
    std::printf("\nSTOPPED-AT %s%s\n", step, qPrintable(g_report));
    std::fflush(stdout);
    for (;;)
        ::pause();
}

QString homeFolder() { return QDir::homePath(); }

// The three places a track visits in turn: two folders of the main database
// and one of the volume.
QString placeOf(int round, const QString& volumeRoot)
{
    switch (round % 3) {
    case 0: return homeFolder() + QStringLiteral("/music one/");
    case 1: return homeFolder() + QStringLiteral("/music two/");
    default: return volumeRoot + QStringLiteral("Music/");
    }
}

TEST(TrackRelocateKillChild, RelocatesRoundsUntilKilled)
{
    if (!qEnvironmentVariableIsSet(kModeVariable))
        GTEST_SKIP() << "runs only as the child of the kill test";
    removeDatabaseFiles(mainFile());
    const QString volumeRoot = homeFolder() + QStringLiteral("/volume/");
    for (int round = 0; round < 3; ++round)
        QDir().mkpath(placeOf(round, volumeRoot));
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    library->CheckDatabase(mainFile());
    dj::dbase::registerVolumeRoot(volumeRoot);
    library->addDatabase(volumeRoot, 1);
    library->connectDB(volumeRoot, true);
    library->CheckDatabase(volumeRoot);
    g_report = QStringLiteral("|%1|%2").arg(mainFile(), volumeRoot);

    std::vector<TrackPtr> tracks;
    for (int n = 0; n < kTracks; ++n) {
        const QString path = placeOf(0, volumeRoot) + QStringLiteral("%1.mp3").arg(n);
        writeFileBytes(path, QByteArray("audio"));
        auto track = TrackPtr::create(QFileInfo(path), false, false);
        for (int cue = 1; cue <= 3; ++cue) {
            dj::AudioCue point;
            point.file = path;
            point.number = cue;
            point.seconds = cue;
            point.name = QStringLiteral("cue");
            track->setCue(point);
        }
        track->setBeatGrid({0.5}, 4, 0.25);
        track->setColumn(dj::dbase::COLUMN_play_count, QStringLiteral("5"));
        library->m_allTracksInsertNew(track);
        library->SaveTrackToDB(track);
        tracks.push_back(track);
    }
    g_stepsLeft = qEnvironmentVariableIntValue(kModeVariable);
    HPlaylistDatabase::setSaveStepHook(&stopAtStep);
    for (int round = 1;; ++round) {
        for (int n = 0; n < kTracks; ++n) {
            const QString to = placeOf(round, volumeRoot) + QStringLiteral("%1.mp3").arg(n);
            QFile::rename(tracks[n]->column(dj::dbase::COLUMN_absolute_path), to);
            library->RelocateTrack(tracks[n], to);
        }
        std::printf("\nROUND %d%s\n", round, qPrintable(g_report));
        std::fflush(stdout);
    }
}

struct KilledChild {
    QString mainFile;
    QString volumeRoot;
    QString where;
};

KilledChild runAndKill(int stopAtStep, const QByteArray& killAt)
{
    const QStringList fields = runChildAndKill("TrackRelocateKillChild.*", kModeVariable, stopAtStep, killAt);
    if (fields.size() != 3)
        return {};
    return {fields[1], fields[2], fields[0]};
}

// Per track (by file name): the databases its rows are in.
using RowsByTrack = QMap<QString, QStringList>;

void checkDatabase(const QString& file, const QString& name, RowsByTrack& rows)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("killed-relocation"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        EXPECT_EQ(value(&db, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"))
            << name.toStdString();
        QSqlQueryDebugOnError query(db);
        ASSERT_TRUE(query.exec(QStringLiteral(
            "SELECT t.absolutepath, t.filename, t.playcount, (SELECT count(*) FROM trackCues c WHERE c.trackId = "
            "t.absolutepath), (SELECT count(*) FROM trackBeats b WHERE b.trackId = t.absolutepath) FROM tracks t")));
        while (query.next()) {
            const QString path = query.value(0).toString();
            EXPECT_TRUE(path.endsWith(QLatin1Char('/') + query.value(1).toString())) << path.toStdString();
            EXPECT_EQ(query.value(2).toInt(), 5) << path.toStdString();
            EXPECT_EQ(query.value(3).toInt(), 3) << path.toStdString();
            EXPECT_EQ(query.value(4).toInt(), 1) << path.toStdString();
            rows[query.value(1).toString()].append(name);
        }
        EXPECT_EQ(value(&db, QStringLiteral("SELECT (SELECT count(*) FROM trackCues WHERE trackId NOT IN (SELECT "
                                            "absolutepath FROM tracks)) + (SELECT count(*) FROM trackBeats WHERE "
                                            "trackId NOT IN (SELECT absolutepath FROM tracks))"))
                      .toInt(),
                  0)
            << name.toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("killed-relocation"));
}

// Both databases of a killed child, copied: every track has a row in one of
// them, in both only for the one move stopped between its commits.
void expectEveryTrackOnce(const KilledChild& end, const QString& work, int killed)
{
    ASSERT_FALSE(end.mainFile.isEmpty()) << "the child said nothing for kill " << killed;
    SCOPED_TRACE(end.where.toStdString());
    const QString mainCopy = work + QStringLiteral("/main.db");
    const QString volumeCopy = work + QStringLiteral("/volume.db");
    ASSERT_NO_FATAL_FAILURE(copyDatabase(end.mainFile, mainCopy));
    ASSERT_NO_FATAL_FAILURE(copyDatabase(end.volumeRoot + QStringLiteral("ORVANE.db"), volumeCopy));
    RowsByTrack rows;
    checkDatabase(mainCopy, QStringLiteral("main"), rows);
    checkDatabase(volumeCopy, QStringLiteral("volume"), rows);
    EXPECT_EQ(rows.size(), kTracks);
    int twice = 0;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        // Within one database a move is one transaction; across them
        // the track may be in both for a moment, never twice in one.
        EXPECT_LE(it.value().size(), 2) << it.key().toStdString();
        if (it.value().size() == 2) {
            ++twice;
            EXPECT_NE(it.value()[0], it.value()[1]) << it.key().toStdString();
        }
    }
    // Only the one track whose move was stopped between its commits.
    EXPECT_LE(twice, 1);
    int inVolume = 0;
    for (const QStringList& places : std::as_const(rows))
        inVolume += int(places.contains(QStringLiteral("volume")));
    std::printf("kill %d at %s: %d tracks, %d with a row in the volume, %d in both databases\n", killed,
                qPrintable(end.where), int(rows.size()), inVolume, twice);
}

TEST_F(LibraryDatabase, AKilledRelocationLeavesEveryTrackWithItsRows)
{
    QTemporaryDir work;
    int killed = 0;
    // Ten kills after reported rounds: one child that goes on after each of
    // the first nine (its files taken while it stands stopped, as a kill
    // there leaves them) and is killed after the tenth.
    QList<QByteArray> rounds;
    for (int round = 1; round <= 10; ++round)
        rounds.append(QByteArray("ROUND ") + QByteArray::number(round));
    QString roundsChildFile;
    const int roundsReached =
        runChildKilledAtEach("TrackRelocateKillChild.*", kModeVariable, -1, rounds, [&](const QStringList& fields) {
            ASSERT_EQ(fields.size(), 3);
            roundsChildFile = fields[1];
            expectEveryTrackOnce({fields[1], fields[2], fields[0]}, work.path(), ++killed);
        });
    EXPECT_EQ(roundsReached, 10);
    removeChildFolderOf(roundsChildFile);

    // Ten kills between the statements of one move: the steps of a move
    // within the main database are begin, beats, cues, row and commit; a
    // move into the other database adds begin and commit of the removal of
    // the former rows.
    const int withinMain = 5 * kTracks;
    for (const int step :
         {0, 1, 2, 3, 4, withinMain + 3, withinMain + 4, withinMain + 5, withinMain + 6, withinMain + 7 * kTracks + 5}) {
        const KilledChild end = runAndKill(step, QByteArray("STOPPED-AT "));
        ++killed;
        ASSERT_NO_FATAL_FAILURE(expectEveryTrackOnce(end, work.path(), killed));
        removeChildFolderOf(end.mainFile);
    }
    EXPECT_EQ(killed, 20);
}

}  // namespace track_relocate_kill_test
