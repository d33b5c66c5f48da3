#pragma once
// The library's cover finder: a thread that finds the cover of each requested
// track (in the cover cache's unscaled store, the track's tags, a picture
// file beside the track or in the user folder's "Covers" folder, or the file
// its Coverimage column names), scales it per requested size into the cover
// cache and answers each request with updateCoverForTrack. A track without a
// cover gets one answer of size 0 x 0. The newest tracks are served first.
//
// The requests live under m_mutex, never held while a file is read. The loop
// decides to end under that mutex and marks itself ending, so a request added
// afterwards is told that the thread must be started again; the start marks
// it running before the thread runs, so a request made just after a start is
// never told so.
#include "library/db/track/track.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QThread>
#include <QtCore/QVariant>
#include <QtGui/QImage>

#include <atomic>
#include <functional>

namespace dj::dbase {

class CoverProviderThread : public QThread {
    Q_OBJECT
public:
    // One request: the size asked for and the requester's value, sent back
    // unchanged with the answer.
    struct SizeDataInfo {
        QSize size;
        QVariant data;
    };

    CoverProviderThread();
    // Stops after the current track and waits for the thread.
    ~CoverProviderThread() override;

    CoverProviderThread(const CoverProviderThread&) = delete;
    CoverProviderThread& operator=(const CoverProviderThread&) = delete;

    // Queues a request (any thread). A new track goes to the front and is
    // served next; a track still waiting is served next, after which serving
    // resumes where it was; an identical request (size and value) adds
    // nothing. True when the running loop will serve it; false when the
    // thread has ended or is ending, and must be started again.
    bool AddTrackToProcess(TrackPtr track, QSize size, QVariant data);
    // Waits for an ended or ending run to return, marks the loop running
    // (so requests from now on are served by it) and starts the thread at
    // the lowest priority.
    void startServing();
    // The serving loop (the thread's body).
    void ProcessCovers();
    // Finishes the current track, drops the rest and waits for the thread.
    void stop();
    // The finished flag: raised by stop() or once no request is left.
    bool stopped() const { return m_finished.load(); }
    // How many tracks wait to be served.
    int pendingCount();

    // Test hook, called in the thread: before each file read (tags or
    // picture file) with its path, and with an empty path right after the
    // loop found no request left and marked itself ending. Empty for none.
    enum class HookPoint { FileRead, StoreEmpty };
    using Hook = std::function<void(CoverProviderThread* thread, HookPoint point, const QString& path)>;
    static void setHook(Hook hook);

signals:
    void updateCoverForTrack(QString track, QSize resolution, QVariant data);

public slots:
    void stop_thread_recieved();

protected:
    void run() override;

private:
    // Takes the next track and its requests under the mutex; false (and
    // marks the loop ending) when no request is left.
    bool takeNextJob(TrackPtr& track, QList<SizeDataInfo>& requests);
    void Job_Process_Cover(const TrackPtr& track, QList<SizeDataInfo> requests);
    // The cover from the track's tags, or else the album's picture file,
    // which becomes the track's cover path.
    QImage findCover(const TrackPtr& track, const QString& path, QString& coverPath);
    void findAlbumFile(const TrackPtr& track, const QString& path, QString& coverPath);
    QImage loadPictureFile(const QString& file);
    void callHook(HookPoint point, const QString& path);

    std::atomic<bool> m_finished{true};
    QMutex m_mutex;  // guards the four members below and m_ending
    QHash<QString, QList<SizeDataInfo>> m_requests;
    QList<TrackPtr> m_queue;
    int m_nextIndex = 0;
    int m_savedIndex = -1;
    // True from the moment the loop decides to end until startServing()
    // starts it again (and before the first start).
    bool m_ending = true;
};

}  // namespace dj::dbase
