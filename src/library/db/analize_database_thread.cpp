/*
 * Runs one library maintenance job per start of the thread and lets the shut-down stop every job
 * thread that exists. The constructor adds the object to a process-wide set under the registry
 * mutex, and the destructor takes it out before stopping it. stopAll sets the closing flag and
 * stops each member while it holds that mutex. run() checks the flag once at its start, then sends
 * m_job to the library object if one exists, and leaves its results in the object's fields for the
 * panel. stop asks the library to end the job, wakes any wait, and joins the thread.
 */
#include "library/db/analize_database_thread.h"

#include "library/db/playlist_database.h"

#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QSet>

namespace dj::dbase {

namespace {

// The live job threads and whether the shut-down runs. Cleanup holds the
// lock while it stops them; a run only takes it at its start.
QMutex s_registryMutex;
// Holds every constructed and not yet destroyed job thread; stopAll walks it.
QSet<AnalizeDatabaseThread*> s_live;
bool s_closing = false;

}  // namespace

AnalizeDatabaseThread::AnalizeDatabaseThread(QWidget* owner) : m_owner(owner)
{
    const QMutexLocker lock(&s_registryMutex);
    s_live.insert(this);
}

AnalizeDatabaseThread::~AnalizeDatabaseThread()
{
    {
        const QMutexLocker lock(&s_registryMutex);
        s_live.remove(this);
    }
    // The lock is released first because stop waits for run() to return, and run() takes the same
    // mutex at its start.
    stop();
}

void AnalizeDatabaseThread::stop(void*)
{
    if (HPlaylistDatabase* library = HPlaylistDatabase::existingInstance()) {
        library->StopJob(m_job);
        // m_stop is set before the waiters are woken, so the woken wait of jobs 2 and 5, which is
        // handed m_stop, finds it already set.
        m_stop = true;
        library->wakeJobWaiters();
    } else {
        m_stop = true;
    }
    // Waits without a time-out; if the thread is not running, this returns at once.
    wait();
}

void AnalizeDatabaseThread::stopAll()
{
    const QMutexLocker lock(&s_registryMutex);
    // The flag is set before any thread is stopped, so a run that gets the lock after stopAll has
    // released it returns without touching the library.
    s_closing = true;
    for (AnalizeDatabaseThread* thread : std::as_const(s_live))
        thread->stop();
}

void AnalizeDatabaseThread::allowRuns()
{
    const QMutexLocker lock(&s_registryMutex);
    s_closing = false;
}

void AnalizeDatabaseThread::run()
{
    // The same object is started again for each job, so the stop flag and the count are reset on
    // every run.
    m_stop = false;
    m_count = 0;
    {
        const QMutexLocker lock(&s_registryMutex);
        if (s_closing)
            return;
    }
    HPlaylistDatabase* library = HPlaylistDatabase::existingInstance();
    if (!library)
        return;
    switch (m_job) {
    case JOB_COUNT:
        // Both lists are emptied so that a second count does not add to the results of the first.
        m_missingFiles.clear();
        m_notAnalysedFiles.clear();
        library->CountFilesJob(&m_missingFiles, &m_notAnalysedFiles, &m_count);
        break;
    case JOB_ANALYZE:
        library->AnalizeJob(&m_notAnalysedFiles);
        library->waitForAnalyzeJobEnd(m_stop);
        break;
    case JOB_REMOVE: library->RemoveJob(&m_missingFiles); break;
    case JOB_RELOCATE:
        m_stillMissingCount = library->RelocateJob(&m_missingFiles, m_relocateFolder);
        // The folder is emptied after use so that a later run does not reuse it.
        m_relocateFolder.clear();
        break;
    case JOB_REANALYZE:
        library->ReanalyzeLibJob();
        library->waitForAnalyzeJobEnd(m_stop);
        break;
    case JOB_MERGE: m_count = library->mergeLocalDatabase(m_importFile); break;
    default: break;
    }
}

}  // namespace dj::dbase

#include "moc_analize_database_thread.cpp"
