#pragma once
// The folder lister of the browser tree: a thread that lists folders on
// request and reports each listing with itemReady. Requests are served
// newest first; a path already waiting is not queued twice.
//
// "Drives" and "Drives2" list the file-system roots whatever the request's
// filters say. "/Volumes/" lists the mounted volume folders that the
// installed volume lister gives (the library installs its own; without one
// the folder itself is listed).
#include "library/models/listing/browser_tree_info.h"
#include "library/models/listing/dir_info.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QThread>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace dj::dbase {

class DirThread : public QThread {
    Q_OBJECT
public:
    // The folders listed for "/Volumes/", in any order.
    using VolumeFolderLister = std::function<QStringList()>;

    // An idle thread with an empty queue; not started.
    DirThread();
    // Stops the thread if it still runs.
    ~DirThread() override;

    // Queues a listing unless a listing of the same path is waiting; wakes
    // the thread. Any thread but the listing thread itself.
    void AddItemToQueue(QString path, QFlags<QDir::Filter> filters, QFlags<QDir::SortFlag> sort,
                        QStringList nameFilters);

    // Sets the stop flag and waits, without a time limit, until the thread
    // has ended: at once when idle, after the current listing has been
    // reported when busy. Waiting requests are dropped. Returns at once when
    // it never ran. Never from the listing thread.
    void stop();
    bool stopRequested() const;

    void setVolumeFolderLister(VolumeFolderLister lister);

    // The path the browser's Explorer node lists the volumes under.
    static QString volumesPath();

signals:
    // One finished listing, emitted from the listing thread.
    void itemReady(dj::dbase::BrowserTreeInfoPtr treeInfo);

protected:
    // Takes the newest request, lists it and reports it until stopped.
    void run() override;

private:
    BrowserTreeInfoPtr list(const DirInfo& request, const VolumeFolderLister& volumes) const;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    QList<DirInfo> m_queue;  // oldest first
    QSet<QString> m_queuedPaths;
    VolumeFolderLister m_volumeLister;
};

}  // namespace dj::dbase
