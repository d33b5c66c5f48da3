// What the decks and the browser change in the library's tracks while a DJ
// plays: BPM and key, beat grids, hot cues and the played marks; beside them
// the small read-side services: the row id of a title, the request of a
// file's media information and the music file name filters.
#include "library/db/media_info_columns.h"
#include "library/db/playlist_database.h"
#include "library/db/sql_query_debug_on_error.h"

#include "app/base/universal_separators.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMutexLocker>
#include <QtSql/QSqlDatabase>

namespace dj::dbase {

namespace {

// The track of the cue's file; null for a cue without a file.
TrackPtr trackOfCue(HPlaylistDatabase& library, const AudioCue& cue)
{
    return cue.file.isEmpty() ? TrackPtr() : library.m_allTracksValue(toUniversalSeparators(cue.file));
}

}  // namespace

void HPlaylistDatabase::UpdateTrackBPM(QString path, float bpm, int key)
{
    if (path.isEmpty())
        return;
    const QString tablePath = toUniversalSeparators(path);
    const TrackPtr track = m_allTracksValue(tablePath);
    if (!track)
        return;
    QList<std::pair<int, QString>> changes;
    if (bpm > -1.0f)
        changes.append({COLUMN_bpm, columnNumberText(double(bpm))});
    if (key >= 0)
        changes.append({COLUMN_key, QString::number(key)});
    track->setColumns(changes);
    track->CheckIsAnalyzed();
    m_allTracksInsert(tablePath, track);
}

void HPlaylistDatabase::UpdateTrackBeats(AUDIOBPMResults results)
{
    if (results.path.isEmpty())
        return;
    const QString tablePath = toUniversalSeparators(results.path);
    QVector<double> times;
    times.reserve(results.beats.size());
    for (const BeatInfo& beat : std::as_const(results.beats))
        times.append(beat.time);
    TrackPtr track;
    {
        // Before the table's lock, as everywhere; the save copies a track's
        // beats under it.
        const QMutexLocker analyze(&m_analyzeMutex);
        track = m_allTracksValue(tablePath);
        if (!track)
            return;
        track->setBeatGrid(times, results.timeSignature, results.gridOffset);
        track->CheckIsAnalyzed();
    }
    m_allTracksInsert(tablePath, track);
    UpdateTracksToSave({track});
}

void HPlaylistDatabase::UpdateTrackCues(AudioCue cue)
{
    if (const TrackPtr track = trackOfCue(*this, cue)) {
        track->setCue(cue);
        UpdateTracksToSave({track});
    }
}

void HPlaylistDatabase::DeleteTrackCue(AudioCue cue)
{
    if (const TrackPtr track = trackOfCue(*this, cue)) {
        track->removeCue(cue.number);
        UpdateTracksToSave({track});
    }
}

void HPlaylistDatabase::UpdatePlayedTrack(QString path)
{
    if (const TrackPtr track = m_allTracksValue(toUniversalSeparators(path)))
        track->setPlayedSinceStart(true);
}

void HPlaylistDatabase::ClearPlayedTracks()
{
    for (const TrackPtr& track : m_allTracksValues()) {
        if (track->playedSinceStart())
            track->setPlayedSinceStart(false);
    }
}

int HPlaylistDatabase::getTrackId(QSharedPointer<Track> track)
{
    if (!track)
        return -1;
    QSqlDatabase* db = MainDatabasePtr();
    if (!db)
        return -1;
    // The title is bound as a value: spliced into the text it could name a
    // column or end the statement.
    QSqlQueryDebugOnError query(*db);
    query.prepare(QStringLiteral("SELECT id FROM tracks WHERE title=:title"));
    query.bindValue(QStringLiteral(":title"), track->getTitle());
    if (!query.exec() || !query.next())
        return -1;
    return query.value(0).toString().toInt();
}

int HPlaylistDatabase::updateFileEntry(const QFileInfo& file, QDateTime /*date*/)
{
    control_value value;
    value.kind = VALUE_auto;
    value.text = file.canonicalFilePath();
    emit send_ui_action(ACTION_get_media_info, 0, value);
    return -1;
}

void HPlaylistDatabase::SetMusicFileTypeList(QStringList list)
{
    const QMutexLocker locker(&m_libraryMutex);
    m_musicFileTypes = std::move(list);
}

QStringList HPlaylistDatabase::GetMusicTypeFileList() const
{
    const QMutexLocker locker(&m_libraryMutex);
    return m_musicFileTypes;
}

}  // namespace dj::dbase
