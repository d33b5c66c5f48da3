// The library's side of the cover finder: queueing cover requests, relaying
// its answers and stopping it at shut-down.
#include "library/db/cover_provider_thread.h"
#include "library/db/playlist_database.h"

#include <QtCore/QDebug>
#include <QtCore/QMutexLocker>

namespace dj::dbase {

void HPlaylistDatabase::ProcessTracksCover(QSharedPointer<Track> track, QSize size, QVariant data)
{
    // Held throughout, so that Cleanup never takes the thread while it is
    // being started again.
    const QMutexLocker locker(&m_libraryMutex);
    if (!m_coverThread) {
        auto* thread = new CoverProviderThread;
        if (thread->thread() != this->thread())
            thread->moveToThread(this->thread());
        connect(thread, &CoverProviderThread::updateCoverForTrack, this, &HPlaylistDatabase::updateCoverForTrack);
        m_coverThread = thread;
    }
    if (m_coverThread->AddTrackToProcess(track, size, data))
        return;  // the running loop serves it
    // Not running, or its loop has ended: let it return, then run it again.
    m_coverThread->startServing();
    qDebug() << "Scan files tags Thread start: " << m_coverThread;
}

CoverProviderThread* HPlaylistDatabase::coverThread() const
{
    const QMutexLocker locker(&m_libraryMutex);
    return m_coverThread;
}

void HPlaylistDatabase::stopCoverThread()
{
    CoverProviderThread* thread = nullptr;
    {
        const QMutexLocker locker(&m_libraryMutex);
        thread = m_coverThread;
        m_coverThread = nullptr;
    }
    if (!thread)
        return;
    thread->stop();
    delete thread;
}

}  // namespace dj::dbase
