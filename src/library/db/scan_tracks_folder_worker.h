#pragma once
// The background thread that builds the track list of one browser source:
// a folder, a playlist file, all songs, all samples, the recordings or the
// loop samples. Each track table model owns one worker and hands it a job
// with init(); the worker looks every file up in the library's table of all
// tracks, enters a new track for each file the library does not know, sends
// the whole list in one signal and asks the library to read the tags of the
// files that need it. One job at a time; a later init() replaces a job not
// yet taken. Runs through a pool of 10 slots until it is destroyed.
#include "library/db/thread_pool.h"
#include "library/db/track/track.h"
#include "library/models/types/browser_category.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThread>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace dj::dbase {

class HPlaylistDatabase;

class ScanTracksFolderWorker : public QThread {
    Q_OBJECT
public:
    ScanTracksFolderWorker();
    // Ends a running job between two entries (it emits nothing), ends the
    // run loop and waits for the thread; a worker still waiting in the pool
    // leaves the queue.
    ~ScanTracksFolderWorker() override;

    ScanTracksFolderWorker(const ScanTracksFolderWorker&) = delete;
    ScanTracksFolderWorker& operator=(const ScanTracksFolderWorker&) = delete;

    // Stores the next job (replacing one not yet taken) and wakes the run
    // loop: a folder (10, folder path, ""), a playlist file (6 or 29, "",
    // file path), all songs (20), all samples (21), recordings (18) or loop
    // samples (26), each of the last four with the folder path ".". GUI
    // thread: the recording folder is read from the settings here.
    void init(dj::dbase::CATEGORY category, QString folderPath, QString playlistPath);
    // Hands the worker to the pool: it starts at once while fewer than 10
    // workers run, else it waits in the pool's queue. Called once.
    void StartThreadQueued();
    // Ends a running job between two entries; every later job returns at
    // once without emitting.
    void stop();
    // Does nothing.
    void ScanFolder();

    // The pool shared by every worker of this class.
    static ThreadPool m_threadPool;

    // Tests: called in the worker thread when a job starts (after it has left
    // the slot), after each entry of a job and when the job has ended; set
    // while no worker runs.
    enum class HookPoint { JobStarted, EntryDone, JobEnded };
    using Hook = std::function<void(ScanTracksFolderWorker* worker, HookPoint point)>;
    static void setHook(Hook hook);

signals:
    // Folder jobs only, before the listing: the folder's absolute path.
    void notifyLoadingMessage(QString dir);
    // Once per job that runs to its end: the whole list and the job's key
    // ("All Songs", "All Samples", "Samples", "Mix", the folder's absolute
    // path or the playlist path).
    void updateTracksTable(dj::dbase::TrackList tracks, QString dir);

public slots:
    // Does nothing.
    void stopThreadReceived();

protected:
    void run() override;

private:
    struct Job {
        CATEGORY category = CATEGORY_none;
        QDir folder;
        QString folderPath;
        QString playlistPath;
        QString recordDirectory;
    };
    // What a job gathers: the list to emit and the paths whose tags to read.
    struct Result {
        TrackList tracks;
        QStringList toRead;
    };

    // Waits for a job and takes it out of the slot; false once the loop ends.
    bool takeJob(Job& job);
    void runJob(const Job& job);
    void filterDir(const QDir& folder);
    void LoadPlaylist(const QString& path);
    void filterAllSongs();
    void filterAllSamples();
    void filterLoopSamples();
    void filterRecordings(const QString& recordDirectory);
    // Adds the sample files of the folder; false when the job was cut short.
    bool addSamples(const QString& folder, bool universal, Result& result);
    // A stop or the destructor asks the job to end.
    bool cutShort();
    // True when the job may go on to the next entry.
    bool entryDone();
    void finishJob(const Result& result, const QString& key, bool urgent);
    // The table's track of a file the library may not know: the known one,
    // or a new one entered now (`entered` tells which).
    TrackPtr enterTrack(HPlaylistDatabase* db, const QString& path, bool isSample, bool isRecording, bool* entered);
    // The file's date differs from the track's File date: the column takes
    // the file's, and true is returned.
    static bool fileDateChanged(const TrackPtr& track, const QString& path);
    // The music files (and sub-folders with such names) of the folder, by
    // name without regard to case.
    static QFileInfoList musicEntries(const QDir& folder);
    static void callHook(ScanTracksFolderWorker* worker, HookPoint point);

    bool m_exit = false;
    QDir m_jobFolder;
    QString m_jobFolderPath;
    QString m_playlistPath;
    // Guards every job field and both flags. A standard mutex and condition,
    // whose waits the thread sanitizer sees (Qt's are not instrumented here).
    std::mutex m_jobMutex;
    std::condition_variable m_jobWaiting;
    bool m_stop = false;
    CATEGORY m_category = CATEGORY_none;
    QString m_recordDirectory;
};

}  // namespace dj::dbase
