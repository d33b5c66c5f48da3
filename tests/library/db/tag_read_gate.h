#pragma once
// A test hook for the tag reading thread: holds the thread before a file once
// a number of files have started, and records the files read, the batches
// handed over (titles joined by spaces) and the remaining counts.
#include "library/db/file_info_thread.h"
#include "library/db/track/track.h"

#include <QtCore/QFileInfo>
#include <QtCore/QList>
#include <QtCore/QStringList>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <condition_variable>
#include <mutex>

namespace tag_read_gate {

// Holds the thread before a file once `allowed` files have started, and
// records what it reads and hands over.
class ReadGate {
public:
    void beforeFile(const QString& path)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_order.append(QFileInfo(path).completeBaseName());
        m_niceValue = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_order.size() <= m_allowed; });
    }
    void waitForFiles(qsizetype count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_order.size() >= count; });
    }
    void allow(qsizetype files)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_allowed = files;
        m_changed.notify_all();
    }
    void batch(const dj::dbase::TrackList& tracks)
    {
        QStringList names;
        for (const auto& track : tracks)
            names.append(track->column(dj::dbase::COLUMN_title));
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_batches.append(names.join(QLatin1Char(' ')));
    }
    void count(int remaining)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_counts.append(remaining);
    }
    QString order() const { return m_order.join(QLatin1Char(' ')); }
    QStringList batches() const { return m_batches; }
    QList<int> counts() const { return m_counts; }
    int niceValue() const { return m_niceValue; }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    qsizetype m_allowed = LLONG_MAX;
    QStringList m_order;
    QStringList m_batches;
    QList<int> m_counts;
    int m_niceValue = 0;
};

// Makes `gate` the tag thread's hook before each file.
inline void installReadGate(ReadGate& gate)
{
    dj::dbase::FileInfoThread::setHook(
        [&gate](dj::dbase::FileInfoThread*, dj::dbase::FileInfoThread::HookPoint point, const QString& path) {
            if (point == dj::dbase::FileInfoThread::HookPoint::BeforeFile)
                gate.beforeFile(path);
        });
}

} // namespace tag_read_gate
