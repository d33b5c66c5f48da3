#pragma once
// The thread of the library's maintenance jobs: the panel fills the inputs,
// sets m_job and starts it; run() performs that one job on the library
// object and returns. The same object is started again for the next job.
//
// Every live object is known to the shut-down: Cleanup stops them all before
// it touches the library, and no run starts while it works. A run never
// builds a library object: without one it does nothing.
#include "library/db/analize_db_jobs.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThread>

#include <atomic>

class QWidget;

namespace dj::dbase {

class AnalizeDatabaseThread : public QThread {
    Q_OBJECT
public:
    explicit AnalizeDatabaseThread(QWidget* owner);
    // Stops the job (see stop) before the members go.
    ~AnalizeDatabaseThread() override;

    // Asks the library to stop the job, ends the waits of jobs 2 and 5 and
    // waits without time-out until run() has returned.
    void stop(void* unused = nullptr);

    // Cleanup: stops every live job thread and keeps new runs from doing
    // anything until allowRuns().
    static void stopAll();
    static void allowRuns();

    QWidget* m_owner = nullptr;  // the panel; kept, not used
    std::atomic<bool> m_stop{false};
    int m_stillMissingCount = 0;  // result of job 4
    int m_count = 0;              // library total of job 1, tracks imported by job 6
    AnalizeDBJobs m_job = JOB_COUNT;
    QStringList m_missingFiles;      // filled by job 1, consumed by jobs 3 and 4
    QStringList m_notAnalysedFiles;  // filled by job 1, consumed by job 2
    QString m_relocateFolder;        // searched by job 4, emptied after it
    QString m_importFile;            // imported by job 6

protected:
    void run() override;
};

}  // namespace dj::dbase
