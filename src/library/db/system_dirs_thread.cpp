/*
 * Runs a folder scan on a pooled thread: init() or UpdatePaths() queue folders under m_scanMutex,
 * startThreadQueued() hands the object to the shared pool, and run() either walks every queued
 * folder with its subfolders or lists one folder. The walk announces each file as it is found,
 * throttles count reports through a replaceable clock, and takes a folder out of the queue only
 * after its whole track list is emitted. The flags m_handedIn and m_taking tell UpdatePaths
 * whether a waiting or running pass will still pick up a newly queued folder. A stop request is
 * polled between files and ends the walk without emitting the folder's list.
 */
#include "library/db/system_dirs_thread.h"

#include "library/models/types/worker_priority.h"

#include "app/base/sys_clock.h"

#include <QtCore/QDirIterator>

#include <atomic>

namespace dj::dbase {

namespace {

constexpr double countReportInterval = 0.3333333333333333;

// Read after every file on the scan thread and replaced from another thread, hence atomic.
std::atomic<SystemDirsThread::Clock> s_clock{&Sys::GetSeconds};
QMutex s_hookMutex;
// Guarded by s_hookMutex; callHook copies it out before calling it.
SystemDirsThread::Hook s_hook;

}  // namespace

ThreadPool SystemDirsThread::m_pool(10);

SystemDirsThread::SystemDirsThread() = default;

SystemDirsThread::~SystemDirsThread()
{
    // Leaving the pool's waiting queue first keeps the pool from starting this object after it is
    // gone; stop() then waits out any pass already running.
    m_pool.remove(this);
    stop();
}

// A null clock falls back to the default, so the walk never calls through a null pointer.
void SystemDirsThread::setClock(Clock clock) { s_clock.store(clock ? clock : &Sys::GetSeconds); }

void SystemDirsThread::setHook(Hook hook)
{
    const QMutexLocker locker(&s_hookMutex);
    s_hook = std::move(hook);
}

// The hook is copied under the lock and called without it, so a hook that calls setHook does not
// block on the non-recursive mutex.
void SystemDirsThread::callHook(SystemDirsThread* thread, HookPoint point)
{
    Hook hook;
    {
        const QMutexLocker locker(&s_hookMutex);
        hook = s_hook;
    }
    if (hook)
        hook(thread, point);
}

// Overwrites the settings of any earlier init; QHash::insert replaces the flag of a path already
// queued.
void SystemDirsThread::init(QString path, QFlags<QDir::Filter> filters, QFlags<QDir::SortFlag> sort,
                            QStringList nameFilters, bool recursive, bool importOnly)
{
    const QMutexLocker locker(&m_scanMutex);
    m_scanPath = path;
    m_scanFilters = filters;
    m_scanSort = sort;
    m_nameFilters = nameFilters;
    m_recursive = recursive;
    m_scanFolders.insert(path, importOnly);
}

bool SystemDirsThread::UpdatePaths(QString path, bool importOnly)
{
    const QMutexLocker locker(&m_scanMutex);
    if (!m_scanFolders.contains(path))
        m_scanFolders.insert(path, importOnly);
    // Read under the same lock under which a pass clears m_taking, so a folder queued before that
    // clear is walked, and one queued after gets false.
    return m_taking || m_handedIn;
}

void SystemDirsThread::startThreadQueued()
{
    {
        const QMutexLocker locker(&m_scanMutex);
        // One hand-in per pass: m_handedIn is cleared only when run() begins, so a request made
        // during a run queues exactly one further pass.
        if (m_handedIn)
            return;
        m_handedIn = true;
    }
    m_pool.startThread(this);
}

void SystemDirsThread::stop()
{
    // The flag is set before wait(), which returns once run() has returned, or at once when no run
    // is active.
    stop_thread_recieved();
    wait();
}

void SystemDirsThread::stop_thread_recieved()
{
    const QMutexLocker locker(&m_scanMutex);
    m_stopScan = true;
}

QHash<QString, bool> SystemDirsThread::queuedFolders()
{
    const QMutexLocker locker(&m_scanMutex);
    return m_scanFolders;
}

bool SystemDirsThread::stopRequested()
{
    const QMutexLocker locker(&m_scanMutex);
    return m_stopScan;
}

void SystemDirsThread::run()
{
    lowerOwnPriority();
    bool recursive = false;
    {
        const QMutexLocker locker(&m_scanMutex);
        // A stop asked before this pass began is discarded here, and clearing m_handedIn lets
        // startThreadQueued hand the object in again during the run.
        m_stopScan = false;
        m_handedIn = false;
        m_taking = true;
        recursive = m_recursive;
    }
    if (recursive) {
        walkQueuedFolders();
    } else {
        listFolder();
        const QMutexLocker locker(&m_scanMutex);
        m_taking = false;
    }
    // Called after m_taking is cleared and before the slot is given back, so a new start cannot
    // yet reach the pool's slot.
    callHook(this, HookPoint::Ending);
    m_pool.threadEnded(this);
}

void SystemDirsThread::walkQueuedFolders()
{
    for (;;) {
        {
            const QMutexLocker locker(&m_scanMutex);
            // Deciding to end and clearing m_taking happen under one lock, so UpdatePaths never
            // queues a folder that neither this pass nor a new start will take.
            if (m_stopScan || m_scanFolders.isEmpty()) {
                m_taking = false;
                return;
            }
            // Takes the first key in hash order, not insertion order; the folder stays queued
            // while it is walked.
            m_scanPath = m_scanFolders.constBegin().key();
        }
        // False means a stop; the unfinished folder stays in the queue for a later pass.
        if (!walkFolder()) {
            const QMutexLocker locker(&m_scanMutex);
            m_taking = false;
            return;
        }
    }
}

bool SystemDirsThread::walkFolder()
{
    m_folderTracks.clear();
    double lastReport = -1.0;
    int count = 0;
    QStringList unreadable;
    // Plain files only, symlinks skipped, every subfolder descended, matched against the name
    // patterns.
    QDirIterator files(m_scanPath, m_nameFilters, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        if (stopRequested())
            return false;
        const QString canonical = QFileInfo(files.next()).canonicalFilePath();
        if (canonical.isEmpty())  // gone since it was listed
            continue;
        ++count;
        // Each file becomes its own track, emitted at once as a one-element list and also kept for
        // the folder's full list.
        const TrackPtr track(new Track(QFileInfo(canonical), false, false));
        m_folderTracks.append(track);
        // With no file check set, no file is counted unreadable.
        if (m_fileCheck && !m_fileCheck(canonical))
            unreadable.append(canonical);
        emit saveFilesToDB(TrackList{track});
        const double now = s_clock.load()();
        // lastReport starts at -1, so with a clock at 0 the first file reports at once (1.0 is
        // above the interval).
        if (now - lastReport > countReportInterval) {
            emit indexedFilesNumbersSignal(count);
            lastReport = now;
        }
        callHook(this, HookPoint::FileAnnounced);
    }
    if (stopRequested())
        return false;
    // The final count is always sent after a complete walk, even when it is 0.
    emit indexedFilesNumbersSignal(count);
    bool importOnly = false;
    {
        const QMutexLocker locker(&m_scanMutex);
        // A path no longer in the queue reads as false.
        importOnly = m_scanFolders.value(m_scanPath);
    }
    if (!unreadable.isEmpty())
        emit unreadableFilesFound(unreadable);
    emit dirTracksPopulated(m_folderTracks, importOnly);
    m_folderTracks.clear();
    const QMutexLocker locker(&m_scanMutex);
    // Removed only once its list has been emitted, so a stop before this point leaves it queued.
    m_scanFolders.remove(m_scanPath);
    return true;
}

void SystemDirsThread::listFolder()
{
    QString path;
    bool importOnly = false;
    {
        const QMutexLocker locker(&m_scanMutex);
        if (m_stopScan)
            return;
        path = m_scanPath;
        importOnly = m_scanFolders.value(path);
    }
    // The path "Drives" lists the root drives instead of a folder; otherwise the folder is listed
    // with the init() filters and sort order.
    const QFileInfoList entries = path == QLatin1String("Drives")
                                      ? QDir::drives()
                                      : QDir(path).entryInfoList(m_nameFilters, m_scanFilters, m_scanSort);
    // Unlike the walk, listing leaves the path in the queue.
    emit dirPopulated(entries, importOnly);
}

}  // namespace dj::dbase

#include "moc_system_dirs_thread.cpp"
