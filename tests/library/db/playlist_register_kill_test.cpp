// A process killed while it registers playlists leaves every playlist with
// the rows of one registration. The test runs this executable again as the
// child that registers: four playlists of 500 tracks, round after round, the
// tracks of round r named "/music/r<r>/...". The parent kills it with
// SIGKILL after the child reported a given registration, while it is busy
// with the next one, or where a hook stopped the child between the
// statements of one registration (one child for all the reports, stopped
// and let go on at all but the last).
#include "library/db/killed_child.h"

#include "library/playlists/m3u_playlist.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <cstdio>

namespace playlist_register_kill_test {

using namespace library_db_test;
using dj::dbase::TrackList;
using dj::dbase::TrackPtr;

constexpr int kTracks = 500;
constexpr int kPlaylists = 4;
constexpr int kStepsPerRegistration = 4;  // begin, cleared, half, commit
const char* const kChildVariable = "ORVANE_PLAYLIST_KILL_CHILD";

int g_stepsLeft = -1;

void stopAtStep(const char* step)
{
    if (g_stepsLeft < 0 || --g_stepsLeft != 0)
        return;
    stopAndWaitForKill(step);
}

TEST(PlaylistRegisterKillChild, RegistersRoundsUntilKilled)
{
    if (!qEnvironmentVariableIsSet(kChildVariable))
        GTEST_SKIP() << "runs only as the child of the kill test";
    removeDatabaseFiles(mainFile());
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    library->CheckDatabase(mainFile());
    g_stepsLeft = qEnvironmentVariableIntValue(kChildVariable);
    HPlaylistDatabase::setPlaylistStepHook(&stopAtStep);
    for (int round = 0;; ++round) {
        for (int playlist = 0; playlist < kPlaylists; ++playlist) {
            TrackList tracks;
            for (int n = 0; n < kTracks; ++n) {
                auto track = TrackPtr::create(false);
                track->setColumn(dj::dbase::COLUMN_absolute_path,
                                 QStringLiteral("/music/r%1/p%2/%3.mp3").arg(round).arg(playlist).arg(n));
                tracks.append(track);
            }
            dj::dbase::M3UPlaylist list(tracks);
            list.setName(userRoot() + QStringLiteral("Playlist/list %1.m3u").arg(playlist));
            library->AddPlaylist(&list);
            std::printf("\nREGISTERED %d|%s\n", round * kPlaylists + playlist, qPrintable(mainFile()));
            std::fflush(stdout);
        }
    }
}

// Runs the child and kills it once it printed `wanted` ("REGISTERED n|" with
// `step` -1, else "STOPPED-AT" at the step-th step); returns its main
// database file.
QString runAndKill(int step, const QByteArray& wanted)
{
    return runChildAndKill(kChildVariable, QString::number(step), QStringLiteral("PlaylistRegisterKillChild.*"), wanted)
        .file;
}

// integrity_check is "ok"; at least `finished` playlists are registered, and
// every registered one has 500 rows, all of one round and of its own list,
// in order.
void expectWholeRegistrations(const QString& file, int finished)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("killed-playlists"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        EXPECT_EQ(value(&db, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        const QStringList playlists = rowTexts(&db, QStringLiteral("SELECT id, url FROM playlistdesc ORDER BY id"));
        // The child may have finished the next registration before it died.
        EXPECT_GE(playlists.size(), std::min(finished, kPlaylists));
        EXPECT_LE(playlists.size(), kPlaylists);
        const QRegularExpression entry(QStringLiteral("^/music/r(\\d+)/p(\\d+)/(\\d+)\\.mp3$"));
        for (const QString& playlist : playlists) {
            SCOPED_TRACE(playlist.toStdString());
            const QString id = playlist.section(QLatin1Char('|'), 0, 0);
            const int number = playlist.section(QLatin1Char(' '), -1).section(QLatin1Char('.'), 0, 0).toInt();
            const QStringList rows =
                rowTexts(&db, QStringLiteral("SELECT trackId FROM playlists WHERE playlistId=%1 ORDER BY id").arg(id));
            ASSERT_EQ(rows.size(), kTracks);
            const QString round = entry.match(rows.first()).captured(1);
            for (int n = 0; n < kTracks; ++n)
                ASSERT_EQ(rows[n], QStringLiteral("/music/r%1/p%2/%3.mp3").arg(round).arg(number).arg(n));
        }
        EXPECT_EQ(value(&db, QStringLiteral("SELECT count(*) FROM playlists WHERE playlistId NOT IN "
                                            "(SELECT id FROM playlistdesc)"))
                      .toInt(),
                  0);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("killed-playlists"));
}

TEST_F(LibraryDatabase, AKilledRegistrationLeavesEveryPlaylistWithTheRowsOfOneRound)
{
    QTemporaryDir work;
    const QString copy = work.path() + QStringLiteral("/killed.db");
    struct Kill {
        int step;
        QByteArray line;
        int finished;  // registrations committed before the kill
    };
    // Eight kills at reports: one child that goes on after each of the first
    // seven (its file taken while it stands stopped, as a kill there leaves
    // it) and is killed at the eighth.
    QList<QByteArray> reports;
    for (const int reported : {0, 1, 2, 3, 5, 9, 14, 21})
        reports.append("REGISTERED " + QByteArray::number(reported));
    QString reportsChildFile;
    const int reached = runChildKilledAtEach(
        "PlaylistRegisterKillChild.*", kChildVariable, -1, reports, [&](const QStringList& fields) {
            ASSERT_EQ(fields.size(), 2);
            SCOPED_TRACE(fields[0].toStdString());
            reportsChildFile = fields[1];
            ASSERT_NO_FATAL_FAILURE(copyDatabase(fields[1], copy));
            expectWholeRegistrations(copy, fields[0].section(QLatin1Char(' '), 1).toInt() + 1);
        });
    EXPECT_EQ(reached, reports.size());
    removeChildFolderOf(reportsChildFile);

    std::vector<Kill> kills;
    // Every step of the first registration and of one in the second round.
    for (const int registration : {0, 6}) {
        for (int step = 1; step <= kStepsPerRegistration; ++step)
            kills.push_back({registration * kStepsPerRegistration + step, "STOPPED-AT ", registration});
    }
    for (const Kill& kill : kills) {
        SCOPED_TRACE(kill.line.toStdString() + std::to_string(kill.step));
        const QString file = runAndKill(kill.step, kill.line);
        ASSERT_FALSE(file.isEmpty()) << "the child said nothing";
        ASSERT_NO_FATAL_FAILURE(copyDatabase(file, copy));
        removeChildFolderOf(file);
        expectWholeRegistrations(copy, kill.finished);
    }
}

}  // namespace playlist_register_kill_test
