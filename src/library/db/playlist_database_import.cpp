// The folder import: the import thread is made on the first import and kept;
// its reports arrive queued in the library object's thread.
#include "library/db/playlist_database.h"
#include "library/db/audio_file_check.h"
#include "library/db/system_dirs_thread.h"

#include "library/models/types/supported_files.h"

#include <QtCore/QDebug>
#include <QtCore/QMutexLocker>
#include <QtCore/QThread>

#include <utility>

namespace dj::dbase {

void HPlaylistDatabase::PopulateFilesInDirs(QString folder, bool importOnly)
{
    if (m_sysDirsThread) {
        if (!m_sysDirsThread->UpdatePaths(folder, importOnly)) {
            // No run will take it: the last one has decided to end. Its
            // return is near; then the pool starts the thread again.
            m_sysDirsThread->wait();
            m_sysDirsThread->startThreadQueued();
        }
        return;
    }
    QStringList nameFilters;
    for (const QString& suffix : getTrackStringList())
        nameFilters.append(QStringLiteral("*.") + suffix);
    auto* thread = new SystemDirsThread();
    thread->init(folder, QDir::Files | QDir::NoSymLinks, QDir::Name, nameFilters, true, importOnly);
    thread->setFileCheck(&decodesAsAudio);
    registerTrackMetaTypes();
    connect(thread, &SystemDirsThread::unreadableFilesFound, this, &HPlaylistDatabase::unreadableFilesFound);
    connect(thread, &SystemDirsThread::dirTracksPopulated, this, &HPlaylistDatabase::sysDirsLoaded);
    connect(thread, &SystemDirsThread::indexedFilesNumbersSignal, this, &HPlaylistDatabase::indexedFilesSlot);
    connect(thread, &SystemDirsThread::saveFilesToDB, this, &HPlaylistDatabase::SaveScanedFilesToDB);
    connect(thread, &QThread::finished, this, &HPlaylistDatabase::sysDirsThreadFinished);
    {
        const QMutexLocker locker(&m_libraryMutex);
        m_sysDirsThread = thread;
    }
    thread->startThreadQueued();
}

void HPlaylistDatabase::SaveScanedFilesToDB(TrackList tracks)
{
    TrackList added;
    // A known record is skipped, not the end of the call: ending there would
    // leave the new records before it in the table but never stored.
    for (const TrackPtr& track : tracks) {
        bool inserted = false;
        m_allTracksInsertNew(track, &inserted);
        if (inserted)
            added.append(track);
    }
    if (!added.isEmpty())
        UpdateTracksToSave(added);
}

void HPlaylistDatabase::indexedFilesSlot(int number)
{
    control_value value;
    value.text = QString::number(number);
    emit send_ui_action(ACTION_update_tracks_indexes, 0, value);
}

void HPlaylistDatabase::unreadableFilesFound(QStringList paths)
{
    for (const QString& path : std::as_const(paths))
        m_unreadableImported.insert(path);
}

// A file that does not decode stays a track that is not analysed: its tags
// are not read, it is not queued for analysis, and the summary counts it.
void HPlaylistDatabase::sysDirsLoaded(TrackList tracks, bool importOnly)
{
    TrackList readable;
    for (const TrackPtr& track : std::as_const(tracks)) {
        if (m_unreadableImported.remove(track->column(COLUMN_absolute_path)))
            ++m_unreadableInFolder;
        else
            readable.append(track);
    }
    if (readable.isEmpty()) {
        if (m_unreadableInFolder > 0)
            emit send_ui_action(ACTION_scan_files_finished, 0, importSummary());
        return;
    }
    if (importOnly)
        updateAllTracks(readable);
    else
        AnalyzeImportedTracks(readable);
}

control_value HPlaylistDatabase::importSummary()
{
    control_value value;
    const int unreadable = std::exchange(m_unreadableInFolder, 0);
    if (unreadable == 1)
        value.text = QStringLiteral("1 file could not be read");
    else if (unreadable > 1)
        value.text = QStringLiteral("%1 files could not be read").arg(unreadable);
    return value;
}

void HPlaylistDatabase::updateAllTracks(TrackList tracks)
{
    QStringList paths;
    for (const TrackPtr& track : tracks) {
        const QString path = track->column(COLUMN_absolute_path);
        const TrackPtr known = m_allTracksValue(path);
        if (!known || !known->tagsLoaded())
            paths.append(path);
    }
    ProcessTracks(paths, false);
    emit send_ui_action(ACTION_scan_files_finished, 0, importSummary());
}

void HPlaylistDatabase::AnalyzeImportedTracks(TrackList tracks)
{
    updateAllTracks(tracks);
    if (tracks.isEmpty()) {
        emit show_stop_analyze(false);
        return;
    }
    for (const TrackPtr& track : tracks) {
        // Held per request, and a deck's waiting lookup goes first, so that
        // it waits for one request only.
        while (m_analyzeLookupsWaiting.load(std::memory_order_acquire) > 0)
            QThread::yieldCurrentThread();
        const QMutexLocker lock(&m_analyzeMutex);
        AnalyzeTrack(track->column(COLUMN_absolute_path), track->getFloatBpm(), 0, ANALYZE_background);
    }
    emit show_stop_analyze(true);
}

void HPlaylistDatabase::sysDirsThreadFinished() { qDebug() << "populate dir thread finished" << m_sysDirsThread; }

void HPlaylistDatabase::DeleteSysDirThread()
{
    SystemDirsThread* thread = nullptr;
    {
        const QMutexLocker locker(&m_libraryMutex);
        std::swap(thread, m_sysDirsThread);
    }
    if (!thread)
        return;
    thread->wait();
    delete thread;
}

void HPlaylistDatabase::stopSysDirsThread()
{
    {
        const QMutexLocker locker(&m_libraryMutex);
        if (m_sysDirsThread)
            m_sysDirsThread->stop_thread_recieved();
    }
    DeleteSysDirThread();
}

void HPlaylistDatabase::RemoveMusicFileType(QString extension)
{
    const QMutexLocker locker(&m_libraryMutex);
    m_musicFileTypes.removeOne(QStringLiteral("*.") + extension);
}

}  // namespace dj::dbase
