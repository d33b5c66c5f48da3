/*
 * Reads tags in the worker thread and moves their results out as track batches. The constructor
 * and UpdateTracksToProcess fill the pending set and the ordered list. takeNextPath removes one
 * path from the list at m_readIndex, Job_Process_Tracks reads it into m_batch, and handOver emits
 * the batch. The queue fields are touched only under m_queueMutex. m_batch and m_currentPath
 * belong to the thread's loop alone.
 */
#include "library/db/file_info_thread.h"
#include "library/db/media_info_columns.h"

#include "library/models/types/worker_priority.h"
#include "library/models/tags/tags_management.h"

#include "app/base/block.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMutexLocker>

namespace dj::dbase {

namespace {

// Tracks handed over together when no urgent request is waiting.
constexpr qsizetype kBatchSize = 11;

// One hook shared by all instances. callHook copies it under this mutex and calls the copy outside
// the lock, so a hook may itself call setHook.
QMutex s_fileInfoHookMutex;
FileInfoThread::Hook s_fileInfoHook;

} // namespace

FileInfoThread::FileInfoThread(QStringList paths, bool onlyCover)
    : QThread(nullptr)
    , m_onlyCover(onlyCover)
{
    const QMutexLocker locker(&m_queueMutex);
    // A whole imported folder arrives at once: no rehashing on the way.
    m_pendingPaths.reserve(paths.size());
    m_pathOrder.reserve(paths.size());
    for (const QString& path : std::as_const(paths)) {
        m_pendingPaths.insert(path);
        m_pathOrder.append(path);
    }
}

FileInfoThread::~FileInfoThread()
{
    // The loop checks the flag only after each file, so wait() returns once the current file is
    // done.
    m_stopped = true;
    wait();
}

void FileInfoThread::setHook(Hook hook)
{
    const QMutexLocker locker(&s_fileInfoHookMutex);
    s_fileInfoHook = std::move(hook);
}

void FileInfoThread::callHook(HookPoint point, const QString& path)
{
    Hook hook;
    {
        const QMutexLocker locker(&s_fileInfoHookMutex);
        hook = s_fileInfoHook;
    }
    if (hook)
        hook(this, point, path);
}

bool FileInfoThread::UpdateTracksToProcess(QStringList paths, bool urgent)
{
    const QMutexLocker locker(&m_queueMutex);
    // Each request overwrites the flag; it is not accumulated.
    m_urgent = urgent;
    QStringList fresh;
    QSet<QString> seen;  // a whole imported folder may arrive: no quadratic search
    QString firstPending;
    for (const QString& path : std::as_const(paths)) {
        if (m_pendingPaths.contains(path)) {
            // Only the first already-pending path of the request is remembered, as the one to jump
            // to.
            if (firstPending.isNull())
                firstPending = path;
        } else if (!seen.contains(path)) {
            seen.insert(path);
            fresh.append(path);
        }
    }
    if (!fresh.isEmpty()) {
        // New paths (also those of a request that holds pending ones) are
        // read first.
        for (qsizetype i = fresh.size() - 1; i >= 0; --i) {
            m_pathOrder.prepend(fresh.at(i));
            m_pendingPaths.insert(fresh.at(i));
        }
        m_readIndex = 0;
    } else if (!firstPending.isNull()) {
        // Only a single-path request saves where reading was. For example, with the read index at
        // 3 and the path at 7, index 7 is read next, then reading goes on from 3.
        if (paths.size() == 1)
            m_resumeIndex = m_readIndex;
        m_readIndex = int(m_pathOrder.indexOf(firstPending));
    }
    return m_ending;
}

void FileInfoThread::run()
{
    Block block("virtual void dj::dbase::FileInfoThread::run()");
    lowerOwnPriority();
    ProcessTracks();
}

void FileInfoThread::ProcessTracks()
{
    m_stopped = false;
    {
        const QMutexLocker locker(&m_queueMutex);
        // Cleared under the mutex: from here on, a request is told that this loop will read it.
        m_ending = false;
    }
    while (takeNextPath()) {
        callHook(HookPoint::BeforeFile, m_currentPath);
        Job_Process_Tracks();
        // A stop mid-queue returns without emitting the gathered batch, the QueueEmpty hook or the
        // final count. Pending paths stay queued.
        if (m_stopped) {
            const QMutexLocker locker(&m_queueMutex);
            m_ending = true;
            return;
        }
    }
    callHook(HookPoint::QueueEmpty, QString());
    emit updateReadTagsNumber(0);
    if (!m_batch.isEmpty())
        handOver();
    m_stopped = true;
}

bool FileInfoThread::takeNextPath()
{
    const QMutexLocker locker(&m_queueMutex);
    if (m_pendingPaths.isEmpty() || m_pathOrder.isEmpty()) {
        // The two lists only part when a path was queued twice: nothing
        // that is still pending can be reached any more.
        m_pendingPaths.clear();
        m_ending = true;
        return false;
    }
    // An index past the end, left by a list that shrank, falls back to the front.
    if (m_readIndex < 0 || m_readIndex >= m_pathOrder.size())
        m_readIndex = 0;
    m_currentPath = m_pathOrder.takeAt(m_readIndex);
    m_pendingPaths.remove(m_currentPath);
    // The saved position applies once, right after the single-path jump.
    if (m_resumeIndex != -1) {
        m_readIndex = m_resumeIndex;
        m_resumeIndex = -1;
    }
    return true;
}

void FileInfoThread::Job_Process_Tracks()
{
    // An empty path adds no track to the batch.
    if (m_currentPath.isEmpty())
        return;
    m_batch.append(readCurrentTrack());
    bool urgent = false;
    int remaining = 0;
    {
        const QMutexLocker locker(&m_queueMutex);
        // Counted after the current path was taken, so the last file reports 0.
        remaining = int(m_pendingPaths.size());
        urgent = m_urgent;
        m_urgent = false;
    }
    emit updateReadTagsNumber(remaining);
    // Without urgency, the 11th track in the batch triggers the handover.
    if (urgent || m_batch.size() >= kBatchSize)
        handOver();
}

TrackPtr FileInfoThread::readCurrentTrack() const
{
    AudioMediaInfo info;
    audio::TagsManagement().readTags(m_currentPath, &info, m_onlyCover);
    // With onlyCover, the track comes back without tag columns.
    const TrackPtr track(new Track(QFileInfo(m_currentPath), false, false));
    if (m_onlyCover)
        return track;
    // A file without a title shows its name.
    if (info.title.isEmpty())
        info.title = QFileInfo(m_currentPath).completeBaseName();
    track->setColumns(mediaInfoColumns(info));
    return track;
}

void FileInfoThread::handOver()
{
    emit updateTracks(m_batch, m_onlyCover);
    m_batch.clear();
}

int FileInfoThread::pendingCount()
{
    const QMutexLocker locker(&m_queueMutex);
    return int(m_pendingPaths.size());
}

void FileInfoThread::stop()
{
    m_stopped = true;
    wait();
}

void FileInfoThread::stop_thread_recieved()
{
    // Only sets the flag and does not wait, so the caller returns before the current file is
    // finished.
    m_stopped = true;
}

} // namespace dj::dbase

#include "moc_file_info_thread.cpp"
