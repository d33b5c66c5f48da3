// The browser tree's folder lister over real folders made by the test: the
// queue (newest first, one listing per waiting path), what a listing holds,
// the special paths and stopping an idle or a busy thread. A fake volume
// lister stands in for "/Volumes/" and can hold the thread in the middle of
// a listing.
#include "library/models/listing/dir_thread.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace dir_thread_test {

using dj::dbase::BrowserTreeInfoPtr;
using dj::dbase::DirThread;

// Folders only (AllDirs lets folders pass any name filter), plus drives, never "." or "..".
constexpr QDir::Filters kTreeFilters = QDir::Dirs | QDir::Drives | QDir::AllDirs | QDir::NoDotAndDotDot;
// Name order ignoring case and following the locale.
constexpr QDir::SortFlags kTreeSort = QDir::Name | QDir::IgnoreCase | QDir::LocaleAware;

// Collects the results in the listing thread.
class Results {
public:
    explicit Results(DirThread& thread)
    {
        // DirectConnection runs the slot in the listing thread when itemReady is emitted, so the
        // list is guarded by a mutex that waitFor and now share with the test thread.
        QObject::connect(
            &thread, &DirThread::itemReady, &thread,
            [this](const BrowserTreeInfoPtr& info) {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_results.append(info);
                m_arrived.notify_all();
            },
            Qt::DirectConnection);
    }
    // Waits (a minute at most) until `count` results arrived.
    QList<BrowserTreeInfoPtr> waitFor(qsizetype count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // When the minute runs out, whatever arrived is returned, so callers check the size.
        m_arrived.wait_for(lock, std::chrono::minutes(1), [&] { return m_results.size() >= count; });
        return m_results;
    }
    // A copy of the results so far, taken without waiting.
    QList<BrowserTreeInfoPtr> now()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_results;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    QList<BrowserTreeInfoPtr> m_results;
};

QStringList pathsOf(const QList<BrowserTreeInfoPtr>& results)
{
    QStringList paths;
    for (const BrowserTreeInfoPtr& info : results)
        paths.append(info->path);
    return paths;
}

QStringList namesOf(const QList<QFileInfo>& entries)
{
    QStringList names;
    for (const QFileInfo& entry : entries)
        names.append(entry.fileName());
    return names;
}

// A volume lister that holds the thread until released.
struct HeldLister {
    // entered is released once the thread is inside the lister, which then blocks on release until
    // the test lets it go.
    QSemaphore entered;
    QSemaphore release;
    QStringList folders;
    DirThread::VolumeFolderLister lister()
    {
        return [this] {
            entered.release();
            release.acquire();
            return folders;
        };
    }
};

class DirThreadTest : public ::testing::Test {
protected:
    QString folder(const QString& name)
    {
        const QString path = m_root.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
    // The one result of a listing of `path` with the tree's settings.
    static BrowserTreeInfoPtr listOnce(const QString& path)
    {
        DirThread thread;
        Results results(thread);
        thread.AddItemToQueue(path, kTreeFilters, kTreeSort, {});
        thread.start();
        // value(0) yields a null pointer when nothing arrived in time, which callers check with
        // ASSERT_TRUE.
        const BrowserTreeInfoPtr info = results.waitFor(1).value(0);
        thread.stop();
        return info;
    }
    QTemporaryDir m_root;
};

TEST(DirThread, RunsIdleUntilStoppedAndStopsWithoutEverRunning)
{
    dj::dbase::DirThread started;
    started.start(QThread::LowPriority);
    // A 50 ms wait ends false: with an empty queue the thread keeps running.
    EXPECT_FALSE(started.wait(QDeadlineTimer(50)));  // idle, not ended
    started.stop();
    EXPECT_TRUE(started.isFinished());
    EXPECT_TRUE(started.stopRequested());
    started.stop();  // a second stop returns at once

    dj::dbase::DirThread neverStarted;
    // Stopping a thread that never ran returns and leaves it not running.
    neverStarted.stop();
    EXPECT_FALSE(neverStarted.isRunning());
}

TEST_F(DirThreadTest, RequestsAreServedNewestFirstAndAWaitingPathOnlyOnce)
{
    const QString a = folder("a");
    const QString b = folder("b");
    const QString c = folder("c");
    DirThread thread;
    Results results(thread);
    // All requests are queued before start, so the whole queue is waiting when the thread begins.
    thread.AddItemToQueue(a, kTreeFilters, kTreeSort, {});
    thread.AddItemToQueue(b, kTreeFilters, kTreeSort, {});
    thread.AddItemToQueue(b, QDir::Files, QDir::Name, {});  // already waiting: dropped
    thread.AddItemToQueue(c, kTreeFilters, kTreeSort, {});
    thread.start();
    // Served newest first: c, b, a.
    EXPECT_EQ(pathsOf(results.waitFor(3)), (QStringList{c, b, a}));
    thread.stop();
    // After stop no fourth result arrives, so the dropped request for b was never listed.
    EXPECT_EQ(results.now().size(), 3);
}

TEST_F(DirThreadTest, APathAlreadyTakenIsListedAgain)
{
    HeldLister held;
    held.folders = {folder("vol")};
    DirThread thread;
    thread.setVolumeFolderLister(held.lister());
    Results results(thread);
    thread.start();
    thread.AddItemToQueue(DirThread::volumesPath(), kTreeFilters, kTreeSort, {});
    // The thread is now inside the first listing, so the path no longer waits in the queue.
    held.entered.acquire();  // taken, not reported
    thread.AddItemToQueue(DirThread::volumesPath(), kTreeFilters, kTreeSort, {});
    // Two permits let both the first listing and the repeated one pass the held lister.
    held.release.release(2);
    const QList<BrowserTreeInfoPtr> both = results.waitFor(2);
    EXPECT_EQ(pathsOf(both), (QStringList{DirThread::volumesPath(), DirThread::volumesPath()}));
    EXPECT_NE(both.at(0), both.at(1));  // every result is a new object
    thread.stop();
}

TEST_F(DirThreadTest, AListingHoldsSubFoldersAndFolderLinksButNoFilesOrHiddenEntries)
{
    const QString top = folder("top");
    for (const char* name : {"beta", "Alpha", ".hidden", "with space", "z\nnewline", "Ünïcödé"})
        QDir(top).mkdir(QString::fromUtf8(name));
    QFile file(top + "/a file.mp3");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QFile::link(top + "/beta", top + "/Gamma-link"));       // a link to a folder
    ASSERT_TRUE(QFile::link(top, top + "/loop"));                       // a link to its own folder
    ASSERT_TRUE(QFile::link(top + "/gone", top + "/broken-link"));      // a link to nothing
    ASSERT_TRUE(QFile::link(top + "/a file.mp3", top + "/file-link"));  // a link to a file

    const BrowserTreeInfoPtr info = listOnce(top);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->path, top);
    EXPECT_EQ(info->lastModified, QFileInfo(top).lastModified());
    const QStringList names = namesOf(info->entries);
    // Only the first four names are checked in order; the rest are checked as a set, because the
    // locale-aware place of "with space", the newline name and "Ünïcödé" can differ between
    // locales.
    EXPECT_EQ(names.mid(0, 4), (QStringList{"Alpha", "beta", "Gamma-link", "loop"}));
    // The file, the hidden folder, the broken link and the link to a file are absent.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()),
              (QSet<QString>{"Alpha", "beta", "Gamma-link", "loop", "with space", "z\nnewline",
                             QString::fromUtf8("Ünïcödé")}));
}

TEST_F(DirThreadTest, FoldersThatCannotBeListedGiveNoEntries)
{
    const QString locked = folder("locked");
    QDir(locked).mkdir("inside");
    // Mode 0 lets the folder be seen but not read.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    const QString missing = m_root.filePath("missing");

    DirThread thread;
    Results results(thread);
    thread.AddItemToQueue(missing, kTreeFilters, kTreeSort, {});
    thread.AddItemToQueue(locked, kTreeFilters, kTreeSort, {});
    thread.AddItemToQueue(QString(), kTreeFilters, kTreeSort, {});  // never the working folder
    thread.start();
    // Newest first gives the empty path, then locked, then missing.
    const QList<BrowserTreeInfoPtr> all = results.waitFor(3);
    ::chmod(QFile::encodeName(locked).constData(), 0700);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all.at(0)->path, QString());
    EXPECT_TRUE(all.at(0)->entries.isEmpty());
    EXPECT_EQ(all.at(1)->path, locked);
    if (::geteuid() != 0) {  // root reads the folder all the same
        EXPECT_TRUE(all.at(1)->entries.isEmpty());
    }
    // The locked folder's own time is still read, while a missing folder has no valid time.
    EXPECT_TRUE(all.at(1)->lastModified.isValid());
    EXPECT_EQ(all.at(2)->path, missing);
    EXPECT_TRUE(all.at(2)->entries.isEmpty());
    EXPECT_FALSE(all.at(2)->lastModified.isValid());
    thread.stop();
}

TEST_F(DirThreadTest, DrivesIgnoreTheFiltersAndVolumesComeFromTheInstalledLister)
{
    const QString zeta = folder("zeta");
    const QString alpha = folder("Alpha");
    const QString beta = folder("beta");
    DirThread thread;
    // "unplugged" is never created, so it is missing from the result.
    thread.setVolumeFolderLister([&] { return QStringList{zeta, m_root.filePath("unplugged"), alpha, beta}; });
    Results results(thread);
    // Files, size sort and a name filter would hide every folder, yet both drive paths still list
    // QDir::drives().
    thread.AddItemToQueue("Drives", QDir::Files, QDir::Size, {"*.nothing"});
    thread.AddItemToQueue("Drives2", QDir::Filters(), QDir::Name, {});
    thread.AddItemToQueue(DirThread::volumesPath(), kTreeFilters, kTreeSort, {});
    thread.start();
    const QList<BrowserTreeInfoPtr> all = results.waitFor(3);
    ASSERT_EQ(all.size(), 3);
    // Newest first: the volumes, then "Drives2", then "Drives".
    EXPECT_EQ(all.at(0)->path, DirThread::volumesPath());
    // The volumes come back sorted as Alpha, beta, zeta, without the missing one.
    EXPECT_EQ(namesOf(all.at(0)->entries), (QStringList{"Alpha", "beta", "zeta"}));
    for (const int i : {1, 2}) {
        EXPECT_EQ(all.at(i)->entries, QDir::drives());
        EXPECT_FALSE(all.at(i)->lastModified.isValid());
    }
    EXPECT_EQ(all.at(1)->path, "Drives2");
    thread.stop();
}

TEST_F(DirThreadTest, AHugeFolderIsListedWhole)
{
    const QString huge = folder("huge");
    QDir dir(huge);
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(dir.mkdir(QStringLiteral("folder %1").arg(i, 4, 10, QLatin1Char('0'))));
    const BrowserTreeInfoPtr info = listOnce(huge);
    ASSERT_TRUE(info);
    ASSERT_EQ(info->entries.size(), 3000);
    EXPECT_EQ(info->entries.first().fileName(), "folder 0000");
    EXPECT_EQ(info->entries.last().fileName(), "folder 2999");
}

TEST_F(DirThreadTest, StopOnABusyThreadWaitsForTheCurrentResultAndDropsTheRest)
{
    HeldLister held;
    DirThread thread;
    thread.setVolumeFolderLister(held.lister());
    Results results(thread);
    thread.start();
    thread.AddItemToQueue(DirThread::volumesPath(), kTreeFilters, kTreeSort, {});
    // The thread is held inside the volumes listing before "later" is queued.
    held.entered.acquire();
    thread.AddItemToQueue(folder("later"), kTreeFilters, kTreeSort, {});

    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        thread.stop();
        stopped = true;
    });
    // The loop spins until the stopper thread has asked for the stop.
    while (!thread.stopRequested())
        std::this_thread::yield();
    // stop is still blocked, waiting for the held listing to end.
    EXPECT_FALSE(stopped.load());  // still held in the listing
    held.release.release();
    stopper.join();
    EXPECT_TRUE(thread.isFinished());
    // Only the listing in progress is reported; "later" is dropped.
    EXPECT_EQ(pathsOf(results.now()), QStringList{DirThread::volumesPath()});
}

}  // namespace dir_thread_test
