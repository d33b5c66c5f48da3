// The save worker over a real main database: its order, its stop with a
// progress callback, giving up, and the library's shut-down while queued
// calls still hand it tracks. The worker is held before it takes its queue
// by its test hook; nothing sleeps.
#include "library/db/library_db_test_support.h"
#include "library/db/save_to_database_thread.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QSemaphore>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace save_thread_test {

using namespace library_db_test;
using dj::dbase::SaveToDatabaseThread;
using dj::dbase::Track;
using dj::dbase::TrackList;
using dj::dbase::TrackPtr;

// The hook: holds the worker once, the first time it finds tracks, until its
// stop is requested, and records the tracks it writes.
struct Gate {
    QSemaphore reached;
    std::atomic<bool> armed{false};
    QMutex mutex;
    std::vector<const Track*> written;
    std::atomic<int> niceValue{0};  // the worker's, when it was held
};
Gate* g_gate = nullptr;

void gateHook(SaveToDatabaseThread* thread, SaveToDatabaseThread::HookPoint point, const TrackPtr& track)
{
    if (point == SaveToDatabaseThread::HookPoint::QueueFound) {
        if (g_gate->armed.exchange(false)) {
            g_gate->niceValue = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
            g_gate->reached.release();
            while (!thread->stopRequested())
                std::this_thread::yield();
        }
        return;
    }
    if (point != SaveToDatabaseThread::HookPoint::BeforeWrite)
        return;
    const QMutexLocker locker(&g_gate->mutex);
    g_gate->written.push_back(track.get());
}

TrackPtr queuedTrack(int n)
{
    auto track = TrackPtr::create(false);
    track->setColumns({{dj::dbase::COLUMN_absolute_path, QStringLiteral("/music/%1.mp3").arg(n)},
                       {dj::dbase::COLUMN_title, QStringLiteral("Track %1").arg(n)}});
    return track;
}

int rowCount(const QString& table)
{
    return value(HPlaylistDatabase::getInstance()->MainDatabasePtr(), QStringLiteral("SELECT count(*) FROM %1").arg(table))
        .toInt();
}

std::vector<int> g_percents;
bool recordPercent(int percent, void*)
{
    g_percents.push_back(percent);
    return true;
}
bool giveUp(int percent, void*)
{
    g_percents.push_back(percent);
    return false;
}

class SaveThread : public LibraryDatabase {
protected:
    void SetUp() override
    {
        LibraryDatabase::SetUp();
        library()->CheckDatabase(mainFile());
        g_gate = &m_gate;
        g_percents.clear();
        SaveToDatabaseThread::setHook(gateHook);
        m_thread = new SaveToDatabaseThread(library());
        m_thread->start();
    }
    void TearDown() override
    {
        delete m_thread;
        SaveToDatabaseThread::setHook(nullptr);
        g_gate = nullptr;
        LibraryDatabase::TearDown();
    }
    // Queues the tracks with the worker held before it takes them.
    void queueHeld(const TrackList& tracks)
    {
        m_gate.armed = true;
        m_thread->UpdateTracksList(tracks);
        m_gate.reached.acquire();
    }
    std::vector<const Track*> written()
    {
        const QMutexLocker locker(&m_gate.mutex);
        return m_gate.written;
    }

    Gate m_gate;
    SaveToDatabaseThread* m_thread = nullptr;
};

TEST_F(SaveThread, WritesATrackQueuedTwiceTwiceInOrder)
{
    const TrackPtr a = queuedTrack(1);
    const TrackPtr b = queuedTrack(2);
    queueHeld({a, b, a});
    m_thread->stop(recordPercent, nullptr);
    EXPECT_EQ(written(), (std::vector<const Track*>{a.get(), b.get(), a.get()}));
    EXPECT_EQ(rowCount(QStringLiteral("tracks")), 2);
    EXPECT_TRUE(m_thread->idle());
}

TEST_F(SaveThread, ReportsProgressBeforeEachOfTheWaitingTracks)
{
    queueHeld({queuedTrack(1), queuedTrack(2), queuedTrack(3), queuedTrack(4)});
    m_thread->stop(recordPercent, nullptr);
    EXPECT_EQ(g_percents, (std::vector<int>{0, 25, 50, 75}));
    EXPECT_EQ(rowCount(QStringLiteral("tracks")), 4);
    EXPECT_GE(m_gate.niceValue, 10);  // a low priority that Linux honours
}

TEST_F(SaveThread, WritesNothingMoreWhenGivenUpOrDeletedWithoutStop)
{
    const TrackList held{queuedTrack(1), queuedTrack(2)};
    queueHeld(held);
    EXPECT_FALSE(m_thread->idle());
    m_thread->stop(giveUp, nullptr);
    EXPECT_EQ(g_percents, std::vector<int>{0});
    EXPECT_TRUE(written().empty());
    EXPECT_EQ(m_thread->takeQueue(), held) << "the tracks given up are handed back";
    EXPECT_TRUE(m_thread->idle());

    delete m_thread;
    m_thread = new SaveToDatabaseThread(library());
    m_thread->start();
    queueHeld({queuedTrack(3)});
    delete std::exchange(m_thread, nullptr);  // without stop()
    EXPECT_TRUE(written().empty());
    EXPECT_EQ(rowCount(QStringLiteral("tracks")), 0);
}

TEST_F(SaveThread, ListsASampleAndWritesItsTrack)
{
    const TrackPtr sample = queuedTrack(1);
    sample->SetIsSample(true);
    queueHeld({sample});
    m_thread->stop(recordPercent, nullptr);
    EXPECT_EQ(value(library()->MainDatabasePtr(), QStringLiteral("SELECT sampleId FROM samples")).toString(),
              QStringLiteral("/music/1.mp3"));
    EXPECT_EQ(rowCount(QStringLiteral("tracks")), 1);
}

// The library's shut-down runs in a thread of its own while this (the GUI)
// thread delivers queued calls; each progress report queues one that hands
// the library another track, as results arriving late do.
class LibraryShutdown : public LibraryDatabase {};

std::atomic<int> g_lateCalls{0};
std::atomic<int> g_reports{0};
bool queueLateTrack(int, void* context)
{
    if (g_reports++ >= 5)  // the late tracks' own reports queue no more
        return true;
    auto* receiver = static_cast<QObject*>(context);
    QMetaObject::invokeMethod(receiver, [] {
        if (HPlaylistDatabase* library = HPlaylistDatabase::existingInstance())
            library->UpdateTracksToSave({queuedTrack(100 + g_lateCalls++)});
    }, Qt::QueuedConnection);
    return true;
}

TEST_F(LibraryShutdown, SavesOrDropsTracksArrivingWhileItStops)
{
    Gate gate;
    g_gate = &gate;
    SaveToDatabaseThread::setHook(gateHook);
    g_lateCalls = 0;
    g_reports = 0;
    library()->LoadDatabase(mainFile());
    gate.armed = true;
    library()->UpdateTracksToSave({queuedTrack(1), queuedTrack(2), queuedTrack(3)});
    gate.reached.acquire();

    QObject receiver;
    std::atomic<bool> finished{false};
    std::thread shutdown([&] {
        HPlaylistDatabase::Cleanup(queueLateTrack, &receiver);
        finished = true;
    });
    while (!finished)
        QCoreApplication::processEvents();
    shutdown.join();
    QCoreApplication::processEvents();  // calls that arrive after the end drop their track
    SaveToDatabaseThread::setHook(nullptr);
    g_gate = nullptr;

    const int late = g_lateCalls;
    EXPECT_GE(late, 1);
    const int written = value(library()->MainDatabasePtr(), QStringLiteral("SELECT count(*) FROM tracks")).toInt();
    EXPECT_GE(written, 3);
    EXPECT_LE(written, 3 + late);
}

bool keepSaving(int, void*)
{
    return true;
}

// The save worker and a sample slot's thread write into one database while
// this thread writes options: SQLite's lock and the busy timeout order them.
TEST_F(LibraryShutdown, TheWorkerASampleSlotAndTheOptionsWriteAtOnce)
{
    constexpr int kTracks = 150;
    library()->LoadDatabase(mainFile());
    TrackList queued;
    for (int n = 0; n < kTracks; ++n)
        queued.append(queuedTrack(n));
    library()->UpdateTracksToSave(queued);
    std::thread sampleSlot([] {
        HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
        for (int n = kTracks; n < 2 * kTracks; ++n) {
            const TrackPtr track = queuedTrack(n);
            library->SaveTrackToDB(track);
            library->SaveSampleToDB(track->column(dj::dbase::COLUMN_absolute_path));
        }
    });
    for (int n = 0; n < kTracks; ++n)
        library()->SetSettingsKeyValues(QStringLiteral("TEST%1").arg(n), QString::number(n), QStringLiteral("GENERAL"));
    sampleSlot.join();
    HPlaylistDatabase::Cleanup(keepSaving, nullptr);
    EXPECT_EQ(rowCount(QStringLiteral("tracks")), 2 * kTracks);
    EXPECT_EQ(rowCount(QStringLiteral("samples")), kTracks);
    EXPECT_EQ(rowCount(QStringLiteral("tblAdmin WHERE key LIKE 'TEST%'")), kTracks);
}

} // namespace save_thread_test
