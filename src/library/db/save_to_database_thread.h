#pragma once
// The library's writer: a thread that saves the queued tracks one by one, in
// arrival order, through the library's single-track save. Callers only append
// to the queue. At shut-down stop() lets it save what is still queued while a
// progress callback reports the percentage and may give up.
#include "library/db/track/track.h"

#include <QtCore/QSet>
#include <QtCore/QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace dj::dbase {

class HPlaylistDatabase;

class SaveToDatabaseThread : public QThread {
    Q_OBJECT
public:
    using ProgressCallback = bool (*)(int, void*);

    // Writes through `library`, which outlives the thread. No parent object.
    explicit SaveToDatabaseThread(HPlaylistDatabase* library);
    // Without a stop() first the rest of the queue is dropped.
    ~SaveToDatabaseThread() override;

    SaveToDatabaseThread(const SaveToDatabaseThread&) = delete;
    SaveToDatabaseThread& operator=(const SaveToDatabaseThread&) = delete;

    // Appends to the queue (any thread); a track may be queued more than once.
    // Tracks queued `together` (a merge's) are written in groups of up to
    // kGroupSize per transaction through the library's SaveTracksToDB, except
    // once the stop is requested.
    void UpdateTracksList(TrackList tracks, bool together = false);
    static constexpr qsizetype kGroupSize = 250;
    // Saves the rest of the queue, calling `callback(percent, context)` before
    // each track (false gives up), and returns once the thread has ended.
    void stop(ProgressCallback callback, void* context);
    bool stopRequested() const { return m_stopRequested.load(); }
    // The tracks no pass took (queued after the thread ended, or given up).
    TrackList takeQueue();
    // Nothing queued and no batch being written (any thread).
    bool idle();

    // Test and benchmark hooks: called once the thread has found the queue
    // non-empty, before it takes it, and before and after each track is
    // written.
    enum class HookPoint { QueueFound, BeforeWrite, Written };
    using Hook = void (*)(SaveToDatabaseThread* thread, HookPoint point, const TrackPtr& track);
    static void setHook(Hook hook);

signals:
    void FileSaved();

protected:
    void run() override;

private:
    // Blocks until the queue has tracks (true) or it is empty with the stop
    // requested (false).
    bool waitForTracks();
    // The queue, and which of its tracks were queued together.
    TrackList takeBatch(QSet<const Track*>& together);
    // The tracks from `from` on that were queued together, up to kGroupSize.
    static qsizetype groupEnd(const TrackList& batch, qsizetype from, const QSet<const Track*>& together);
    // Ends the batch in hand; `rest` (given up) goes back to the queue's head.
    void endBatch(const TrackList& rest);
    // The progress step before a track once the stop is requested; false ends
    // the thread.
    bool reportProgress(int& done, int& total, qsizetype leftInBatch);
    void write(const TrackPtr& track);
    void callHook(HookPoint point, const TrackPtr& track);

    HPlaylistDatabase* m_library;
    std::atomic<bool> m_stopRequested{false};
    // Standard types: the sanitizer sees the wait's unlock (Qt's is not
    // instrumented).
    std::mutex m_saveMutex;
    std::condition_variable m_queueChanged;
    TrackList m_saveQueue;
    QSet<const Track*> m_together;
    bool m_writingBatch = false;
    ProgressCallback m_progressCallback = nullptr;
    void* m_progressContext = nullptr;
    bool m_callbackTaken = false;
    ProgressCallback m_takenCallback = nullptr;
    void* m_takenContext = nullptr;
};

} // namespace dj::dbase
