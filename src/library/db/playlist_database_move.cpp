// The save of a track with a new path: where its rows go, and the move of
// its rows into the database of another root (the user folder and a
// removable volume, or two volumes).
#include "library/db/playlist_database.h"

#include "library/db/playlist_database_track_save.h"
#include "library/db/save_deadline.h"
#include "library/db/track_save_statements.h"

#include "app/base/trace.h"

#include <QtCore/QDebug>
#include <QtCore/QMutexLocker>
#include <QtSql/QSqlDatabase>

#include <optional>

namespace dj::dbase {

namespace {

// One trackBeats row of a track as read from its former database, so that its beat grid can follow
// the track into another database.
struct MovedBeatRow {
    double beatPos = 0.0;
    int timeSignature = 0;
    double bpmOffset = 0.0;
};

// Gives nullopt when the query fails or no row is stored under that path, and takes only the first
// row when there are several.
std::optional<MovedBeatRow> readBeatRow(QSqlDatabase& db, const QString& storedPath)
{
    QSqlQueryDebugOnError query(db);
    query.prepare(QStringLiteral("SELECT beatpos, timesignature, bpmoffset FROM trackBeats WHERE trackId=:trackId"));
    // The trackId column holds the stored path form, here the form the rows were written under,
    // not a numeric id.
    query.bindValue(QStringLiteral(":trackId"), storedPath);
    if (!query.exec() || !query.next())
        return std::nullopt;
    return MovedBeatRow{query.value(0).toDouble(), query.value(1).toInt(), query.value(2).toDouble()};
}

}  // namespace

bool HPlaylistDatabase::isVolumeDatabaseRoot(const QString& root) const
{
    // The database and drive-type maps are read under the connections mutex.
    const QMutexLocker locker(&m_connectionsMutex);
    return m_databaseDriveTypes.value(m_databases.value(root)) == 1;
}

// Picks where the rows go. The target root is the one whose database holds newPath, or the main
// database root when rootForPath finds none. For example, a track moved from the main database
// onto volume V becomes relative with drive V. One moved off a volume into the main database
// becomes absolute and keeps its Drive text.
HPlaylistDatabase::TrackMove HPlaylistDatabase::moveOf(const TrackSnapshot& track, const QString& root) const
{
    const QString path = track.column(COLUMN_absolute_path);
    TrackMove move;
    move.root = rootForPath(track.newPath);
    if (move.root.isEmpty())
        move.root = m_mainDatabaseRoot;
    // The rows of a relative track carry its volume root as "#", whatever
    // the Drive text says by now (a relocation refreshes it before saving).
    const bool onVolume = isVolumeDatabaseRoot(root);
    // The key the existing rows were written under: the relative form against root for a relative
    // track on a volume, otherwise the track's own stored form.
    move.oldStored = track.pathIsRelative && onVolume ? storedPathForm(path, root, true) : track.absolutepath_2_db();
    // Within the same database the track keeps its relative flag; only its path changes.
    if (move.root == root) {
        move.relative = track.pathIsRelative;
        move.drive = move.relative && onVolume ? root : track.column(COLUMN_drive);
    } else {
        // Across databases a track is relative exactly when the target is a volume database, and
        // its drive is then that volume root.
        move.relative = isVolumeDatabaseRoot(move.root);
        move.drive = move.relative ? move.root : track.column(COLUMN_drive);
    }
    // The key the new rows get: the new path in the form fixed by the drive and flag just chosen.
    move.stored = storedPathForm(track.newPath, move.drive, move.relative);
    return move;
}

// The copy describes the track as it will be after the move, so the rows are written from it while
// the live track stays unchanged until commitMove.
TrackSnapshot HPlaylistDatabase::movedSnapshot(const TrackSnapshot& track, const TrackMove& move)
{
    TrackSnapshot moved = track;
    moved.columns[COLUMN_absolute_path] = track.newPath;
    moved.columns[COLUMN_drive] = move.drive;
    moved.pathIsRelative = move.relative;
    return moved;
}

// Applied to the live track only after its new rows are committed; the Drive column is set only
// when it differs.
void HPlaylistDatabase::commitMove(Track& track, const TrackMove& move, const QString& saved)
{
    if (track.column(COLUMN_drive) != move.drive)
        track.setColumn(COLUMN_drive, move.drive);
    track.Set_Path_is_relative(move.relative);
    track.commitSavedPath(saved);
}

// The rows are written in full at the new place and committed before the
// former rows go, in a transaction of their own when they are in another
// database: a process killed between the two leaves the track in both
// databases, never in neither.
void HPlaylistDatabase::saveMovedTrack(const TrackPtr& track, const TrackSnapshot& moved, const QString& root,
                                       const TrackMove& move)
{
    const QString path = moved.newPath;
    const bool acrossDatabases = move.root != root;
    QSqlDatabase* db = connectDB(move.root, true);
    // A second connection is needed only when existing rows must be removed from another database.
    // A track not yet in the database has none to remove.
    QSqlDatabase* oldDb = moved.inDatabase && acrossDatabases ? connectDB(root, true) : nullptr;
    // Any missing connection, or a target root that refuses the path, ends the save before
    // anything is written, and the track keeps its old path and flags.
    if (!db || (moved.inDatabase && acrossDatabases && !oldDb) || (acrossDatabases && !canSaveInto(move.root, path)))
        return;
    // As in saveTrack: a volume's file gets a time limit.
    std::optional<SaveDeadline> deadline;
    if (isVolumeDatabaseRoot(move.root))
        deadline.emplace(*db);
    // The former beat row lives in the other database, so it is read from there before the new
    // transaction writes its own.
    const std::optional<MovedBeatRow> oldBeats = oldDb ? readBeatRow(*oldDb, move.oldStored) : std::nullopt;

    TrackSave save{TrackSaveStatements::of(*db, openedAs(move.root).generation), moved, move.stored, QString()};
    if (!saveStepAllowed("begin") || !save.statements.run(SaveStatement::Begin, {})) {
        TRACE(QStringLiteral("Unable to begin saving track %s"), path.toLocal8Bit().constData());
        return;
    }
    // Rows already under the new key are cleared first, so a save repeated after a crash between
    // the two commits does not duplicate them.
    deleteRowsOf(save, move.stored);
    // Within one database the former rows are removed in the same transaction as the new ones are
    // written.
    if (!acrossDatabases)
        deleteRowsOf(save, move.oldStored);
    // A beat row is written when the snapshot has beats or the former database had a row. With no
    // beats, an old row of (12.5, 4, 0.0) is copied as it is. With beats, the first beat and the
    // snapshot's offset are used, keeping the old time signature when there was one.
    if (saveStepAllowed("beats") && (!moved.beats.isEmpty() || oldBeats)) {
        const MovedBeatRow row =
            moved.beats.isEmpty()
                ? *oldBeats
                : MovedBeatRow{moved.beats.first(), oldBeats ? oldBeats->timeSignature : moved.timeSignature,
                               moved.bpmOffset};
        if (!save.statements.run(SaveStatement::InsertBeat, {{":trackId", move.stored},
                                                             {":beatPos", row.beatPos},
                                                             {":timesignature", row.timeSignature},
                                                             {":bpmoffset", row.bpmOffset}}))
            TRACE(QStringLiteral("Unable to insert database entry for file"));
    }
    FillCuesTable(save);
    const bool inserted = insertTrackRow(save);
    // The deadline is checked after every write, so an expired one rolls back even a save that
    // completed.
    const bool late = deadline && deadline->expired();
    if (late || !inserted || !saveStepAllowed("commit") || !save.statements.run(SaveStatement::Commit, {})) {
        TRACE(QStringLiteral("Unable to commit saving track %s"), path.toLocal8Bit().constData());
        save.statements.run(SaveStatement::Rollback, {});
        if (deadline)
            qDebug() << "The library file could not be written in time; not saved:" << path;
        return;
    }
    // The target's time limit ends before the former database gets a limit of its own.
    deadline.reset();
    if (oldDb) {
        std::optional<SaveDeadline> oldDeadline;
        if (isVolumeDatabaseRoot(root))
            oldDeadline.emplace(*oldDb);
        TrackSave old{TrackSaveStatements::of(*oldDb, openedAs(root).generation), moved, move.oldStored, QString()};
        // A failure here is only traced: the track still counts as moved, and its rows stay in
        // both databases.
        if (saveStepAllowed("begin") && old.statements.run(SaveStatement::Begin, {})) {
            deleteRowsOf(old, move.oldStored);
            if (!saveStepAllowed("commit") || !old.statements.run(SaveStatement::Commit, {})) {
                old.statements.run(SaveStatement::Rollback, {});
                TRACE(QStringLiteral("Unable to remove the former rows of track %s"), path.toLocal8Bit().constData());
            }
        }
    }
    track->SetTrackExistsInDatabase(true);
    commitMove(*track, move, path);
}

}  // namespace dj::dbase
