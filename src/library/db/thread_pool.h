#pragma once
// Bounds how many threads of one kind run at once. The pool neither owns nor
// creates threads: a caller hands in a ready QThread, which starts at once
// while a slot is free and otherwise waits, first in first out; the thread
// calls threadEnded() at the end of its run and the oldest waiting thread
// takes its slot. Any thread.
#include <QtCore/QList>
#include <QtCore/QMutex>

class QThread;

namespace dj::dbase {

class ThreadPool {
public:
    explicit ThreadPool(int size);
    // Threads still waiting are neither started nor deleted.
    ~ThreadPool() = default;

    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Starts the thread (low priority) while a slot is free; otherwise queues it.
    void startThread(QThread* thread);
    // Called by a pooled thread at the end of its run: starts the oldest
    // waiting thread in its slot, or frees the slot. The argument is unused.
    void threadEnded(QThread* thread);
    // Takes a waiting thread out of the queue (a pooled thread's destructor
    // calls it); true when it was waiting.
    bool remove(QThread* thread);

    int freeSlots();
    int waitingCount();

private:
    QList<QThread*> m_waiting;
    int m_freeSlots;
    QMutex m_lock;
};

}  // namespace dj::dbase
