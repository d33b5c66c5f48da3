#include "library/models/listing/dir_thread.h"

namespace dj::dbase {

DirThread::DirThread() = default;

DirThread::~DirThread()
{
    stop();
}

void DirThread::stop()
{
    {
        const std::lock_guard<std::mutex> locker(m_mutex);
        m_stop = true;
        m_wake.notify_all();
    }
    wait();
}

bool DirThread::stopRequested() const
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    return m_stop;
}

void DirThread::run()
{
    std::unique_lock<std::mutex> locker(m_mutex);
    m_wake.wait(locker, [this] { return m_stop; });
}

} // namespace dj::dbase
