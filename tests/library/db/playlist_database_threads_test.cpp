// Every thread gets its own connection to a root: writers on two threads wait
// for each other instead of failing, a thread's connections go with it, and
// Cleanup deletes the object in its own thread, or in the calling thread once
// the object's thread has ended.
#include "library/db/library_db_test_support.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace library_db_test;

constexpr int kRowsPerWriter = 300;

void insertRows(QSqlDatabase* db, int writer, std::atomic<int>& failures)
{
    for (int i = 0; i < kRowsPerWriter; ++i) {
        if (!run(db, QStringLiteral("INSERT INTO t VALUES (%1, %2)").arg(writer).arg(i)))
            ++failures;
    }
}

TEST_F(LibraryDatabase, TheGuiThreadAndAWorkerWriteToTheMainDatabaseAtOnce)
{
    QSqlDatabase* main = library()->MainDatabasePtr();
    ASSERT_TRUE(run(main, QStringLiteral("CREATE TABLE t (writer INTEGER, i INTEGER)")));
    std::atomic<int> failures{0};
    std::atomic<bool> ownConnection{false};
    std::thread worker([&] {
        QSqlDatabase* own = library()->connectDB(userRoot(), true);
        ownConnection = own && own != main && own->isOpen();
        insertRows(own, 1, failures);
    });
    insertRows(main, 0, failures);
    worker.join();
    EXPECT_TRUE(ownConnection);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(value(main, QStringLiteral("SELECT count(*) FROM t")).toInt(), 2 * kRowsPerWriter);
}

// A worker asks before the library's thread has opened the root: it gets a
// closed connection, and an open one once the root is open.
TEST_F(LibraryDatabase, AWorkersConnectionOpensOnlyOnceTheRootIsOpenInTheLibrarysThread)
{
    auto workerSeesOpen = [] {
        bool open = false;
        std::thread worker([&open] { open = HPlaylistDatabase::getInstance()->connectDB(userRoot(), true)->isOpen(); });
        worker.join();
        return open;
    };
    library();
    EXPECT_FALSE(workerSeesOpen());
    library()->MainDatabasePtr();
    EXPECT_TRUE(workerSeesOpen());
    library()->CloseDatabase(userRoot());
    EXPECT_FALSE(workerSeesOpen());
}

// The save and maintenance workers are plain threads; the engine thread is a
// QThread. Either way the thread's connection is closed and removed with it.
TEST_F(LibraryDatabase, AThreadsConnectionIsGoneWhenTheThreadEnds)
{
    QSqlDatabase* main = library()->MainDatabasePtr();
    ASSERT_TRUE(run(main, QStringLiteral("CREATE TABLE t (x INTEGER)")));
    const std::function<void(const std::function<void()>&)> kinds[] = {
        [](const std::function<void()>& body) { std::thread(body).join(); },
        [](const std::function<void()>& body) {
            QThread* engine = QThread::create(body);
            engine->start();
            engine->wait();
            delete engine;
        },
    };
    for (const auto& inThread : kinds) {
        QString name;
        bool wrote = false;
        inThread([&] {
            QSqlDatabase* own = HPlaylistDatabase::getInstance()->connectDB(userRoot(), true);
            name = own->connectionName();
            wrote = run(own, QStringLiteral("INSERT INTO t VALUES (1)"));
            EXPECT_TRUE(QSqlDatabase::contains(name));
        });
        EXPECT_TRUE(wrote);
        EXPECT_FALSE(name.isEmpty());
        EXPECT_NE(name, main->connectionName());
        EXPECT_FALSE(QSqlDatabase::contains(name)) << name.toStdString();
    }
    EXPECT_EQ(value(main, QStringLiteral("SELECT count(*) FROM t")).toInt(), 2);
}

TEST_F(LibraryDatabase, CleanupWithNothingStartedClosesTheConnectionsAndDropsTheObject)
{
    library()->MainDatabasePtr();
    int progressCalls = 0;
    HPlaylistDatabase::Cleanup(
        [](int, void* calls) {
            ++*static_cast<int*>(calls);
            return true;
        },
        &progressCalls);
    EXPECT_EQ(HPlaylistDatabase::existingInstance(), nullptr);
    EXPECT_FALSE(QSqlDatabase::contains(mainFile()));
    EXPECT_EQ(progressCalls, 0);

    // A later call builds a fresh object on the same file.
    EXPECT_TRUE(library()->MainDatabasePtr()->isOpen());
}

// The shut-down thread runs Cleanup while the GUI thread, waiting for it,
// still delivers queued calls to the object.
TEST_F(LibraryDatabase, CleanupFromAnotherThreadDeletesTheObjectBetweenItsQueuedCalls)
{
    HPlaylistDatabase* db = library();
    db->MainDatabasePtr();
    for (int i = 0; i < 200; ++i)
        QMetaObject::invokeMethod(db, &HPlaylistDatabase::updateTableViewSlot, Qt::QueuedConnection);
    std::atomic<bool> done{false};
    std::thread shutdown([&done] {
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        done = true;
    });
    for (int i = 0; i < 100; ++i)
        QMetaObject::invokeMethod(db, &HPlaylistDatabase::updateTableViewSlot, Qt::QueuedConnection);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    shutdown.join();
    EXPECT_EQ(HPlaylistDatabase::existingInstance(), nullptr);
    EXPECT_FALSE(QSqlDatabase::contains(mainFile()));
}

// An object made in a thread that has since ended: Cleanup finishes its steps
// in the calling thread, whether that thread's object is still there
// (finished, no loop left) or already deleted.
TEST_F(LibraryDatabase, CleanupOfAnObjectMadeInAThreadThatHasEndedRunsInTheCallingThread)
{
    const std::vector<std::pair<const char*, std::function<void(const std::function<void()>&)>>>
        endedThreads = {
            {"QThread, ended and deleted",
             [](const std::function<void()>& make) {
                 std::unique_ptr<QThread> thread(QThread::create(make));
                 thread->start();
                 thread->wait();
             }},
            {"plain thread, ended",
             [](const std::function<void()>& make) { std::thread(make).join(); }},
        };
    for (const auto& [name, runInEndedThread] : endedThreads) {
        SCOPED_TRACE(name);
        QThread* home = nullptr;
        runInEndedThread([&home] {
            HPlaylistDatabase::getInstance();
            home = QThread::currentThread();
        });
        ASSERT_NE(HPlaylistDatabase::existingInstance(), nullptr);
        ASSERT_NE(home, QThread::currentThread());
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        EXPECT_EQ(HPlaylistDatabase::existingInstance(), nullptr);
        EXPECT_FALSE(QSqlDatabase::contains(mainFile()));
    }
}

} // namespace
