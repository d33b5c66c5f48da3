/*
 * Counts free slots under one lock: startThread starts a thread while a slot is free and otherwise
 * queues it, and threadEnded passes the ending thread's slot straight to the oldest waiting
 * thread.
 */
#include "library/db/thread_pool.h"

#include <QtCore/QThread>

namespace dj::dbase {

// A negative size counts as zero.
ThreadPool::ThreadPool(int size) : m_freeSlots(size < 0 ? 0 : size) {}

void ThreadPool::startThread(QThread* thread)
{
    const QMutexLocker locker(&m_lock);
    if (m_freeSlots > 0) {
        thread->start(QThread::LowPriority);
        --m_freeSlots;
        return;
    }
    m_waiting.append(thread);
}

void ThreadPool::threadEnded(QThread* /*thread*/)
{
    const QMutexLocker locker(&m_lock);
    if (!m_waiting.isEmpty()) {
        // The slot passes to the waiting thread, so the free count stays the same.
        m_waiting.takeFirst()->start(QThread::LowPriority);
        return;
    }
    ++m_freeSlots;
}

bool ThreadPool::remove(QThread* thread)
{
    const QMutexLocker locker(&m_lock);
    return m_waiting.removeAll(thread) > 0;
}

int ThreadPool::freeSlots()
{
    const QMutexLocker locker(&m_lock);
    return m_freeSlots;
}

int ThreadPool::waitingCount()
{
    const QMutexLocker locker(&m_lock);
    return static_cast<int>(m_waiting.size());
}

}  // namespace dj::dbase
