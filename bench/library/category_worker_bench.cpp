// The category track-list worker: the time from init() to its list signal
// for a folder of 10,000 files listed the first time (every file new: a new
// folder each iteration) and again (every file known), and for All Songs over
// the generated library of 100,000 tracks. Tag reading requests are dropped
// (through the library's test hook), so only the worker's own work is timed;
// the saves of new tracks go on in the save worker meanwhile. Baselines: a
// bare QDir::entryInfoList with the same filters plus one hash lookup per
// entry, and a bare walk over a snapshot of the table reading each track's
// tags-read flag.
#include "generated_library_home.h"

#include "library/db/playlist_database.h"
#include "library/db/scan_tracks_folder_worker.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace {

using dj::dbase::HPlaylistDatabase;
using dj::dbase::ScanTracksFolderWorker;
using dj::dbase::TrackList;

constexpr int kFiles = 10000;

// Makes a folder of `count` empty MP3 files; false on a write error.
bool makeFolder(const QString& path, int count)
{
    if (!QDir().mkpath(path))
        return false;
    for (int i = 0; i < count; ++i) {
        QFile file(path + QStringLiteral("/track %1.mp3").arg(i, 5, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

// One worker, started once, whose list signal releases a semaphore in the
// worker thread.
struct TimedWorker {
    TimedWorker()
    {
        QObject::connect(
            &worker, &ScanTracksFolderWorker::updateTracksTable, &worker,
            [this](const TrackList& tracks, const QString&) {
                listed = tracks.size();
                done.release();
            },
            Qt::DirectConnection);
    }
    // Runs one job and waits for its list.
    int run(dj::dbase::CATEGORY category, const QString& folder)
    {
        worker.init(category, folder, QString());
        if (!started) {
            worker.StartThreadQueued();
            started = true;
        }
        done.acquire();
        return listed;
    }
    ScanTracksFolderWorker worker;
    QSemaphore done;
    int listed = 0;
    bool started = false;
};

bool prepareLibrary(int tracks)
{
    static int loaded = -1;
    if (loaded == tracks)
        return true;
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
    loaded = -1;
    if (!orvane::bench::prepareGeneratedLibrary(tracks, "category_worker_bench"))
        return false;
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    library->MainDatabasePtr();
    library->LoadTracksFromDb(nullptr, nullptr);
    HPlaylistDatabase::setProcessTracksHook([](const QStringList&, bool) { return false; });
    loaded = tracks;
    return true;
}

void BM_FolderFirstListing(benchmark::State& state)
{
    if (!prepareLibrary(10)) {
        state.SkipWithError("library not made");
        return;
    }
    QTemporaryDir root;
    TimedWorker timed;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = root.path() + QStringLiteral("/first-%1").arg(round++);
        if (!makeFolder(folder, kFiles)) {
            state.SkipWithError("folder not made");
            break;
        }
        state.ResumeTiming();
        if (timed.run(dj::dbase::CATEGORY_folder, folder) != kFiles)
            state.SkipWithError("wrong list");
    }
}
BENCHMARK(BM_FolderFirstListing)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_FolderKnownListing(benchmark::State& state)
{
    if (!prepareLibrary(10)) {
        state.SkipWithError("library not made");
        return;
    }
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/known");
    TimedWorker timed;
    if (!makeFolder(folder, kFiles) || timed.run(dj::dbase::CATEGORY_folder, folder) != kFiles) {
        state.SkipWithError("folder not made");
        return;
    }
    for (auto _ : state) {
        if (timed.run(dj::dbase::CATEGORY_folder, folder) != kFiles)
            state.SkipWithError("wrong list");
    }
}
BENCHMARK(BM_FolderKnownListing)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FolderBaseline(benchmark::State& state)
{
    if (!prepareLibrary(10)) {
        state.SkipWithError("library not made");
        return;
    }
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/bare");
    if (!makeFolder(folder, kFiles)) {
        state.SkipWithError("folder not made");
        return;
    }
    const QStringList patterns = HPlaylistDatabase::getInstance()->GetMusicTypeFileList();
    QHash<QString, int> known;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(patterns, QDir::AllEntries, QDir::Name | QDir::IgnoreCase))
        known.insert(entry.filePath(), 1);
    for (auto _ : state) {
        int found = 0;
        for (const QFileInfo& entry :
             QDir(folder).entryInfoList(patterns, QDir::AllEntries, QDir::Name | QDir::IgnoreCase))
            found += known.value(entry.filePath());
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FolderBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AllSongs(benchmark::State& state)
{
    if (!prepareLibrary(100000)) {
        state.SkipWithError("library not made");
        return;
    }
    TimedWorker timed;
    for (auto _ : state) {
        if (timed.run(dj::dbase::CATEGORY_all_songs, QStringLiteral(".")) <= 0)
            state.SkipWithError("empty list");
    }
}
BENCHMARK(BM_AllSongs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AllSongsBaseline(benchmark::State& state)
{
    if (!prepareLibrary(100000)) {
        state.SkipWithError("library not made");
        return;
    }
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    for (auto _ : state) {
        int untagged = 0;
        for (const auto& track : library->m_allTracksSnapshot())
            untagged += track->tagsRead() ? 0 : 1;
        benchmark::DoNotOptimize(untagged);
    }
}
BENCHMARK(BM_AllSongsBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
