// The library's side of tag reading: queueing files for the tag reading
// thread, merging its results into the library's tracks and relaying its
// progress.
#include "library/db/file_info_thread.h"
#include "library/db/playlist_database.h"

#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMutexLocker>

namespace dj::dbase {

namespace {

QMutex s_processTracksHookMutex;
HPlaylistDatabase::ProcessTracksHook s_processTracksHook;

}  // namespace

void HPlaylistDatabase::setProcessTracksHook(ProcessTracksHook hook)
{
    const QMutexLocker locker(&s_processTracksHookMutex);
    s_processTracksHook = std::move(hook);
}

void HPlaylistDatabase::ProcessTracks(QStringList paths, bool urgent)
{
    {
        const QMutexLocker locker(&s_processTracksHookMutex);
        if (s_processTracksHook && !s_processTracksHook(paths, urgent))
            return;
    }
    // Held throughout, so that two first calls make one thread and Cleanup
    // never takes the thread while it is being started again.
    const QMutexLocker locker(&m_libraryMutex);
    if (!m_fileInfoThread) {
        auto* thread = new FileInfoThread(paths, false);
        if (thread->thread() != this->thread())
            thread->moveToThread(this->thread());
        registerTrackMetaTypes();
        connect(thread, &QThread::finished, this, &HPlaylistDatabase::scan_tracks_thread_finished);
        connect(thread, &FileInfoThread::updateTracks, this, &HPlaylistDatabase::updateTracksSlot);
        connect(thread, &FileInfoThread::updateReadTagsNumber, this, &HPlaylistDatabase::updateTagsReadNumber);
        m_fileInfoThread = thread;
    } else if (!m_fileInfoThread->UpdateTracksToProcess(paths, urgent)) {
        return;  // the running loop reads them
    }
    // Not running, or its loop has ended: let it return, then run it again.
    m_fileInfoThread->wait();
    m_fileInfoThread->start(QThread::LowPriority);
    qDebug() << "Scan files tags Thread start: " << m_fileInfoThread;
}

FileInfoThread* HPlaylistDatabase::fileInfoThread() const
{
    const QMutexLocker locker(&m_libraryMutex);
    return m_fileInfoThread;
}

void HPlaylistDatabase::stopFileInfoThread()
{
    FileInfoThread* thread = nullptr;
    {
        const QMutexLocker locker(&m_libraryMutex);
        thread = m_fileInfoThread;
        m_fileInfoThread = nullptr;
    }
    if (!thread)
        return;
    disconnect(thread, &FileInfoThread::updateTracks, this, &HPlaylistDatabase::updateTracksSlot);
    thread->stop();
    delete thread;
}

void HPlaylistDatabase::updateTracksSlot(TrackList tracks, bool /*bOnlyCover*/)
{
    // The thread may be stopped and deleted at any moment by the library's
    // clean-up on another thread: only its address is printed.
    const void* thread = fileInfoThread();
    qDebug() << "updateTracksSlot : " << thread;
    if (!thread)
        return;
    TrackList merged;
    for (const TrackPtr& read : std::as_const(tracks)) {
        if (!read)
            continue;
        const QString path = read->column(COLUMN_absolute_path);
        if (path.isEmpty() || !QFileInfo::exists(path))
            continue;
        const TrackPtr track = m_allTracksValue(path);
        if (!track)
            continue;
        mergeReadTags(*read, *track);
        control_value value;
        value.text = path;
        value.extra = QVariant(0);
        emit send_ui_action(ACTION_database, 0, value);
        merged.append(track);
    }
    if (!merged.isEmpty())
        UpdateTracksToSaveTogether(merged);
    emit updateTracksTable(tracks, false);
}

void HPlaylistDatabase::mergeReadTags(const Track& read, Track& track)
{
    QList<std::pair<int, QString>> changes;
    for (int column : {COLUMN_artist, COLUMN_title, COLUMN_album, COLUMN_genre, COLUMN_year, COLUMN_comment,
                       COLUMN_tracknumber, COLUMN_composer, COLUMN_album_artist})
        changes.append({column, read.column(column)});
    // A Bpm set by the analysis or the user stays; an empty one, or the 0 a
    // deck's first load of an unknown file writes, takes the tag's.
    if (!(track.column(COLUMN_bpm).toDouble() > 0.0))
        changes.append({COLUMN_bpm, read.column(COLUMN_bpm)});
    // The headers' length never replaces the decoded one.
    if (!track.lengthExact()) {
        changes.append({COLUMN_length, read.column(COLUMN_length)});
        changes.append({COLUMN_bitrate, read.column(COLUMN_bitrate)});
    }
    track.setColumns(changes);
    track.setTagsLoaded(true);
    track.setTagsRead(true);
    SetGenreColor(track.getGenre());
}

void HPlaylistDatabase::updateSearchTable(const QString& folder)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Files only: a folder named like a music file ("Live.mp3") has no media
    // information to ask the engine for.
    const QFileInfoList entries = QDir(folder).entryInfoList(GetMusicTypeFileList(), QDir::Files);
    for (const QFileInfo& entry : entries)
        updateFileEntry(entry, now);
}

void HPlaylistDatabase::update(const QString& folder)
{
    QDir(folder).entryInfoList({QStringLiteral("*.*")});
}

void HPlaylistDatabase::updateTagsReadNumber(int remaining)
{
    control_value value;
    value.text = QString::number(remaining);
    emit send_ui_action(ACTION_tags_to_read_number, 0, value);
}

void HPlaylistDatabase::scan_tracks_thread_finished()
{
    qDebug() << "Scan file tags Thread finished normally: " << static_cast<const void*>(fileInfoThread());
    emit updateTracksTable(QString(), true);
}

} // namespace dj::dbase
