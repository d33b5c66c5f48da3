#pragma once
// The library's tag reader: a thread that reads the tags of queued files, one
// by one, and hands the results back as new tracks in batches of 11 (at once
// after an urgent request). The newest requests are read first. The library
// merges the results into its own tracks in the GUI thread.
//
// The queue lives under m_queueMutex, never held while a file is read. The
// loop decides to end under that mutex and marks itself ending, so a request
// added afterwards is told that the thread must be started again.
#include "library/db/track/track.h"

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThread>

#include <atomic>
#include <functional>

namespace dj::dbase {

class FileInfoThread : public QThread {
    Q_OBJECT
public:
    // Queues the paths in the given order (a repeated path keeps its repeats
    // in the reading order). No parent object.
    FileInfoThread(QStringList paths, bool onlyCover);
    // Stops after the current file and waits for the thread.
    ~FileInfoThread() override;

    FileInfoThread(const FileInfoThread&) = delete;
    FileInfoThread& operator=(const FileInfoThread&) = delete;

    // Adds a request (any thread). Paths not yet pending go to the front and
    // are read next; a single path already pending is read next, after which
    // reading resumes where it was. With `urgent` the batch goes out after
    // the next file. Returns true when no running loop will read the request
    // (the thread has ended or is ending): the caller then waits for the
    // thread and starts it again.
    bool UpdateTracksToProcess(QStringList paths, bool urgent);
    // The reading loop (the thread's body).
    void ProcessTracks();
    // Reads the current path into a new track of the batch.
    void Job_Process_Tracks();
    // Finishes the current file, drops the rest and waits for the thread.
    void stop();
    bool stopped() const { return m_stopped.load(); }
    // How many paths wait to be read.
    int pendingCount();

    // Test hook, called in the thread: before each file with its path, and
    // with an empty path right after the loop found the queue empty and
    // marked itself ending. Empty for none.
    enum class HookPoint { BeforeFile, QueueEmpty };
    using Hook = std::function<void(FileInfoThread* thread, HookPoint point, const QString& path)>;
    static void setHook(Hook hook);

signals:
    void updateTracks(dj::dbase::TrackList tracks, bool bOnlyCover);
    void updateReadTagsNumber(int remaining);
    void updateTableView();
    void updateCovers(dj::dbase::TrackPtr track);

public slots:
    void stop_thread_recieved();

protected:
    void run() override;

private:
    // Takes the next path under the mutex; false (and marks the loop ending)
    // when the queue is empty.
    bool takeNextPath();
    // The new track of the current path, its tags read.
    TrackPtr readCurrentTrack() const;
    void handOver();
    void callHook(HookPoint point, const QString& path);

    std::atomic<bool> m_stopped{false};
    QMutex m_queueMutex;
    QSet<QString> m_pendingPaths;
    QList<QString> m_pathOrder;
    QString m_currentPath;
    TrackList m_batch;
    bool m_urgent = false;
    bool m_onlyCover = false;
    int m_readIndex = 0;
    int m_resumeIndex = -1;
    // True from the moment the loop decides to end until the thread runs
    // again (and before the first run).
    bool m_ending = true;
};

} // namespace dj::dbase
