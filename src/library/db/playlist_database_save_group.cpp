// Saving many tracks in few transactions: the merge hands its new tracks
// over to be saved together, and the save worker writes each run of them in
// one transaction of the main database, a savepoint per track.
#include "library/db/playlist_database.h"

#include "library/db/playlist_database_track_save.h"
#include "library/db/save_to_database_thread.h"

#include "app/base/trace.h"

#include <QtCore/QDebug>
#include <QtCore/QMutexLocker>

#include <utility>

namespace dj::dbase {

void HPlaylistDatabase::UpdateTracksToSaveTogether(TrackList tracks)
{
    const QMutexLocker locker(&m_libraryMutex);
    if (m_saveThread) {
        m_saveThread->UpdateTracksList(tracks, true);
        return;
    }
    for (const TrackPtr& track : std::as_const(tracks)) {
        if (track)
            qDebug() << "The library has shut down; not saved:" << track->column(COLUMN_absolute_path);
    }
}

void HPlaylistDatabase::SaveTracksToDB(const TrackList& tracks)
{
    SaveGroup group;
    group.root = m_mainDatabaseRoot;
    for (const TrackPtr& track : tracks) {
        if (!track)
            continue;
        const QString path = track->column(COLUMN_absolute_path);
        if (track->isSample())
            SaveSampleToDB(path);
        else if (track->isRecording())
            SaveRecordingToDB(path);
        saveTrack(track, &group);
    }
    endSaveGroup(group);
}

void HPlaylistDatabase::endSaveGroup(SaveGroup& group)
{
    TrackSaveStatements* statements = std::exchange(group.statements, nullptr);
    const TrackList inserted = std::exchange(group.inserted, TrackList());
    const QStringList paths = std::exchange(group.paths, QStringList());
    if (!statements)
        return;
    if (saveStepAllowed("commit") && statements->run(SaveStatement::Commit, {}))
        return;
    TRACE(QStringLiteral("Unable to commit saving %d tracks"), int(paths.size()));
    statements->run(SaveStatement::Rollback, {});
    for (const TrackPtr& track : inserted)
        track->SetTrackExistsInDatabase(false);
    for (const QString& path : paths)
        qDebug() << "The tracks saved together were rolled back; not saved:" << path;
}

}  // namespace dj::dbase
