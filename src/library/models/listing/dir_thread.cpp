/*
 * Runs the browser tree's folder lister. Callers on other threads queue requests under one mutex,
 * and run() sleeps on the condition variable until a request or a stop arrives. Each round takes a
 * request, frees its path for new requests and copies the volume lister, all under the lock. It
 * then lists without the lock and reports the result through itemReady from the listing thread.
 * stop() sets the flag under the lock, then waits for run() to return.
 */
#include "library/models/listing/dir_thread.h"

#include "library/models/types/worker_priority.h"

#include <QtCore/QCollator>

#include <algorithm>

namespace dj::dbase {

namespace {

// Both names are pseudo paths for the file-system roots; list() checks them before any disk
// access.
bool isDrivesPath(const QString& path) { return path == QLatin1String("Drives") || path == QLatin1String("Drives2"); }

// The volume folders as entries, sorted by folder name ignoring case in the
// user's locale (the order of the tree's own listings).
QList<QFileInfo> volumeEntries(const QStringList& folders)
{
    QList<QFileInfo> entries;
    for (const QString& folder : folders) {
        const QFileInfo entry(folder);
        if (entry.isDir())
            entries.append(entry);
    }
    // QCollator follows the default locale; ignoring case makes "music" and "Music" equal, and
    // stable_sort then keeps their given order.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(), [&collator](const QFileInfo& a, const QFileInfo& b) {
        return collator.compare(a.fileName(), b.fileName()) < 0;
    });
    return entries;
}

}  // namespace

DirThread::DirThread() = default;

DirThread::~DirThread() { stop(); }

QString DirThread::volumesPath() { return QStringLiteral("/Volumes/"); }

void DirThread::AddItemToQueue(QString path, QFlags<QDir::Filter> filters, QFlags<QDir::SortFlag> sort,
                               QStringList nameFilters)
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    // A path already waiting drops the new request even when its filters differ, so the first
    // request's filters are the ones used.
    if (m_queuedPaths.contains(path))
        return;
    m_queuedPaths.insert(path);
    m_queue.append(DirInfo(std::move(path), filters, sort, std::move(nameFilters)));
    m_wake.notify_all();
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

void DirThread::setVolumeFolderLister(VolumeFolderLister lister)
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    m_volumeLister = std::move(lister);
}

void DirThread::run()
{
    lowerOwnPriority();
    for (;;) {
        DirInfo request;
        VolumeFolderLister volumes;
        {
            std::unique_lock<std::mutex> locker(m_mutex);
            // Woken by a request or a stop: a timed poll would leave a folder unlisted, and stop() blocked, until its next round.
            m_wake.wait(locker, [this] { return m_stop || !m_queue.isEmpty(); });
            if (m_stop)
                return;
            // takeLast serves the most recently queued request first.
            request = m_queue.takeLast();
            // The path is freed before listing, so a new request for the same folder can queue
            // while this one is being listed.
            m_queuedPaths.remove(request.path);
            // The lister is copied under the lock, so setVolumeFolderLister can replace it while a
            // listing runs.
            volumes = m_volumeLister;
        }
        // Listing runs outside the lock, so AddItemToQueue never waits on disk access.
        emit itemReady(list(request, volumes));
    }
}

BrowserTreeInfoPtr DirThread::list(const DirInfo& request, const VolumeFolderLister& volumes) const
{
    auto info = BrowserTreeInfoPtr::create();
    info->path = request.path;
    if (isDrivesPath(request.path)) {
        info->entries = QDir::drives();
        return info;  // not a real path: no modification time
    }
    if (request.path.isEmpty())
        return info;  // QDir would list the working folder
    // Without an installed lister, "/Volumes/" is listed as an ordinary folder with the request's
    // filters.
    if (request.path == volumesPath() && volumes)
        info->entries = volumeEntries(volumes());
    else
        info->entries = QDir(request.path).entryInfoList(request.nameFilters, request.filters, request.sort);
    // A missing folder still gives a result: no entries and an invalid time.
    const QFileInfo folder(request.path);
    if (folder.exists())
        info->lastModified = folder.lastModified();
    return info;
}

}  // namespace dj::dbase

#include "moc_dir_thread.cpp"
