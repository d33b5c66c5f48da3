// The library's side of a track's trip to a deck: the record of a file, its
// cues, its play count and the entries of the analysis queue.
#include "library/db/playlist_database.h"

#include "app/base/universal_separators.h"

#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QMutexLocker>

namespace dj::dbase {

namespace {

// GetMediaInfo turns a path into the record a deck loads. It normalizes the separators, looks the
// track up in the table and takes one of three paths. A file not in the table gets a fresh record
// and a tag read, and the caller gets back only its path and file name. A request with analyse set
// is handed to AnalyzeTrack. Any other request is filled from the stored track. AnalyzeTrack and
// RestartAnalyze first call an optional process-wide hook, then queue or restart the analysis;
// UpdateTrackPlayCount stamps the play dates and saves the track at once.
QMutex s_hookMutex;
HPlaylistDatabase::AnalyzeTrackHook s_analyzeHook;
HPlaylistDatabase::RestartAnalyzeHook s_restartHook;

// This loudness stays in any record that is returned before a known track fills it: an empty path,
// a new file or an analysis request.
constexpr float kNoLoudness = -9999.0f;

// The record of a file the library knows nothing of yet.
AUDIOTrackInfo unfilledRecord()
{
    AUDIOTrackInfo info;
    info.loudness = kNoLoudness;
    return info;
}

void fillMediaPart(AudioMediaInfo& media, const QString& key, const Track& track)
{
    media.path = key;
    media.fileName = track.column(COLUMN_file_name);
    media.artist = track.getArtist();
    media.title = track.getTitle();
    media.album = track.getAlbum();
    media.genre = track.getGenre();
    media.comment = track.getComment();
    media.composer = track.column(COLUMN_composer);
    media.albumArtist = track.column(COLUMN_album_artist);
    media.trackNumber = QString::number(track.getTrackNumber());
    media.bpm = track.getFloatBpm();
    media.length = track.column(COLUMN_length).toDouble();
    media.bitrate = track.column(COLUMN_bitrate).toDouble();
}

void fillAnalysisPart(AUDIOTrackInfo& info, const QString& key, const Track& track)
{
    const float bpm = track.getFloatBpm();
    const QVector<double> beats = track.beats();
    info.bpmResults.bpm = double(bpm);
    info.bpmResults.gridOffset = track.bpmOffset();
    info.bpmResults.beats.clear();
    for (double time : beats)
        info.bpmResults.beats.append(BeatInfo{time, bpm, 0.0f});
    info.bpmResults.timeSignature = track.timeSignature();
    info.bpmResults.path = key;
    info.beats = beats;
    info.gridValue = track.timeSignature();
    // An empty key column gives -1, so a track with no key is not reported with whatever getKey
    // returns.
    info.keyResults.key = track.column(COLUMN_key).isEmpty() ? -1 : track.getKey();
    info.gridOffset = track.bpmOffset();
    info.mediaInfoRead = track.isAnalyzed();
    info.loudness = track.maxValGain();
}

} // namespace

AUDIOTrackInfo HPlaylistDatabase::GetMediaInfo(QString path, bool analyse, int channel, enAnalyzePriority priority)
{
    // The counter is raised before blocking on the analysis mutex and lowered once the mutex is
    // held, so it counts only the lookups still waiting.
    m_analyzeLookupsWaiting.fetch_add(1, std::memory_order_acq_rel);
    const QMutexLocker lock(&m_analyzeMutex);
    m_analyzeLookupsWaiting.fetch_sub(1, std::memory_order_acq_rel);
    AUDIOTrackInfo info = unfilledRecord();
    if (path.isEmpty())
        return info;
    info.mediaInfo.path = path;
    const QString key = toUniversalSeparators(path);
    const TrackPtr track = m_allTracksValue(key);
    if (!track) {
        // A file the library meets for the first time: its tags are read
        // later, by the tag reading thread.
        const TrackPtr added = m_allTracksInsertNew(TrackPtr(new Track(QFileInfo(key), false, false)));
        ProcessTracks({key}, false);
        // The path and file name come from the new record's columns, not from the argument as
        // passed.
        info.mediaInfo.path = added->column(COLUMN_absolute_path);
        info.mediaInfo.fileName = added->column(COLUMN_file_name);
        return info;
    }
    // The record returned here is unfilled: its loudness is -9999 and only its path is set.
    if (analyse) {
        AnalyzeTrack(key, track->getFloatBpm(), channel, priority);
        return info;
    }
    if (!track->tagsLoaded())  // a deck waits for them: read them next
        ProcessTracks({track->column(COLUMN_absolute_path)}, true);
    // Beats and the analyzed flag are refreshed from the columns before the record copies them.
    track->UpdateBeats();
    track->CheckIsAnalyzed();
    fillMediaPart(info.mediaInfo, key, *track);
    fillAnalysisPart(info, key, *track);
    return info;
}

QMap<int, AudioCue> HPlaylistDatabase::GetTrackCueInfo(QString path)
{
    const TrackPtr track = m_allTracksValue(toUniversalSeparators(path));
    return track ? track->cues() : QMap<int, AudioCue>();
}

void HPlaylistDatabase::UpdateTrackPlayCount(QString path)
{
    // The path is used as given, so it must already be in the table's separator form to be found.
    const TrackPtr track = m_allTracksValue(path);
    if (!track)
        return;
    const int count = track->getPlayCount();
    const QString now = QDateTime::currentDateTime().toString(Qt::TextDate);
    QList<std::pair<int, QString>> changes;
    // First played is stamped only on the first play. With count 0 it writes first played, last
    // played and "1"; with count 4 it writes last played and "5".
    if (count == 0)
        changes.append({COLUMN_first_played, now});
    changes.append({COLUMN_last_played, now});
    changes.append({COLUMN_play_count, QString::number(count + 1)});
    track->setColumns(changes);
    track->SetDates();
    m_allTracksInsert(path, track);
    // Saved now: nothing else may save the track before the program ends.
    UpdateTracksToSave({track});
}

void HPlaylistDatabase::AnalyzeTrack(QString path, float bpm, int channel, enAnalyzePriority priority)
{
    // The hook is copied under the lock and called outside it. A hook that calls setAnalyzeHooks
    // then cannot deadlock on the mutex, and a replacement made during the call does not destroy
    // the running copy.
    AnalyzeTrackHook hook;
    {
        const QMutexLocker lock(&s_hookMutex);
        hook = s_analyzeHook;
    }
    if (hook)
        hook(path, bpm, channel, priority);
    // The request is queued whether or not a hook is set, and always after the hook has run.
    stAnalyzeTracksPriority request;
    request.path = path;
    request.priority = priority;
    request.channel = channel;
    request.bpmHint = bpm;
    queueAnalysis(request);
}

void HPlaylistDatabase::RestartAnalyze(int channel, bool restart)
{
    RestartAnalyzeHook hook;
    {
        const QMutexLocker lock(&s_hookMutex);
        hook = s_restartHook;
    }
    if (hook)
        hook(channel, restart);
    restartAnalysis(channel, restart);
}

void HPlaylistDatabase::setAnalyzeHooks(AnalyzeTrackHook analyze, RestartAnalyzeHook restart)
{
    // Both hooks are replaced together, and an empty one removes that hook.
    const QMutexLocker lock(&s_hookMutex);
    s_analyzeHook = std::move(analyze);
    s_restartHook = std::move(restart);
}

} // namespace dj::dbase
