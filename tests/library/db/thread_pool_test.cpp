// The run-slot pool: given threads held by a gate, no sleeps.
#include "library/db/thread_pool.h"

#include <QtCore/QMutex>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

using dj::dbase::ThreadPool;

// Records its start in a shared order list, then waits for its gate and
// gives its slot back.
class GatedThread : public QThread {
public:
    GatedThread(ThreadPool& pool, int id, QList<int>& order, QMutex& orderLock, QSemaphore& started)
        : m_pool(pool), m_id(id), m_order(order), m_orderLock(orderLock), m_started(started)
    {}
    // Removes itself from the pool before opening the gate and waiting. A thread deleted while
    // queued therefore leaves the queue, and a running run() can return before the object goes
    // away.
    ~GatedThread() override
    {
        m_pool.remove(this);
        m_gate.release();
        wait();
    }
    void open() { m_gate.release(); }

protected:
    // The id is appended before `started` is released, so once the test has acquired `started` the
    // order list already holds this id. The slot is reported back only after the gate opens.
    void run() override
    {
        {
            const QMutexLocker locker(&m_orderLock);
            m_order.append(m_id);
        }
        m_started.release();
        m_gate.acquire();
        m_pool.threadEnded(this);
    }

private:
    ThreadPool& m_pool;
    int m_id;
    QList<int>& m_order;
    QMutex& m_orderLock;
    QSemaphore& m_started;
    // Starts at zero, so run() blocks until open() or the destructor releases it.
    QSemaphore m_gate;
};

struct PoolFixture : ::testing::Test {
    ThreadPool pool{10};
    QList<int> order;
    QMutex orderLock;
    QSemaphore started;
    // Declared last, so it is destroyed first: each GatedThread destructor still reaches a live
    // pool, semaphore, lock and list.
    std::vector<std::unique_ptr<GatedThread>> threads;

    GatedThread* make()
    {
        // The id is the vector size before the push, so it always equals the thread's index in
        // `threads`.
        threads.push_back(
            std::make_unique<GatedThread>(pool, static_cast<int>(threads.size()), order, orderLock, started));
        return threads.back().get();
    }
    // Hands in `count` threads; returns the first.
    void handIn(int count)
    {
        for (int i = 0; i < count; ++i)
            pool.startThread(make());
    }
    QList<int> startedOrder()
    {
        const QMutexLocker locker(&orderLock);
        return order;
    }
    // Opens the thread and waits until it has returned from run().
    void finish(int id)
    {
        // wait() returns only after run() has returned, so by then threadEnded has been called and
        // the pool's counts include it.
        threads[static_cast<size_t>(id)]->open();
        threads[static_cast<size_t>(id)]->wait();
    }
};

TEST_F(PoolFixture, EleventhWaitsUntilOneOfTenEndsAndWaitingOnesStartInOrder)
{
    // Thirteen threads go into ten slots: ids 0 to 9 run and 10 to 12 wait.
    handIn(13);
    // Blocks until ten threads have recorded their start, so no sleeps are needed.
    started.acquire(10);
    EXPECT_EQ(pool.freeSlots(), 0);
    EXPECT_EQ(pool.waitingCount(), 3);
    EXPECT_FALSE(threads[10]->isRunning());

    finish(4);
    started.acquire(1);
    EXPECT_TRUE(threads[10]->isRunning());
    EXPECT_FALSE(threads[11]->isRunning());
    EXPECT_EQ(pool.freeSlots(), 0);

    finish(0);
    started.acquire(1);
    finish(10);
    started.acquire(1);
    // mid(10) skips the first ten, whose order depends on scheduling. Freeing 4, then 0, then 10
    // starts 10, 11 and 12 in the order they were handed in.
    EXPECT_EQ(startedOrder().mid(10), (QList<int>{10, 11, 12}));
    EXPECT_EQ(pool.waitingCount(), 0);
    EXPECT_EQ(pool.freeSlots(), 0);

    for (int id : {1, 2, 3, 5, 6, 7, 8, 9, 11, 12})
        finish(id);
    EXPECT_EQ(pool.freeSlots(), 10);
}

TEST_F(PoolFixture, EndReportFromForeignThreadRaisesTheLimit)
{
    // An end report for a thread the pool never started still frees a slot, so 11 threads then all
    // run with none waiting.
    std::thread foreign([this] { pool.threadEnded(nullptr); });
    foreign.join();
    EXPECT_EQ(pool.freeSlots(), 11);
    handIn(11);
    started.acquire(11);
    EXPECT_EQ(pool.waitingCount(), 0);
    EXPECT_EQ(pool.freeSlots(), 0);
    for (int id = 0; id < 11; ++id)
        finish(id);
}

TEST_F(PoolFixture, WaitingThreadDeletedEarlyLeavesThePoolWorking)
{
    handIn(12);
    started.acquire(10);
    // Threads 10 and 11 are queued. Deleting 10 leaves only 11, so freeing slot 0 must start 11.
    threads[10].reset();  // deleted while waiting: must never be started
    EXPECT_EQ(pool.waitingCount(), 1);

    finish(0);
    started.acquire(1);
    EXPECT_TRUE(threads[11]->isRunning());
    EXPECT_EQ(startedOrder().last(), 11);
    for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11})
        finish(id);
    EXPECT_EQ(pool.freeSlots(), 10);
}

TEST(ThreadPoolSize, NegativeSizeStartsNothing)
{
    // A negative size gives zero free slots, not a negative count.
    ThreadPool pool(-3);
    EXPECT_EQ(pool.freeSlots(), 0);
}

}  // namespace
