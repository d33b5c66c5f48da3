#include "library/models/listing/dir_thread.h"

#include <QtCore/QMutexLocker>

namespace dj::dbase {

DirThread::DirThread() = default;

DirThread::~DirThread()
{
    stop();
}

void DirThread::stop()
{
    {
        const QMutexLocker locker(&m_mutex);
        m_stop = true;
        m_wake.wakeAll();
    }
    wait();
}

bool DirThread::stopRequested() const
{
    const QMutexLocker locker(&m_mutex);
    return m_stop;
}

void DirThread::run()
{
    QMutexLocker locker(&m_mutex);
    while (!m_stop)
        m_wake.wait(&m_mutex);
}

} // namespace dj::dbase
