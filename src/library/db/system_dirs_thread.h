#pragma once
// The folder import thread: walks queued folders with all their subfolders,
// announces a new track record for every audio file the moment it is found,
// reports the running count at most three times a second and, at the end of
// each folder, hands over the folder's whole track list. Reads no tags. Runs
// through a pool of 10 slots; one object serves every import of the library
// and is restarted by the next import once its run has ended.
#include "library/db/thread_pool.h"
#include "library/db/track/track.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfoList>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QStringList>
#include <QtCore/QThread>

#include <functional>

namespace dj::dbase {

class SystemDirsThread : public QThread {
    Q_OBJECT
public:
    SystemDirsThread();
    // Takes the thread out of the pool's queue, stops the run and waits.
    ~SystemDirsThread() override;

    SystemDirsThread(const SystemDirsThread&) = delete;
    SystemDirsThread& operator=(const SystemDirsThread&) = delete;

    // Sets the folder, the listing's filter and sort order, the name patterns
    // and the mode, and queues the folder with its import-only flag
    // (replacing the flag of a folder already queued).
    void init(QString path, QFlags<QDir::Filter> filters, QFlags<QDir::SortFlag> sort, QStringList nameFilters,
              bool recursive, bool importOnly);
    // Queues the folder unless it is queued already (its first flag stays).
    // True when a run that has not yet decided to end, or a start waiting in
    // the pool, will take it; false when the caller must start the thread
    // again (after waiting for the ending run to return).
    bool UpdatePaths(QString path, bool importOnly);
    // Hands the thread to the pool, unless it is already waiting there.
    void startThreadQueued();
    // Asks the run to stop and waits until it has returned.
    void stop();
    // Folders queued now, with their import-only flags.
    QHash<QString, bool> queuedFolders();

    // The import pool shared by every import thread.
    static ThreadPool m_pool;

    // Tests: the clock of the count reports (default Sys::GetSeconds) and a
    // hook called after each announced file and once the run has decided to
    // end (before it gives its slot back). Set while no import runs.
    using Clock = double (*)();
    static void setClock(Clock clock);
    enum class HookPoint { FileAnnounced, Ending };
    using Hook = std::function<void(SystemDirsThread* thread, HookPoint point)>;
    static void setHook(Hook hook);

    // The test a new file must pass to count as readable (null: every file
    // does). Set before the first run.
    using FileCheck = bool (*)(const QString& path);
    void setFileCheck(FileCheck check) { m_fileCheck = check; }

signals:
    void dirPopulated(QFileInfoList entries, bool importOnly);
    void dirTracksPopulated(dj::dbase::TrackList tracks, bool importOnly);
    void indexedFilesNumbersSignal(int number);
    void saveFilesToDB(dj::dbase::TrackList tracks);
    // The files of the folder just walked that the file check refused (still
    // announced and listed like the others), sent before its
    // dirTracksPopulated; never empty.
    void unreadableFilesFound(QStringList paths);

public slots:
    void stop_thread_recieved();

protected:
    void run() override;

private:
    // Walks the queued folders until none is left or a stop is asked.
    void walkQueuedFolders();
    // Walks one folder; false when a stop ended the walk.
    bool walkFolder();
    void listFolder();
    bool stopRequested();
    static void callHook(SystemDirsThread* thread, HookPoint point);

    QString m_scanPath;
    QFlags<QDir::Filter> m_scanFilters;
    QFlags<QDir::SortFlag> m_scanSort;
    QStringList m_nameFilters;
    bool m_stopScan = false;
    bool m_recursive = false;
    QMutex m_scanMutex;  // guards the stop flag, the queue and the two run flags
    QHash<QString, bool> m_scanFolders;
    TrackList m_folderTracks;
    FileCheck m_fileCheck = nullptr;
    // A run is taking folders (set when it starts, cleared once it decides
    // to end) / the thread waits in the pool or has not yet begun its run.
    bool m_taking = false;
    bool m_handedIn = false;
};

}  // namespace dj::dbase
