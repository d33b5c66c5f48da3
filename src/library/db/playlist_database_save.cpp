// Saving tracks: the hand-over to the save worker and the single-track save
// with its beat, cue and tracks rows, and the samples and recordings lists.
#include "library/db/playlist_database.h"

#include "library/db/playlist_database_track_save.h"
#include "library/db/save_deadline.h"
#include "library/db/save_to_database_thread.h"
#include "library/db/sqlite_rows.h"
#include "library/db/track_save_guard.h"
#include "library/db/track_save_statements.h"

#include "app/base/trace.h"

#include <QtCore/QDebug>
#include <QtCore/QMutexLocker>
#include <QtCore/QSet>
#include <QtSql/QSqlDatabase>

#include <sqlite3.h>

#include <atomic>
#include <optional>

namespace dj::dbase {

namespace {

// Hook asked before each named save step ("begin", "row", "beats", "cues", "commit"). It is
// atomic, so it can be set on one thread while save threads read it. Null lets every step run.
std::atomic<HPlaylistDatabase::SaveStepHook> g_saveStepHook{nullptr};

// With no hook every step is allowed. Otherwise the hook's answer is used, and a false answer
// makes the caller skip that step or treat it as failed, exactly as if its statement had failed.
bool stepAllowed(const char* step)
{
    const HPlaylistDatabase::SaveStepHook hook = g_saveStepHook.load();
    return !hook || hook(step);
}

// Only logs: each non-null track's absolute path is printed and nothing is written; null entries
// are skipped.
void reportNotSaved(const TrackList& tracks)
{
    for (const TrackPtr& track : tracks) {
        if (track)
            qDebug() << "The library has shut down; not saved:" << track->column(COLUMN_absolute_path);
    }
}

// Text that parses as an integer gives its value; anything else gives 0. For example, "4" gives 4,
// while "" or "4.5" gives 0.
int ratingValue(const QString& text)
{
    bool ok = false;
    const int rating = text.toInt(&ok);
    return ok ? rating : 0;
}

} // namespace

// Lets save code outside this file consult the same hook.
bool saveStepAllowed(const char* step)
{
    return stepAllowed(step);
}

void HPlaylistDatabase::setSaveStepHook(SaveStepHook hook)
{
    g_saveStepHook = hook;
}

// The list goes to the save worker under m_libraryMutex. With no worker (before creation or after
// stopSaveThread) the tracks are only reported as not saved.
void HPlaylistDatabase::UpdateTracksToSave(TrackList tracks)
{
    const QMutexLocker locker(&m_libraryMutex);
    if (m_saveThread) {
        m_saveThread->UpdateTracksList(tracks);
        return;
    }
    reportNotSaved(tracks);
}

// True when there is no worker at all, or when the worker reports it is idle.
bool HPlaylistDatabase::savesSettled()
{
    const QMutexLocker locker(&m_libraryMutex);
    return !m_saveThread || m_saveThread->idle();
}

// Starts the worker only if it exists and is not already running, so a repeated call does nothing.
void HPlaylistDatabase::startSaveThread()
{
    const QMutexLocker locker(&m_libraryMutex);
    if (m_saveThread && !m_saveThread->isRunning())
        m_saveThread->start(QThread::LowPriority);
}

// The worker pointer is read under the lock, but the lock is released for the stop itself. That
// way, calls to other methods that take m_libraryMutex are not held up for the whole stop. The
// pointer is cleared only after the stop returns.
void HPlaylistDatabase::stopSaveThread(bool (*progress)(int, void*), void* context)
{
    SaveToDatabaseThread* thread = nullptr;
    {
        const QMutexLocker locker(&m_libraryMutex);
        thread = m_saveThread;
    }
    if (!thread)
        return;
    // Tracks queued while it stops are still written by its last passes.
    thread->stop(progress, context);
    {
        const QMutexLocker locker(&m_libraryMutex);
        m_saveThread = nullptr;
    }
    // Whatever is still queued after the last passes is logged as not saved, and the worker is
    // then deleted.
    reportNotSaved(thread->takeQueue());
    delete thread;
}

void HPlaylistDatabase::SaveTrackToDB(TrackPtr track)
{
    saveTrack(track, nullptr);
}

// One track's save: copy its state, find its database, possibly end the group or hand off a move,
// then write beats, cues and the track row in one transaction or savepoint. Finally commit, or
// roll back on any failure.
void HPlaylistDatabase::saveTrack(const TrackPtr& track, SaveGroup* group)
{
    if (!track)
        return;
    // Held until the result is written back into the track: a second save of
    // it then starts from the rows this one leaves.
    const TrackSaveGuard guard(track.get());
    // The copy is taken under m_analyzeMutex, so everything below reads one consistent state even
    // if the track changes meanwhile.
    TrackSnapshot snapshot;
    {
        const QMutexLocker locker(&m_analyzeMutex);
        snapshot = track->snapshot();
    }
    const QString path = snapshot.column(COLUMN_absolute_path);
    if (path.isEmpty())
        return;
    // A removed track that never got a row must not come back.
    if (snapshot.deletePending && !snapshot.inDatabase)
        return;
    // An empty root means no connected database holds this path.
    QString root = rootForPath(path);
    if (root.isEmpty() && snapshot.pathIsRelative && !snapshot.column(COLUMN_drive).isEmpty()) {
        // Its volume is not connected (unplugged): its rows live in the
        // volume's own database, which the load replaces when it returns.
        // The change stays in memory; a connection of this thread to the
        // vanished root goes.
        qDebug() << "Not saved while its volume is away:" << path;
        connectDB(snapshot.column(COLUMN_drive), false);
        return;
    }
    // Any other unplaced track is saved into the main database.
    if (root.isEmpty())
        root = m_mainDatabaseRoot;
    // A read-only database refuses the save here, before any transaction is opened.
    if (!canSaveInto(root, path))
        return;
    TrackMove move;
    TrackSnapshot moved;
    // A move needs a new path, and a pending delete takes precedence over it.
    const bool moving = !snapshot.deletePending && !snapshot.newPath.isEmpty();
    // A track that moves or lives in another database is saved on its own,
    // after the group so far.
    if (group && (moving || root != group->root)) {
        endSaveGroup(*group);
        group = nullptr;
    }
    // moveOf gives the target root and stored paths. A move to another database, or of a track
    // that has no row yet, is done by saveMovedTrack instead of the code below.
    if (moving) {
        move = moveOf(snapshot, root);
        moved = movedSnapshot(snapshot, move);
        if (move.root != root || !snapshot.inDatabase) {
            saveMovedTrack(track, moved, root, move);
            return;
        }
    }
    // With no connection the save is dropped silently.
    QSqlDatabase* db = connectDB(root, true);
    if (!db)
        return;
    // A volume's file comes from anywhere: its triggers and locks get a time
    // limit.
    std::optional<SaveDeadline> deadline;
    if (isVolumeDatabaseRoot(root))
        deadline.emplace(*db);
    // Statements are cached per database and connection generation. For a move, the moved state is
    // written under the old stored key, and the new stored key is the target. Otherwise the key is
    // the stored form of the path and there is no target.
    TrackSave save{TrackSaveStatements::of(*db, openedAs(root).generation), moving ? moved : snapshot,
                   moving ? move.oldStored : snapshot.absolutepath_2_db(), moving ? move.stored : QString()};
    // The group's first track opens the outer transaction and records its statements in the group.
    // Every grouped track, this one included, then works inside its own savepoint.
    if (group && !group->statements) {
        if (!stepAllowed("begin") || !save.statements.run(SaveStatement::Begin, {})) {
            TRACE(QStringLiteral("Unable to begin saving track %s"), path.toLocal8Bit().constData());
            return;
        }
        group->statements = &save.statements;
    }
    // Grouped saves nest as a savepoint that is released; a lone save is a plain BEGIN/COMMIT.
    const SaveStatement begin = group ? SaveStatement::Savepoint : SaveStatement::Begin;
    const SaveStatement commit = group ? SaveStatement::ReleaseSavepoint : SaveStatement::Commit;
    if (!stepAllowed("begin") || !save.statements.run(begin, {})) {
        TRACE(QStringLiteral("Unable to begin saving track %s"), path.toLocal8Bit().constData());
        if (deadline)
            qDebug() << "The library file could not be written; not saved:" << path;
        return;
    }
    // Beats and cues go first, then the track row. A failed insert does not stop the commit; it
    // only leaves the exists-in-database flag unset.
    FillBeatsTable(save);
    FillCuesTable(save);
    bool inserted = false;
    QString movedTo;
    if (snapshot.inDatabase)
        movedTo = UpdateDBTracksTags(save);
    else
        inserted = insertTrackRow(save);
    // An expired deadline counts as a failure even when the commit itself could still succeed.
    const bool late = deadline && deadline->expired();
    if (late || !stepAllowed("commit") || !save.statements.run(commit, {})) {
        TRACE(QStringLiteral("Unable to commit saving track %s"), path.toLocal8Bit().constData());
        if (late)
            qDebug() << "The save took too long and was given up; not saved:" << path;
        else if (deadline)
            qDebug() << "The library file could not be written; not saved:" << path;
        // Rolling back to the savepoint and then releasing it discards only this track's writes,
        // and the outer transaction stays open for the rest.
        if (group) {
            // The track's statements are undone; the group goes on.
            save.statements.run(SaveStatement::RollbackToSavepoint, {});
            save.statements.run(SaveStatement::ReleaseSavepoint, {});
        } else {
            save.statements.run(SaveStatement::Rollback, {});
        }
        return;
    }
    // The flag is set only after this track's writes were committed or released.
    if (inserted)
        track->SetTrackExistsInDatabase(true);
    // A moving track never gets here with a group, because the group was ended above. Its move is
    // therefore always committed below.
    if (group) {
        // Undone (with the flag) should the group's commit fail.
        group->paths.append(path);
        if (inserted)
            group->inserted.append(track);
        return;
    }
    // UpdateDBTracksTags returns the snapshot's new path whenever the row was updated, so a
    // pending delete (empty result) never commits a move.
    if (!movedTo.isEmpty())
        commitMove(*track, move, movedTo);
}

// A database opened read-only (a write-protected volume, a file that cannot
// be written) takes no save: the track is reported as not saved.
bool HPlaylistDatabase::canSaveInto(const QString& root, const QString& path)
{
    // No connection is not treated as read-only; the save then stops at its own connectDB check.
    QSqlDatabase* db = connectDB(root, true);
    if (!db)
        return true;
    sqlite3* handle = sqliteHandle(*db);
    // Read-only when the database was opened as a read-only file, or when SQLite reports main as
    // read-only (1). The -1 answer for an unknown schema counts as writable.
    const bool readOnly = openedAs(root).kind == ConnectionTarget::ReadOnlyFile
                          || (handle && sqlite3_db_readonly(handle, "main") == 1);
    if (!readOnly)
        return true;
    qDebug() << "The library file cannot be written; not saved:" << path;
    return false;
}

// Binds every column of a new row, keyed by save.storedPath. BPM is sent as a float and tags_read
// as 0 or 1, while the rating is bound as raw text. Returns false when the "row" step is
// disallowed or the insert fails.
bool HPlaylistDatabase::insertTrackRow(TrackSave& save)
{
    const TrackSnapshot& t = save.track;
    const bool inserted = stepAllowed("row")
        && save.statements.run(SaveStatement::InsertTrack,
                               {{":album", t.column(COLUMN_album)},
                                {":albumartist", t.column(COLUMN_album_artist)},
                                {":artist", t.column(COLUMN_artist)},
                                {":bitrate", t.column(COLUMN_bitrate)},
                                {":bpm", t.column(COLUMN_bpm).toFloat()},
                                {":max_val_gain", t.maxValGain},
                                {":comment", t.column(COLUMN_comment)},
                                {":composer", t.column(COLUMN_composer)},
                                {":coverimage", t.coverimage_2_db()},
                                {":title", t.column(COLUMN_title)},
                                {":tracknumber", t.column(COLUMN_tracknumber)},
                                {":drive", t.drive_2_db()},
                                {":filepath", t.filepath_2_db()},
                                {":filename", t.column(COLUMN_file_name)},
                                {":absolutepath", save.storedPath},
                                {":filetype", t.column(COLUMN_file_type)},
                                {":key", t.column(COLUMN_key)},
                                {":genre", t.column(COLUMN_genre)},
                                {":filesize", t.column(COLUMN_file_size)},
                                {":length", t.column(COLUMN_length)},
                                {":rating", t.column(COLUMN_rating)},
                                {":filedate", t.column(COLUMN_file_date)},
                                {":year", t.column(COLUMN_year)},
                                {":playcount", t.column(COLUMN_play_count)},
                                {":first_played", t.column(COLUMN_first_played)},
                                {":last_played", t.column(COLUMN_last_played)},
                                {":first_seen", t.column(COLUMN_first_seen)},
                                {":tags_read", t.tagsRead ? 1 : 0}});
    if (!inserted)
        TRACE(QStringLiteral("Unable to insert database entry for file"));
    return inserted;
}

// Only the first beat position is stored. With no beats, nothing happens, so an existing beat row
// is kept. The select is finished before the update or insert runs. The update leaves the time
// signature as stored, while a new row takes it from the track.
void HPlaylistDatabase::FillBeatsTable(TrackSave& save)
{
    const TrackSnapshot& t = save.track;
    if (t.beats.isEmpty() || !stepAllowed("beats"))
        return;
    TrackSaveStatements& statements = save.statements;
    bool hasRow = false;
    if (statements.run(SaveStatement::SelectBeat, {{":trackId", save.storedPath}}))
        hasRow = statements.query(SaveStatement::SelectBeat).next();
    statements.done(SaveStatement::SelectBeat);
    if (hasRow) {
        statements.run(SaveStatement::UpdateBeat, {{":bpmoffset", t.bpmOffset},
                                                   {":beatpos", t.beats.first()},
                                                   {":trackId", save.storedPath}});
        return;
    }
    if (!statements.run(SaveStatement::InsertBeat, {{":trackId", save.storedPath},
                                                    {":beatPos", t.beats.first()},
                                                    {":timesignature", t.timeSignature},
                                                    {":bpmoffset", t.bpmOffset}}))
        TRACE(QStringLiteral("Unable to insert database entry for file"));
}

// No cues deletes every cue row of the track. Otherwise existing rows are brought in line first,
// and then only the cue numbers not yet stored are inserted. For example, if stored is {1,2} and
// the track has {2,3}, then 1 is deleted, 2 is updated if changed, and 3 is inserted.
void HPlaylistDatabase::FillCuesTable(TrackSave& save)
{
    if (!stepAllowed("cues"))
        return;
    if (save.track.cues.isEmpty()) {
        if (!save.statements.run(SaveStatement::DeleteCues, {{":trackId", save.storedPath}}))
            TRACE(QStringLiteral("Unable to delete trackCues"));
        return;
    }
    const QSet<int> stored = CheckCueTableForTrack(save);
    for (const AudioCue& cue : save.track.cues) {
        if (stored.contains(cue.number))
            continue;
        if (!save.statements.run(SaveStatement::InsertCue, {{":trackId", save.storedPath},
                                                            {":cuename", cue.name},
                                                            {":cuenumber", cue.number},
                                                            {":cuepos", cue.seconds}}))
            TRACE(QStringLiteral("Unable to insert database entry for file"));
    }
}

// The returned set holds the cue numbers that have a row after this pass. If the select fails the
// set is empty, so every cue of the track is then inserted.
QSet<int> HPlaylistDatabase::CheckCueTableForTrack(TrackSave& save)
{
    struct Row {
        QString name;
        int number = 0;
        double seconds = 0.0;
    };
    // The stored rows are read once: a track with thousands of cues (an
    // imported library's) would otherwise read them all again per cue.
    QSet<int> stored;
    TrackSaveStatements& statements = save.statements;
    if (!statements.run(SaveStatement::SelectCues, {{":trackId", save.storedPath}}))
        return stored;
    // All rows are read and the select is finished before any delete or update is issued on the
    // same connection.
    QList<Row> rows;
    for (QSqlQueryDebugOnError& query = statements.query(SaveStatement::SelectCues); query.next();)
        rows.append({query.value(0).toString(), query.value(1).toInt(), query.value(2).toDouble()});
    statements.done(SaveStatement::SelectCues);

    const QString path = save.track.column(COLUMN_absolute_path);
    for (const Row& row : std::as_const(rows)) {
        const auto cue = save.track.cues.constFind(row.number);
        if (cue == save.track.cues.cend()) {
            statements.run(SaveStatement::DeleteCue, {{":trackId", save.storedPath}, {":cuenumber", row.number}});
            continue;
        }
        stored.insert(row.number);
        // Name and position are compared exactly. A cue whose file differs from the track's path
        // is rewritten even when the name and position match.
        const bool same = row.name == cue->name && row.seconds == cue->seconds && cue->file == path;
        if (!same)
            statements.run(SaveStatement::UpdateCue, {{":cuename", cue->name},
                                                      {":cuepos", cue->seconds},
                                                      {":trackId", save.storedPath},
                                                      {":cuenumber", cue->number}});
    }
    return stored;
}

// Cues, then beats, then the track row; each statement's result is ignored.
void HPlaylistDatabase::deleteRowsOf(TrackSave& save, const QString& storedPath)
{
    save.statements.run(SaveStatement::DeleteCues, {{":trackId", storedPath}});
    save.statements.run(SaveStatement::DeleteBeats, {{":trackId", storedPath}});
    save.statements.run(SaveStatement::DeleteTrack, {{":trackId", storedPath}});
}

// A pending delete removes all rows under the current key and returns empty. Otherwise the row is
// updated, and moved to newStored if that differs from the current key. The snapshot's new path is
// returned either way.
QString HPlaylistDatabase::UpdateDBTracksTags(TrackSave& save)
{
    const TrackSnapshot& t = save.track;
    if (t.deletePending) {
        deleteRowsOf(save, save.storedPath);
        return QString();
    }
    const QString newPath = t.newPath;
    // A new path whose stored form is the present one moves nothing: clearing
    // its place would delete the track's own rows.
    const bool moving = !save.newStored.isEmpty() && save.newStored != save.storedPath;
    if (moving) {
        deleteRowsOf(save, save.newStored);
        save.statements.run(SaveStatement::RekeyCues, {{":newTrackId", save.newStored}, {":trackId", save.storedPath}});
        save.statements.run(SaveStatement::RekeyBeats, {{":newTrackId", save.newStored}, {":trackId", save.storedPath}});
    }
    const bool updated = stepAllowed("row")
        && save.statements.run(SaveStatement::UpdateTrack,
                               {{":album", t.column(COLUMN_album)},
                                {":albumartist", t.column(COLUMN_album_artist)},
                                {":artist", t.column(COLUMN_artist)},
                                {":comment", t.column(COLUMN_comment)},
                                {":composer", t.column(COLUMN_composer)},
                                {":title", t.column(COLUMN_title)},
                                {":tracknumber", t.column(COLUMN_tracknumber)},
                                {":filename", t.column(COLUMN_file_name)},
                                {":genre", t.column(COLUMN_genre)},
                                {":rating", ratingValue(t.column(COLUMN_rating))},
                                {":playcount", t.column(COLUMN_play_count).toInt()},
                                {":length", t.column(COLUMN_length)},
                                {":first_played", t.column(COLUMN_first_played)},
                                {":last_played", t.column(COLUMN_last_played)},
                                {":bpm", t.column(COLUMN_bpm).toFloat()},
                                {":key", t.column(COLUMN_key)},
                                {":filedate", t.column(COLUMN_file_date)},
                                {":tags_read", t.tagsRead ? 1 : 0},
                                {":drive", t.drive_2_db()},
                                {":filepath", t.filepath_2_db()},
                                {":newabsolutepath", moving ? save.newStored : save.storedPath},
                                {":year", t.column(COLUMN_year)},
                                {":bitrate", t.column(COLUMN_bitrate)},
                                {":max_val_gain", t.maxValGain},
                                {":coverimage", t.coverimage_2_db()},
                                {":absolutepath", save.storedPath}});
    if (!updated)
        TRACE(QStringLiteral("updateQuery errors"));
    return newPath;
}

// Samples and recordings use the same check-then-insert, each with its own statements and
// placeholder.
void HPlaylistDatabase::SaveSampleToDB(QString path)
{
    saveListedPath(SaveStatement::SelectSample, SaveStatement::InsertSample, ":sampleId", path);
}

void HPlaylistDatabase::SaveRecordingToDB(QString path)
{
    saveListedPath(SaveStatement::SelectRecording, SaveStatement::InsertRecording, ":recordId", path);
}

// Lists a path in the main database only if it is not listed yet. With no connection or an empty
// path nothing happens. It runs without an explicit transaction.
void HPlaylistDatabase::saveListedPath(SaveStatement select, SaveStatement insert, const char* placeholder,
                                       const QString& path)
{
    QSqlDatabase* db = connectDB(m_mainDatabaseRoot, true);
    if (!db || path.isEmpty())
        return;
    TrackSaveStatements& statements = TrackSaveStatements::of(*db, openedAs(m_mainDatabaseRoot).generation);
    bool listed = false;
    if (statements.run(select, {{placeholder, path}}))
        listed = statements.query(select).next();
    statements.done(select);
    if (!listed && !statements.run(insert, {{placeholder, path}}))
        TRACE(QStringLiteral("Unable to insert database entry for file"));
}

} // namespace dj::dbase
