#pragma once
// The folder lister of the browser tree: a thread that lists folders on
// request. So far it only waits, idle, until it is stopped; the browser tree
// fills in the listing.
#include <QtCore/QThread>

#include <condition_variable>
#include <mutex>

namespace dj::dbase {

class DirThread : public QThread {
    Q_OBJECT
public:
    // An idle thread with an empty queue; not started.
    DirThread();
    // Stops the thread if it still runs.
    ~DirThread() override;

    // Sets the stop flag and waits, without a time limit, until the thread
    // has ended. Returns at once when it never ran.
    void stop();
    bool stopRequested() const;

protected:
    // Waits for work until the stop flag is set.
    void run() override;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
};

} // namespace dj::dbase
