/*
 * Runs the browser's track-list jobs on a pooled background thread. init() stores one job in
 * fields guarded by m_jobMutex and wakes run(). run() takes the job out of the slot with takeJob()
 * and passes it to runJob(), which picks the filter for its category. Each filter looks every
 * entry up through enterTrack() and gathers a Result of tracks plus the paths whose tags need
 * reading. It checks entryDone() between entries and ends in finishJob(), which emits the list and
 * queues the tag reads; stop() and the destructor set flags that cutShort() reads, so a job in
 * flight returns without emitting.
 */
#include "library/db/scan_tracks_folder_worker.h"

#include "library/db/playlist_database.h"
#include "library/db/search_type.h"
#include "library/models/types/playlist_formats.h"
#include "library/models/types/worker_priority.h"
#include "library/playlists/m3u_playlist.h"
#include "library/playlists/pls_playlist.h"
#include "library/playlists/xspf_playlist.h"

#include "app/base/app_settings.h"
#include "app/base/folders.h"
#include "app/base/universal_separators.h"

#include <QtCore/QDateTime>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

#include <memory>

namespace dj::dbase {

namespace {

// Guards s_workerHook, which setHook() writes and callHook() copies from any worker thread.
QMutex s_workerHookMutex;
ScanTracksFolderWorker::Hook s_workerHook;

// The keys finishJob() sends with updateTracksTable for the jobs that have no folder or file path
// of their own.
const QString kAllSongs = QStringLiteral("All Songs");
const QString kAllSamples = QStringLiteral("All Samples");
const QString kSamples = QStringLiteral("Samples");
const QString kMix = QStringLiteral("Mix");

// Picks the reader class from the format getFormat() reports; any other format gives nullptr, and
// LoadPlaylist() then ends the job without emitting.
std::unique_ptr<PlaylistFile> playlistReader(const QFileInfo& file)
{
    switch (getFormat(file)) {
    case PLAYLIST_M3U: return std::make_unique<M3UPlaylist>(file);
    case PLAYLIST_PLS: return std::make_unique<PLSPlaylist>(file);
    case PLAYLIST_XSPF: return std::make_unique<XSPFPlaylist>(file, false);
    default: return nullptr;
    }
}

}  // namespace

ThreadPool ScanTracksFolderWorker::m_threadPool(10);

// Registers the track types, so that the TrackList of updateTracksTable can travel from the worker
// thread through queued connections.
ScanTracksFolderWorker::ScanTracksFolderWorker() { registerTrackMetaTypes(); }

ScanTracksFolderWorker::~ScanTracksFolderWorker()
{
    {
        // Both flags are set under the mutex that takeJob()'s wait predicate reads, so the notify
        // cannot fall between the predicate check and the wait; m_stop makes a running job return
        // at its next entry, m_exit ends the loop.
        const std::lock_guard locker(m_jobMutex);
        m_exit = true;
        m_stop = true;
        m_jobWaiting.notify_all();
    }
    // The worker leaves the pool before wait() blocks until run() has returned; a job still
    // running emits nothing, as cutShort() now answers true.
    m_threadPool.remove(this);
    wait();
}

void ScanTracksFolderWorker::setHook(Hook hook)
{
    const QMutexLocker locker(&s_workerHookMutex);
    s_workerHook = std::move(hook);
}

// The hook is copied under the lock and called outside it, so the hook itself may call setHook()
// without a deadlock; an empty hook is skipped.
void ScanTracksFolderWorker::callHook(ScanTracksFolderWorker* worker, HookPoint point)
{
    Hook hook;
    {
        const QMutexLocker locker(&s_workerHookMutex);
        hook = s_workerHook;
    }
    if (hook)
        hook(worker, point);
}

void ScanTracksFolderWorker::init(CATEGORY category, QString folderPath, QString playlistPath)
{
    // The settings are read here, in the GUI thread, never by the worker.
    const QString recordDirectory =
        category == CATEGORY_recordings ? dj::global_settings.record.get().directory : QString();
    // All fields are replaced together under the lock, so a job not yet taken is overwritten
    // whole: init(folder A) then init(folder B) before the thread wakes runs only B. The notify
    // wakes takeJob(), whose predicate needs a non-empty folder or playlist path.
    const std::lock_guard locker(m_jobMutex);
    m_category = category;
    m_jobFolder = QDir(folderPath);
    m_jobFolderPath = folderPath;
    m_playlistPath = playlistPath;
    m_recordDirectory = recordDirectory;
    m_jobWaiting.notify_all();
}

void ScanTracksFolderWorker::StartThreadQueued() { m_threadPool.startThread(this); }

void ScanTracksFolderWorker::stop()
{
    const std::lock_guard locker(m_jobMutex);
    m_stop = true;
}

void ScanTracksFolderWorker::ScanFolder() {}

void ScanTracksFolderWorker::stopThreadReceived() {}

void ScanTracksFolderWorker::run()
{
    lowerOwnPriority();
    {
        const std::lock_guard locker(m_jobMutex);
        // Cleared once at thread start, so a stop() made before the pool started the thread does
        // not cancel its first job; a stop() made later stays in force for every job after it, as
        // nothing else clears the flag.
        m_stop = false;
    }
    Job job;
    // takeJob() blocks until a job is stored and returns false only after the destructor has set
    // m_exit.
    while (takeJob(job)) {
        callHook(this, HookPoint::JobStarted);
        runJob(job);
        callHook(this, HookPoint::JobEnded);
    }
    // Tells the pool this worker's slot is free, once the loop has ended.
    m_threadPool.threadEnded(this);
}

bool ScanTracksFolderWorker::takeJob(Job& job)
{
    std::unique_lock locker(m_jobMutex);
    // Woken by a job or the exit: a timed poll would hold back each listing and the destructor by up to a round.
    m_jobWaiting.wait(locker, [this] { return m_exit || !m_jobFolderPath.isEmpty() || !m_playlistPath.isEmpty(); });
    // The exit wins over a stored job: a job still in the slot when the destructor runs is
    // dropped.
    if (m_exit)
        return false;
    // Copied under the lock, so the job runs on values that a later init() from the GUI thread
    // cannot change mid-run.
    job.category = m_category;
    job.folder = m_jobFolder;
    job.folderPath = m_jobFolderPath;
    job.playlistPath = m_playlistPath;
    job.recordDirectory = m_recordDirectory;
    // Taken out of the slot now: a job stored while this one runs is next.
    m_jobFolderPath.clear();
    m_playlistPath.clear();
    return true;
}

void ScanTracksFolderWorker::runJob(const Job& job)
{
    if (cutShort())
        return;
    switch (job.category) {
    case CATEGORY_playlist_file:
    // Both playlist categories use the file path; the folder job uses the QDir, and the recordings
    // job uses the folder read from the settings in init().
    case CATEGORY_my_party: LoadPlaylist(job.playlistPath); break;
    case CATEGORY_folder: filterDir(job.folder); break;
    case CATEGORY_recordings: filterRecordings(job.recordDirectory); break;
    case CATEGORY_all_songs: filterAllSongs(); break;
    case CATEGORY_all_samples: filterAllSamples(); break;
    case CATEGORY_samples: filterLoopSamples(); break;
    default: break;
    }
}

bool ScanTracksFolderWorker::cutShort()
{
    // Read under the lock, since stop() and the destructor write the flags from other threads.
    const std::lock_guard locker(m_jobMutex);
    return m_stop || m_exit;
}

bool ScanTracksFolderWorker::entryDone()
{
    // The hook runs before the check, so a test can call stop() from it and see the job end at
    // that very entry.
    callHook(this, HookPoint::EntryDone);
    return !cutShort();
}

void ScanTracksFolderWorker::finishJob(const Result& result, const QString& key, bool urgent)
{
    // A stop after the last entry still suppresses both the signal and the tag reads.
    if (cutShort())
        return;
    emit updateTracksTable(result.tracks, key);
    // urgent is true only for playlist jobs; the other filters pass false.
    if (!result.toRead.isEmpty())
        HPlaylistDatabase::getInstance()->ProcessTracks(result.toRead, urgent);
}

QFileInfoList ScanTracksFolderWorker::musicEntries(const QDir& folder)
{
    // One "*.<suffix>" pattern per supported file type.
    const QStringList patterns = HPlaylistDatabase::getInstance()->GetMusicTypeFileList();
    // AllEntries also lists sub-folders whose names match a pattern; filterDir() skips them with
    // isDir().
    return folder.entryInfoList(patterns, QDir::AllEntries, QDir::Name | QDir::IgnoreCase);
}

TrackPtr ScanTracksFolderWorker::enterTrack(HPlaylistDatabase* db, const QString& path, bool isSample, bool isRecording,
                                            bool* entered)
{
    *entered = false;
    // A path already in the table of all tracks returns that track unchanged; otherwise a track
    // built from the file is inserted, and the flag pointer lets the insert report itself.
    if (TrackPtr known = db->m_allTracksValue(path))
        return known;
    return db->m_allTracksInsertNew(TrackPtr::create(QFileInfo(path), isSample, isRecording), entered);
}

bool ScanTracksFolderWorker::fileDateChanged(const TrackPtr& track, const QString& path)
{
    // The file's modification time is turned into the column's text form, so the two compare as
    // strings; the column is updated as a side effect.
    const QString fileDate = trackDateText(QFileInfo(path).lastModified());
    if (track->column(COLUMN_file_date) == fileDate)
        return false;
    track->setColumn(COLUMN_file_date, fileDate);
    return true;
}

void ScanTracksFolderWorker::filterDir(const QDir& folder)
{
    emit notifyLoadingMessage(folder.absolutePath());
    HPlaylistDatabase* db = HPlaylistDatabase::getInstance();
    Result result;
    for (const QFileInfo& entry : musicEntries(folder)) {
        if (!entry.isDir()) {
            // The lookup key takes universal separators, the same form the key of the finished
            // list uses.
            const QString path = toUniversalSeparators(entry.filePath());
            bool entered = false;
            const TrackPtr track = enterTrack(db, path, false, false, &entered);
            // Only a new track is handed to UpdateTracksToSave.
            if (entered)
                db->UpdateTracksToSave(TrackList{track});
            // A file is queued for a tag read when it is new, its tags were never read or its date
            // changed; thanks to ||, fileDateChanged() runs, and may rewrite the column, only when
            // the first two tests are false.
            if (entered || !track->tagsRead() || fileDateChanged(track, path))
                result.toRead.append(track->column(COLUMN_absolute_path));
            result.tracks.append(track);
        }
        if (!entryDone())
            return;
    }
    finishJob(result, toUniversalSeparators(folder.absolutePath()), false);
}

void ScanTracksFolderWorker::LoadPlaylist(const QString& path)
{
    if (cutShort())
        return;
    const QFileInfo file(path);
    // An unreadable file still emits an empty list under its path.
    if (!file.isReadable()) {
        emit updateTracksTable(TrackList(), path);
        return;
    }
    const std::unique_ptr<PlaylistFile> reader = playlistReader(file);
    if (!reader)
        return;
    HPlaylistDatabase* db = HPlaylistDatabase::getInstance();
    // The playlist is registered with the library before its entries are looked up.
    db->AddPlaylist(reader.get());
    Result result;
    for (const QString& entry : reader->GetTracksPaths()) {
        bool entered = false;
        const TrackPtr track = enterTrack(db, entry, false, false, &entered);
        // Unlike a folder scan, a known track with unread tags is not queued here; only new tracks
        // and changed dates are.
        if (entered || fileDateChanged(track, entry))
            result.toRead.append(track->column(COLUMN_absolute_path));
        result.tracks.append(track);
        if (!entryDone())
            return;
    }
    finishJob(result, path, true);
}

void ScanTracksFolderWorker::filterAllSongs()
{
    HPlaylistDatabase* db = HPlaylistDatabase::getInstance();
    Result result;
    int total = 0;
    const QDateTime now = QDateTime::currentDateTime();
    // With SEARCH_ALL the selection gives every track that is neither a sample nor a recording,
    // over a span from 100 years back to now.
    db->m_allTracksSelectAccordingToDate(result.tracks, total, now.addYears(-100), now, SEARCH_ALL, QString());
    // Only tracks whose tags are unread go to toRead; file dates are not compared here.
    for (const TrackPtr& track : std::as_const(result.tracks)) {
        if (!track->tagsRead())
            result.toRead.append(track->column(COLUMN_absolute_path));
        if (!entryDone())
            return;
    }
    finishJob(result, kAllSongs, false);
}

bool ScanTracksFolderWorker::addSamples(const QString& folder, bool universal, Result& result)
{
    HPlaylistDatabase* db = HPlaylistDatabase::getInstance();
    for (const QFileInfo& entry : musicEntries(QDir(folder))) {
        // canonicalFilePath() resolves links and is empty when the file no longer exists.
        const QString canonical = entry.canonicalFilePath();
        if (!canonical.isEmpty()) {  // gone since it was listed
            // The all-samples job keeps the canonical path as is, while the loop-samples job
            // converts it to universal separators.
            const QString path = universal ? toUniversalSeparators(canonical) : canonical;
            TrackPtr track;
            // When CheckAndAddSample returns true, the file is entered as a sample track; when it
            // returns false, only a track already in the table is listed, and an unknown file is
            // left out.
            if (db->CheckAndAddSample(path)) {
                bool entered = false;
                track = enterTrack(db, path, true, false, &entered);
                if (entered)
                    result.toRead.append(track->column(COLUMN_absolute_path));
            } else {
                track = db->m_allTracksValue(path);
            }
            if (track)
                result.tracks.append(track);
        }
        if (!entryDone())
            return false;
    }
    return true;
}

void ScanTracksFolderWorker::filterAllSamples()
{
    Result result;
    // Both folders fill one Result in turn; a cut during the first skips the second folder and the
    // emit.
    if (!addSamples(dj::get_application_directory() + QStringLiteral("/samples"), false, result) ||
        !addSamples(dj::get_loop_samples_directory(), false, result))
        return;
    finishJob(result, kAllSamples, false);
}

void ScanTracksFolderWorker::filterLoopSamples()
{
    Result result;
    if (!addSamples(dj::get_loop_samples_directory(), true, result))
        return;
    finishJob(result, kSamples, false);
}

void ScanTracksFolderWorker::filterRecordings(const QString& recordDirectory)
{
    HPlaylistDatabase* db = HPlaylistDatabase::getInstance();
    Result result;
    // An empty setting would list the working folder.
    const QFileInfoList entries = recordDirectory.isEmpty() ? QFileInfoList() : musicEntries(QDir(recordDirectory));
    for (const QFileInfo& entry : entries) {
        const QString canonical = entry.canonicalFilePath();
        if (!canonical.isEmpty()) {  // gone since it was listed
            const QString path = toUniversalSeparators(canonical);
            // Called for every listed file, whatever the table holds; the track is then looked up
            // or entered with the recording flag.
            db->CheckAndAddRecord(path);
            // A track the table holds keeps its record (cues, grid, counts);
            // only a path the table lacks gets a new recording track.
            bool entered = false;
            const TrackPtr track = enterTrack(db, path, false, true, &entered);
            // Every recording is queued for a tag read, known or new, unlike in the other jobs.
            result.toRead.append(track->column(COLUMN_absolute_path));
            result.tracks.append(track);
        }
        if (!entryDone())
            return;
    }
    finishJob(result, kMix, false);
}

}  // namespace dj::dbase

#include "moc_scan_tracks_folder_worker.cpp"
