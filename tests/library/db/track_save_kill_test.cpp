// A process killed anywhere inside its saves leaves a sound database in
// which every track is wholly of one round. The test runs this executable
// again as the child that saves: rounds of 200 tracks, each round setting
// title, one cue and the beat offset to the round number. The parent kills
// it with SIGKILL after the child reports a round, or where a hook stopped
// the child between the statements of one save.
#include "library/db/child_process_kill.h"

#include <QtCore/QTemporaryDir>

#include <cstdio>

namespace track_save_kill_test {

using namespace library_db_test;
using dj::dbase::TrackPtr;

constexpr int kTracks = 200;
const char* const kModeVariable = "ORVANE_SAVE_KILL_CHILD";

int g_stepsLeft = -1;

bool stopAtStep(const char* step)
{
    if (g_stepsLeft < 0 || g_stepsLeft-- != 0)
        return true;
    stopAndWaitForKill(step);
}

void setRound(const TrackPtr& track, int round)
{
    track->setColumn(dj::dbase::COLUMN_title, QString::number(round));
    dj::AudioCue cue;
    cue.file = track->column(dj::dbase::COLUMN_absolute_path);
    cue.number = 1;
    cue.seconds = round;
    cue.name = QStringLiteral("cue");
    track->setCue(cue);
    track->setBeatGrid({0.5}, 4, double(round));
}

// The child: "-1" saves rounds until it is killed and reports each; "n"
// stops at the n-th step of its saves.
TEST(TrackSaveKillChild, SavesRoundsUntilKilled)
{
    if (!qEnvironmentVariableIsSet(kModeVariable))
        GTEST_SKIP() << "runs only as the child of the kill test";
    removeDatabaseFiles(mainFile());
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    library->CheckDatabase(mainFile());
    std::vector<TrackPtr> tracks;
    for (int n = 0; n < kTracks; ++n) {
        auto track = TrackPtr::create(false);
        track->setColumn(dj::dbase::COLUMN_absolute_path, QStringLiteral("/music/%1.mp3").arg(n));
        tracks.push_back(track);
    }
    g_stepsLeft = qEnvironmentVariableIntValue(kModeVariable);
    HPlaylistDatabase::setSaveStepHook(&stopAtStep);
    for (int round = 0;; ++round) {
        for (const TrackPtr& track : tracks) {
            setRound(track, round);
            library->SaveTrackToDB(track);
        }
        std::printf("\nROUND %d|%s\n", round, qPrintable(mainFile()));
        std::fflush(stdout);
    }
}

// Runs the child and kills it once it printed a line starting with `killAt`.
KilledChild runAndKill(int stopAtStep, const QByteArray& killAt)
{
    return runChildAndKill(kModeVariable, QString::number(stopAtStep), QStringLiteral("TrackSaveKillChild.*"), killAt);
}

// integrity_check is "ok" and each track carries one round in its title, its
// cue and its beat offset.
void expectWholeRounds(const QString& file)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("killed-save"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        EXPECT_EQ(value(&db, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QSqlQueryDebugOnError query(db);
        ASSERT_TRUE(query.exec(QStringLiteral(
            "SELECT t.absolutepath, t.title, c.cuepos, b.bpmoffset, (SELECT count(*) FROM trackCues x WHERE "
            "x.trackId = t.absolutepath) FROM tracks t LEFT JOIN trackCues c ON c.trackId = t.absolutepath "
            "LEFT JOIN trackBeats b ON b.trackId = t.absolutepath")));
        int rows = 0;
        while (query.next()) {
            ++rows;
            const int round = query.value(1).toInt();
            EXPECT_EQ(query.value(2).toDouble(), double(round)) << query.value(0).toString().toStdString();
            EXPECT_EQ(query.value(3).toDouble(), double(round)) << query.value(0).toString().toStdString();
            EXPECT_EQ(query.value(4).toInt(), 1);
        }
        EXPECT_LE(rows, kTracks);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("killed-save"));
}

TEST_F(LibraryDatabase, AKilledSaveLeavesEveryTrackOfOneRound)
{
    QTemporaryDir work;
    const QString copy = work.path() + QStringLiteral("/killed.db");
    // Ten kills at points of the child's output, ten between the statements
    // of one save (its steps are begin, beats, cues, row and commit).
    std::vector<std::pair<int, QByteArray>> kills;
    for (int round = 0; round < 10; ++round)
        kills.emplace_back(-1, QByteArray("ROUND ") + QByteArray::number(round));
    for (const int step : {1, 2, 3, 4, 5 * kTracks + 1, 5 * kTracks + 2, 5 * kTracks + 3, 5 * kTracks + 4,
                           5 * kTracks + 5, 7 * kTracks + 3})
        kills.emplace_back(step, QByteArray("STOPPED-AT "));
    for (const auto& [step, line] : kills) {
        const KilledChild end = runAndKill(step, line);
        ASSERT_FALSE(end.file.isEmpty()) << "the child said nothing for " << line.toStdString();
        SCOPED_TRACE(end.where.toStdString());
        ASSERT_NO_FATAL_FAILURE(copyDatabase(end.file, copy));
        removeChildFolderOf(end.file);
        expectWholeRounds(copy);
    }
}

}  // namespace track_save_kill_test
