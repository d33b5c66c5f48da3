/*
 * Drains a track queue that other threads fill, on one worker thread. UpdateTracksList appends
 * under m_saveMutex and wakes run(), which takes the whole queue as a batch. It writes each track
 * through the library's single-track save, or writes a run of tracks queued together through
 * SaveTracksToDB in one call. Once a stop is requested, a progress callback runs before each
 * remaining track and may give up; the unwritten rest then goes back to the queue's head for
 * takeQueue(). stop() and the destructor both set the stop flag and wait for run() to return.
 */
#include "library/db/save_to_database_thread.h"

#include "library/db/playlist_database.h"
#include "library/models/types/worker_priority.h"

namespace dj::dbase {

namespace {

// One hook for every thread, atomic so that it may be set while a thread runs.
std::atomic<SaveToDatabaseThread::Hook> g_hook{nullptr};

} // namespace

SaveToDatabaseThread::SaveToDatabaseThread(HPlaylistDatabase* library)
    : QThread(nullptr)
    , m_library(library)
{
}

SaveToDatabaseThread::~SaveToDatabaseThread()
{
    {
        const std::lock_guard<std::mutex> locker(m_saveMutex);
        // Cleared first, so a thread that has not yet taken a callback gives up before its next
        // track instead of draining the queue.
        m_progressCallback = nullptr;
        m_progressContext = nullptr;
        m_stopRequested = true;
        m_queueChanged.notify_all();
    }
    wait();
}

void SaveToDatabaseThread::setHook(Hook hook)
{
    g_hook = hook;
}

void SaveToDatabaseThread::callHook(HookPoint point, const TrackPtr& track)
{
    if (const Hook hook = g_hook.load())
        hook(this, point, track);
}

void SaveToDatabaseThread::UpdateTracksList(TrackList tracks, bool together)
{
    const std::lock_guard<std::mutex> locker(m_saveMutex);
    // Membership is keyed by the track object, so every occurrence of that track in the next batch
    // counts as queued together.
    if (together) {
        for (const TrackPtr& track : std::as_const(tracks))
            m_together.insert(track.get());
    }
    m_saveQueue.append(tracks);
    m_queueChanged.notify_all();
}

void SaveToDatabaseThread::stop(ProgressCallback callback, void* context)
{
    {
        const std::lock_guard<std::mutex> locker(m_saveMutex);
        m_progressCallback = callback;
        m_progressContext = context;
        m_stopRequested = true;
        m_queueChanged.notify_all();
    }
    wait();
}

TrackList SaveToDatabaseThread::takeQueue()
{
    const std::lock_guard<std::mutex> locker(m_saveMutex);
    return std::exchange(m_saveQueue, TrackList());
}

bool SaveToDatabaseThread::waitForTracks()
{
    std::unique_lock<std::mutex> locker(m_saveMutex);
    // Woken by a queued track or a stop: a timed poll would leave a save or the shut-down waiting for its next round.
    m_queueChanged.wait(locker, [this] { return !m_saveQueue.isEmpty() || m_stopRequested; });
    // False only when the queue is empty and the stop is requested: a stop with tracks still
    // queued lets the loop drain them.
    return !m_saveQueue.isEmpty();
}

bool SaveToDatabaseThread::idle()
{
    const std::lock_guard<std::mutex> locker(m_saveMutex);
    // takeBatch empties the queue, so the batch flag keeps a batch that is still being written
    // from looking idle.
    return m_saveQueue.isEmpty() && !m_writingBatch;
}

TrackList SaveToDatabaseThread::takeBatch(QSet<const Track*>& together)
{
    const std::lock_guard<std::mutex> locker(m_saveMutex);
    m_writingBatch = true;
    together = std::exchange(m_together, QSet<const Track*>());
    return std::exchange(m_saveQueue, TrackList());
}

qsizetype SaveToDatabaseThread::groupEnd(const TrackList& batch, qsizetype from, const QSet<const Track*>& together)
{
    qsizetype end = from;
    // Stops at a null track, at a track not queued together, or after kGroupSize. Example: 600
    // tracks queued together are written as 250, 250 and 100.
    while (end < batch.size() && end - from < kGroupSize && batch[end] && together.contains(batch[end].get()))
        ++end;
    return end;
}

void SaveToDatabaseThread::endBatch(const TrackList& rest)
{
    const std::lock_guard<std::mutex> locker(m_saveMutex);
    // The given-up rest goes before tracks queued meanwhile, so arrival order is kept.
    m_saveQueue = rest + m_saveQueue;
    m_writingBatch = false;
}

bool SaveToDatabaseThread::reportProgress(int& done, int& total, qsizetype leftInBatch)
{
    // The callback and total are taken once, on the first step after the stop. Example: 3 tracks
    // left in the batch and 7 queued give a total of 10; before the fourth write done is 3, so the
    // callback gets 30.
    if (!m_callbackTaken) {
        const std::lock_guard<std::mutex> locker(m_saveMutex);
        m_callbackTaken = true;
        m_takenCallback = m_progressCallback;
        m_takenContext = m_progressContext;
        total = static_cast<int>(leftInBatch + m_saveQueue.size());
    }
    // Without a callback, the stop gives up at once and leaves the rest for takeQueue().
    if (!m_takenCallback)
        return false;
    const int percent = static_cast<int>(double(done) / double(total) * 100.0);
    if (!m_takenCallback(percent, m_takenContext))
        return false;
    ++done;
    return true;
}

void SaveToDatabaseThread::write(const TrackPtr& track)
{
    const QString path = track->column(COLUMN_absolute_path);
    // Samples and recordings get a save by path before the general track save.
    if (track->isSample())
        m_library->SaveSampleToDB(path);
    else if (track->isRecording())
        m_library->SaveRecordingToDB(path);
    m_library->SaveTrackToDB(track);
}

void SaveToDatabaseThread::run()
{
    lowerOwnPriority();
    int done = 0;
    int total = -1;
    while (waitForTracks()) {
        callHook(HookPoint::QueueFound, TrackPtr());
        QSet<const Track*> together;
        const TrackList batch = takeBatch(together);
        for (qsizetype i = 0; i < batch.size(); ++i) {
            if (m_stopRequested && !reportProgress(done, total, batch.size() - i)) {
                // Given up: the rest is handed back, so that takeQueue() names it.
                endBatch(batch.mid(i));
                return;
            }
            // After a stop, end equals i, so no group is formed and every track passes through
            // reportProgress. A group of one also falls through to the single write.
            if (const qsizetype end = m_stopRequested ? i : groupEnd(batch, i, together); end > i + 1) {
                const TrackList group = batch.mid(i, end - i);
                for (const TrackPtr& track : group)
                    callHook(HookPoint::BeforeWrite, track);
                m_library->SaveTracksToDB(group);
                for (const TrackPtr& track : group)
                    callHook(HookPoint::Written, track);
                // The loop's increment then moves i to the first track after the group.
                i = end - 1;
                continue;
            }
            callHook(HookPoint::BeforeWrite, batch[i]);
            // A null track is not written, but the hooks still see it.
            if (batch[i])
                write(batch[i]);
            callHook(HookPoint::Written, batch[i]);
        }
        endBatch(TrackList());
    }
}

} // namespace dj::dbase

#include "moc_save_to_database_thread.cpp"
