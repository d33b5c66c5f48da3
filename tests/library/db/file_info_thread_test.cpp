// The tag reading thread's queue: reading order, the hand-over in batches,
// urgent requests and the stop. The thread is held before a file by its test
// hook while a request is made; nothing sleeps. The files are empty files
// made in the test, so every track carries only its file columns.
#include "library/db/file_info_thread.h"
#include "library/db/tag_read_gate.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <thread>

namespace file_info_thread_test {

using dj::dbase::FileInfoThread;
using dj::dbase::TrackList;
using tag_read_gate::ReadGate;

class TagThreadQueue : public ::testing::Test {
protected:
    void SetUp() override { installGate(); }
    void TearDown() override { removeThread(); }
    void installGate() { tag_read_gate::installReadGate(*m_gate); }
    void removeThread()
    {
        // Opens the gate fully before the thread is destroyed, so a thread held at a file can run
        // to its end. The hook is cleared so that it does not outlive its test.
        m_gate->allow(LLONG_MAX);
        m_thread.reset();
        FileInfoThread::setHook({});
    }
    // Empty files of the given names; their paths.
    QStringList files(const QStringList& names) const
    {
        QStringList paths;
        for (const QString& name : names) {
            const QString path = m_folder.filePath(name + QStringLiteral(".mp3"));
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            paths.append(path);
        }
        return paths;
    }
    FileInfoThread& makeThread(const QStringList& names)
    {
        m_thread = std::make_unique<FileInfoThread>(files(names), false);
        // DirectConnection runs the lambdas on the reading thread as each signal is emitted.
        // Batches and counts are recorded in order, with no event loop in the test.
        QObject::connect(m_thread.get(), &FileInfoThread::updateTracks, m_thread.get(),
                         [this](const TrackList& tracks, bool) { m_gate->batch(tracks); }, Qt::DirectConnection);
        QObject::connect(m_thread.get(), &FileInfoThread::updateReadTagsNumber, m_thread.get(),
                         [this](int remaining) { m_gate->count(remaining); }, Qt::DirectConnection);
        return *m_thread;
    }

    QTemporaryDir m_folder;
    std::unique_ptr<ReadGate> m_gate = std::make_unique<ReadGate>();
    std::unique_ptr<FileInfoThread> m_thread;
};

struct QueueCase {
    const char* name;
    QStringList initial;
    int requestAtFile;  // the request comes while the thread holds before this file; -1 before it starts
    QStringList request;
    bool urgent;
    // order is the file names joined by spaces in reading order, and batches holds each
    // handed-over batch joined the same way.
    const char* order;
    QStringList batches;
};

TEST_F(TagThreadQueue, RequestsChangeTheReadingOrderAndTheHandOver)
{
    // In the last case the request comes while c is held. c is still read, a b c is handed over,
    // and then x is read ahead of d and e.
    const QueueCase cases[] = {
        {"newest request first", {"p1", "p2"}, -1, {"p3", "p4"}, false, "p3 p4 p1 p2", {"p3 p4 p1 p2"}},
        {"urgent pending path next, then resume", {"a", "b", "c", "d"}, 0, {"d"}, true, "a d b c", {"a", "d b c"}},
        {"pending paths only move the position", {"a", "b", "c", "d"}, 0, {"c", "d"}, false, "a c d b", {"a c d b"}},
        {"new paths of a request holding a pending one", {"a", "b", "c"}, 0, {"x", "b", "y"}, false, "a x y b c",
         {"a x y b c"}},
        {"urgent during a read hands over after it", {"a", "b", "c", "d", "e"}, 2, {"x"}, true, "a b c x d e",
         {"a b c", "x d e"}},
    };
    for (const QueueCase& c : cases) {
        SCOPED_TRACE(c.name);
        removeThread();
        m_gate = std::make_unique<ReadGate>();
        installGate();
        FileInfoThread& thread = makeThread(c.initial);
        const QStringList request = files(c.request);
        if (c.requestAtFile < 0) {
            // Before the thread runs, the call returns true to ask the caller to start it. Once it
            // is running, the call returns false because the loop takes the request itself.
            EXPECT_TRUE(thread.UpdateTracksToProcess(request, c.urgent));  // not running: start it
            thread.start();
        } else {
            m_gate->allow(c.requestAtFile);
            thread.start();
            m_gate->waitForFiles(c.requestAtFile + 1);
            EXPECT_FALSE(thread.UpdateTracksToProcess(request, c.urgent));  // the running loop reads it
            // After the request, every remaining file is let through without holding.
            m_gate->allow(LLONG_MAX);
        }
        // The gate's records are read only after the thread has ended.
        thread.wait();
        EXPECT_EQ(m_gate->order(), QString::fromLatin1(c.order));
        EXPECT_EQ(m_gate->batches(), c.batches);
        EXPECT_TRUE(thread.stopped());
    }
}

TEST_F(TagThreadQueue, HandsOverElevenAtATimeWithACountAfterEachFile)
{
    QStringList names;
    for (int i = 0; i < 25; ++i)
        names.append(QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0')));
    FileInfoThread& thread = makeThread(names);
    thread.start();
    thread.wait();
    // 25 files are handed over as 11 + 11 + 3.
    ASSERT_EQ(m_gate->batches().size(), 3);
    EXPECT_EQ(m_gate->batches()[0].split(QLatin1Char(' ')).size(), 11);
    EXPECT_EQ(m_gate->batches()[1].split(QLatin1Char(' ')).size(), 11);
    EXPECT_EQ(m_gate->batches()[2], QStringLiteral("f22 f23 f24"));
    QList<int> expected;
    // One count after each file, from 24 down to 0, then one more 0 when the queue is found empty:
    // 26 values in all.
    for (int remaining = 24; remaining >= 0; --remaining)
        expected.append(remaining);
    expected.append(0);  // the queue is empty
    EXPECT_EQ(m_gate->counts(), expected);
    EXPECT_GE(m_gate->niceValue(), 10);  // a low priority that Linux honours
}

TEST_F(TagThreadQueue, StopFinishesTheCurrentFileAndHandsNothingOver)
{
    FileInfoThread& thread = makeThread({"a", "b", "c", "d", "e"});
    m_gate->allow(2);
    thread.start();
    m_gate->waitForFiles(3);
    // stop runs on another thread because the main thread still has to open the gate so that c can
    // finish.
    std::thread stopper([&thread] { thread.stop(); });
    while (!thread.stopped())
        std::this_thread::yield();
    m_gate->allow(LLONG_MAX);
    stopper.join();
    EXPECT_TRUE(thread.isFinished());
    EXPECT_EQ(m_gate->order(), QStringLiteral("a b c"));
    EXPECT_TRUE(m_gate->batches().isEmpty());
    // One count each after a, b and c.
    EXPECT_EQ(m_gate->counts(), (QList<int>{4, 3, 2}));  // no final count
    // A later request finds the thread ended and has it started again.
    EXPECT_TRUE(thread.UpdateTracksToProcess(files({"z"}), false));
}

TEST_F(TagThreadQueue, ARequestAfterTheQueueWasFoundEmptyAsksForARestart)
{
    FileInfoThread& thread = makeThread({"a"});
    bool restart = false;
    const QStringList late = files({"late"});
    FileInfoThread::setHook([&](FileInfoThread* self, FileInfoThread::HookPoint point, const QString&) {
        if (point == FileInfoThread::HookPoint::QueueEmpty)
            restart = self->UpdateTracksToProcess(late, true);
    });
    thread.start();
    thread.wait();
    EXPECT_TRUE(restart);
    EXPECT_EQ(thread.pendingCount(), 1);
    FileInfoThread::setHook({});
    thread.start();
    thread.wait();
    EXPECT_EQ(thread.pendingCount(), 0);
    EXPECT_EQ(m_gate->batches(), (QStringList{QStringLiteral("a"), QStringLiteral("late")}));
}

} // namespace file_info_thread_test
