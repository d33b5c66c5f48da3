// The folder import thread on its own: which files a walk finds, the count
// reports on a replaced clock, the folder queue and a stop mid-folder. The
// run is held by the thread's hook where a test needs it; nothing sleeps.
#include "library/db/system_dirs_thread.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace system_dirs_thread_test {

using dj::dbase::SystemDirsThread;
using dj::dbase::TrackList;

// Given to setClock in SetUp and reset in TearDown. It always returns zero, so the thread's time
// never moves during a run.
double frozenClock() { return 0.0; }

void touch(const QString& path)
{
    // Creates missing parent folders, then writes a one-byte file; the ASSERT returns early if
    // opening fails.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
}

// Everything the thread reports, collected in its own thread.
struct Reports {
    // The slots run in the walking thread, while the test reads the lists after wait(), so every
    // append takes this lock.
    QMutex lock;
    QStringList announced;
    QList<int> counts;
    // One entry per folder report: its paths sorted, and its importOnly flag.
    QList<std::pair<QStringList, bool>> folders;

    void watch(SystemDirsThread& thread)
    {
        // With DirectConnection the lambdas run in the emitting thread, so reports are recorded
        // without an event loop in the test's thread.
        QObject::connect(
            &thread, &SystemDirsThread::saveFilesToDB, &thread,
            [this](const TrackList& tracks) {
                const QMutexLocker locker(&lock);
                for (const auto& track : tracks)
                    announced.append(track->column(dj::dbase::COLUMN_absolute_path));
            },
            Qt::DirectConnection);
        QObject::connect(
            &thread, &SystemDirsThread::indexedFilesNumbersSignal, &thread,
            [this](int count) {
                const QMutexLocker locker(&lock);
                counts.append(count);
            },
            Qt::DirectConnection);
        QObject::connect(
            &thread, &SystemDirsThread::dirTracksPopulated, &thread,
            [this](const TrackList& tracks, bool importOnly) {
                QStringList paths;
                for (const auto& track : tracks)
                    paths.append(track->column(dj::dbase::COLUMN_absolute_path));
                // Sorting makes the comparison independent of the order in which files were
                // listed.
                paths.sort();
                const QMutexLocker locker(&lock);
                folders.append({paths, importOnly});
            },
            Qt::DirectConnection);
    }
};

class ImportThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        SystemDirsThread::setClock(&frozenClock);
        reports.watch(thread);
    }
    void TearDown() override
    {
        // Stops the thread first, then resets the class-wide hook and clock, which would otherwise
        // carry into the next test.
        thread.stop();
        SystemDirsThread::setHook({});
        SystemDirsThread::setClock(nullptr);
    }
    void initWith(const QString& path, bool importOnly)
    {
        thread.init(path, QDir::Files | QDir::NoSymLinks, QDir::Name,
                    {QStringLiteral("*.mp3"), QStringLiteral("*.wav")}, true, importOnly);
    }
    void runToEnd()
    {
        thread.startThreadQueued();
        thread.wait();
    }
    // The canonical form matches the paths the thread reports, even when the temporary folder's
    // path runs through a link.
    QString path(const QString& name) const { return QDir(root.path()).canonicalPath() + QLatin1Char('/') + name; }

    QTemporaryDir root;
    QTemporaryDir outside;
    Reports reports;
    SystemDirsThread thread;
};

TEST_F(ImportThread, WalkFindsMatchingFilesAtAnyDepthButNoLinksHiddenFilesOrFolders)
{
    // The expected list includes A.MP3, so *.mp3 matches regardless of case.
    touch(path(QStringLiteral("A.MP3")));
    touch(path(QStringLiteral("b.flac")));
    touch(path(QStringLiteral(".hidden.mp3")));
    touch(path(QStringLiteral("deep/er/c.wav")));
    // A folder named like a track must not be reported.
    QDir().mkpath(path(QStringLiteral("x.mp3")));
    touch(outside.filePath(QStringLiteral("linked.mp3")));
    touch(outside.filePath(QStringLiteral("inner/behind.mp3")));
    // Links to a file and to a folder outside the root; with NoSymLinks neither is reported, nor
    // is anything behind them.
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("linked.mp3")), path(QStringLiteral("link.mp3"))));
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("inner")), path(QStringLiteral("linkdir"))));
    initWith(root.path(), true);
    runToEnd();

    const QStringList expected{path(QStringLiteral("A.MP3")), path(QStringLiteral("deep/er/c.wav"))};
    QStringList announced = reports.announced;
    announced.sort();
    EXPECT_EQ(announced, expected);
    EXPECT_EQ(reports.counts, (QList<int>{1, 2}));  // the first file, then the total
    ASSERT_EQ(reports.folders.size(), 1);
    EXPECT_EQ(reports.folders[0].first, expected);
    EXPECT_TRUE(reports.folders[0].second);
    EXPECT_TRUE(thread.queuedFolders().isEmpty());
}

TEST_F(ImportThread, MissingFolderGivesZeroAndAnEmptyList)
{
    // A folder that does not exist still produces one count of 0 and one empty folder report.
    initWith(root.filePath(QStringLiteral("gone")), false);
    runToEnd();
    EXPECT_TRUE(reports.announced.isEmpty());
    EXPECT_EQ(reports.counts, (QList<int>{0}));
    ASSERT_EQ(reports.folders.size(), 1);
    EXPECT_TRUE(reports.folders[0].first.isEmpty());
    EXPECT_FALSE(reports.folders[0].second);
}

TEST_F(ImportThread, WaitingFolderKeepsItsFirstFlagAndAFolderAddedDuringTheRunIsWalked)
{
    touch(path(QStringLiteral("one/a.mp3")));
    touch(path(QStringLiteral("two/b.mp3")));
    initWith(path(QStringLiteral("one")), true);
    EXPECT_FALSE(thread.UpdatePaths(path(QStringLiteral("one")), false));  // not yet handed in
    std::atomic<bool> added{false};
    std::atomic<bool> taken{false};
    // On the first announced file only (exchange guards it), folder two is handed in while folder
    // one is still being walked.
    SystemDirsThread::setHook([&](SystemDirsThread* t, SystemDirsThread::HookPoint point) {
        if (point == SystemDirsThread::HookPoint::FileAnnounced && !added.exchange(true))
            taken = t->UpdatePaths(path(QStringLiteral("two")), false);
    });
    runToEnd();
    EXPECT_TRUE(taken);
    ASSERT_EQ(reports.folders.size(), 2);
    for (const auto& [paths, importOnly] : reports.folders)
        EXPECT_EQ(importOnly, paths.first().contains(QStringLiteral("/one/"))) << paths.first().toStdString();
    EXPECT_TRUE(thread.queuedFolders().isEmpty());
}

TEST_F(ImportThread, StopMidFolderKeepsAnnouncedTracksAndTheNextRunWalksItAgain)
{
    for (int i = 0; i < 5; ++i)
        touch(path(QStringLiteral("f%1.mp3").arg(i)));
    // Stops the run right after the first file is announced.
    SystemDirsThread::setHook([&](SystemDirsThread* t, SystemDirsThread::HookPoint point) {
        if (point == SystemDirsThread::HookPoint::FileAnnounced)
            t->stop_thread_recieved();
    });
    initWith(root.path(), true);
    runToEnd();
    EXPECT_EQ(reports.announced.size(), 1);
    EXPECT_TRUE(reports.folders.isEmpty());
    EXPECT_EQ(reports.counts, (QList<int>{1}));
    // The folder the run was stopped in goes back into the queue.
    EXPECT_TRUE(thread.queuedFolders().contains(root.path()));

    SystemDirsThread::setHook({});
    // Without the hook the rerun walks the whole folder again: 5 more announcements, 6 in all, and
    // one full report.
    runToEnd();
    EXPECT_EQ(reports.announced.size(), 6);
    ASSERT_EQ(reports.folders.size(), 1);
    EXPECT_EQ(reports.folders[0].first.size(), 5);
}

TEST_F(ImportThread, AFolderGivenInTheEndWindowIsNotTakenAndAWaitingThreadIsHandedInOnce)
{
    touch(path(QStringLiteral("one/a.mp3")));
    QSemaphore ending;
    QSemaphore go;
    std::atomic<bool> first{true};
    // Parks the thread at its first Ending point only, until the test releases go.
    SystemDirsThread::setHook([&](SystemDirsThread*, SystemDirsThread::HookPoint point) {
        if (point == SystemDirsThread::HookPoint::Ending && first.exchange(false)) {
            ending.release();
            go.acquire();
        }
    });
    initWith(path(QStringLiteral("one")), true);
    thread.startThreadQueued();
    ending.acquire();
    EXPECT_FALSE(thread.UpdatePaths(path(QStringLiteral("one")), true));  // the caller must restart it
    go.release();
    thread.wait();
    // A restart walks folder one again, which gives the second folder report.
    thread.startThreadQueued();
    thread.wait();
    EXPECT_EQ(reports.folders.size(), 2);

    // Ten held threads fill the pool: this one waits there, and handing it in
    // again neither queues it twice nor loses the folder.
    const int before = SystemDirsThread::m_pool.freeSlots();
    std::vector<std::unique_ptr<SystemDirsThread>> holders;
    QSemaphore holding;
    QSemaphore release;
    // Parks every thread except the tested one at Ending, so each holder keeps its pool slot.
    SystemDirsThread::setHook([&](SystemDirsThread* t, SystemDirsThread::HookPoint point) {
        if (t != &thread && point == SystemDirsThread::HookPoint::Ending) {
            holding.release();
            release.acquire();
        }
    });
    for (int i = 0; i < before; ++i) {
        holders.push_back(std::make_unique<SystemDirsThread>());
        // Holders walk a missing folder, so they reach Ending at once.
        holders.back()->init(root.filePath(QStringLiteral("none")), QDir::Files, QDir::Name, {}, true, true);
        holders.back()->startThreadQueued();
    }
    // Waits until every holder is parked and the pool has no free slot.
    holding.acquire(before);
    // With no slot free, this start has to wait in the pool.
    thread.startThreadQueued();
    EXPECT_TRUE(thread.UpdatePaths(path(QStringLiteral("one")), true));  // a waiting start will take it
    // A second start while already waiting adds no second waiting entry.
    thread.startThreadQueued();
    EXPECT_EQ(SystemDirsThread::m_pool.waitingCount(), 1);
    release.release(before);
    for (auto& holder : holders)
        holder->wait();
    thread.wait();
    holders.clear();
    // The waiting start ran exactly once: one more report, 3 in all.
    EXPECT_EQ(reports.folders.size(), 3);
    // Every slot is back once all threads have ended.
    EXPECT_EQ(SystemDirsThread::m_pool.freeSlots(), before);
}

}  // namespace system_dirs_thread_test
