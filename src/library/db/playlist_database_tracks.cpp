// The all-tracks table of the library object and the database a path
// belongs to.
#include "library/db/playlist_database.h"

#include "library/models/types/browser_tree_artists.h"

#include <QtCore/QMutexLocker>
#include <QtSql/QSqlDatabase>

#include <utility>

namespace dj::dbase {

bool HPlaylistDatabase::m_allTracksContains(QString path)
{
    const QMutexLocker lock(&m_allTracksMutex);
    return m_allTracks.contains(path);
}

// Replaces any track already stored under the path. The artist is noted after the table's lock is
// released.
void HPlaylistDatabase::m_allTracksInsert(QString path, TrackPtr track)
{
    {
        const QMutexLocker lock(&m_allTracksMutex);
        m_allTracks.insert(path, track);
    }
    if (track)
        BrowserTreeArtists::noteArtist(track->getArtist());
}

// Insert only if absent. When the path is already present, the stored track is returned and
// inserted stays false; a null track returns null. Example: two tracks with the same path, the
// second call returns the first track.
TrackPtr HPlaylistDatabase::m_allTracksInsertNew(TrackPtr track, bool* inserted)
{
    if (inserted)
        *inserted = false;
    if (!track)
        return track;
    // The key is the column as stored, with no separator conversion.
    const QString path = track->column(COLUMN_absolute_path);
    // Asked before the table's lock is taken: the probe takes its own.
    if (IsPathOnRemovableDrive(path))
        track->Set_Path_is_relative(true);
    {
        const QMutexLocker lock(&m_allTracksMutex);
        const auto found = m_allTracks.constFind(path);
        if (found != m_allTracks.cend())
            return found.value();
        m_allTracks.insert(path, track);
    }
    if (inserted)
        *inserted = true;
    // Noted only when this track really entered the table.
    BrowserTreeArtists::noteArtist(track->getArtist());
    return track;
}

TrackPtr HPlaylistDatabase::m_allTracksValue(QString path)
{
    const QMutexLocker lock(&m_allTracksMutex);
    return m_allTracks.value(path);
}

void HPlaylistDatabase::m_allTracksRemove(QString path)
{
    const QMutexLocker lock(&m_allTracksMutex);
    m_allTracks.remove(path);
}

// The table and the search index are swapped into locals under their own locks, taken one after
// the other and never nested.
void HPlaylistDatabase::m_allTracksClear()
{
    QHash<QString, TrackPtr> dropped;
    {
        const QMutexLocker lock(&m_allTracksMutex);
        dropped.swap(m_allTracks);
    }
    TrackSearchIndex droppedIndex;
    {
        const QMutexLocker lock(&m_searchIndexMutex);
        std::swap(droppedIndex, m_searchIndex);
        m_searchPreparer.drop();
    }
    // The tracks that nobody else holds are destroyed here, outside the lock.
}

TrackList HPlaylistDatabase::m_allTracksValues()
{
    const QMutexLocker lock(&m_allTracksMutex);
    return m_allTracks.values();
}

// Returns the first registered root that occurs anywhere in the path, in the hash's key order;
// empty roots are skipped. The keys are copied so that the search runs without the connections
// lock.
QString HPlaylistDatabase::rootForPath(const QString& path) const
{
    QStringList roots;
    {
        const QMutexLocker locker(&m_connectionsMutex);
        roots = m_databases.keys();
    }
    for (const QString& root : std::as_const(roots)) {
        if (!root.isEmpty() && path.contains(root))
            return root;
    }
    return QString();
}

// False when no root matches or connectDB returns null. Otherwise the found connection is assigned
// to the caller's handle.
bool HPlaylistDatabase::GetDBforPath(const QString& path, QSqlDatabase& database)
{
    const QString root = rootForPath(path);
    if (root.isEmpty())
        return false;
    QSqlDatabase* db = connectDB(root, true);
    if (!db)
        return false;
    database = *db;
    return true;
}

} // namespace dj::dbase
