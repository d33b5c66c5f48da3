// The folder import over 10,000 and 100,000 paths: hard links to 20 tagged
// 10 s MP3 files (tagged_mp3_files.h), in folders of 100, so that many paths
// take little disk. Figures, in files per second:
//   rows_per_s  until every new track's row is written by the save worker;
//   tags_per_s  until the last tag merge is saved.
// With them: the resident memory added per track once the tags are saved
// (kb_per_track), and the longest gap of a 16 ms timer in this (the GUI)
// thread during the import (stall_ms). Beside it, the baseline: a bare
// QDirIterator walk with the import's filters plus a TagLib read of each
// file. A third benchmark times a deck's lookup (GetMediaInfo from another
// thread) during an import with analysis: p50_ms, p99_ms, max_ms over 2,000
// lookups.
#include "bench_process.h"
#include "tagged_mp3_files.h"

#include "library/db/playlist_database.h"
#include "library/db/save_to_database_thread.h"
#include "library/db/system_dirs_thread.h"
#include "library/db/volume_listing.h"
#include "library/models/types/supported_files.h"

#include "app/base/folders.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTimer>

#include <benchmark/benchmark.h>

#include <taglib/fileref.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

using dj::dbase::HPlaylistDatabase;
using dj::dbase::SaveToDatabaseThread;
using dj::dbase::TrackPtr;

QString mainDatabaseFile() { return dj::get_user_directory() + QStringLiteral("/ORVANE.db"); }

// An application object and a home folder of the benchmark's own.
void prepare()
{
    orvane::bench::useBenchHome("folder_import_bench");
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
}

// 20 tagged files, made once per process.
const QStringList& sourceFiles()
{
    static std::unique_ptr<QTemporaryDir> folder;
    static QStringList files;
    if (files.isEmpty()) {
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/import-bench-src-XXXXXX"));
        files = orvane::bench::makeBenchFiles(*folder, 20, 10);
    }
    return files;
}

// A folder of `count` hard links to the source files in subfolders of 100,
// made once per count; empty when it could not be made.
struct LinkedFolder {
    std::unique_ptr<QTemporaryDir> dir;
    QStringList paths;
};

const LinkedFolder& linkedFolder(int count)
{
    static std::map<int, LinkedFolder> folders;
    LinkedFolder& folder = folders[count];
    if (folder.dir)
        return folder;
    folder.dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/import-bench-XXXXXX"));
    const QStringList& sources = sourceFiles();
    if (sources.isEmpty() || !folder.dir->isValid())
        return folder;
    const QString root = QDir(folder.dir->path()).canonicalPath();
    for (int n = 0; n < count; ++n) {
        const QString sub = root + QStringLiteral("/d%1").arg(n / 100, 4, 10, QLatin1Char('0'));
        if (n % 100 == 0)
            QDir().mkpath(sub);
        const QString path = sub + QStringLiteral("/t%1.mp3").arg(n % 100, 2, 10, QLatin1Char('0'));
        if (::link(QFile::encodeName(sources[n % sources.size()]).constData(), QFile::encodeName(path).constData()) !=
            0) {
            folder.paths.clear();
            return folder;
        }
        folder.paths.append(path);
    }
    return folder;
}

// The linked folder of the benchmark's argument, made once; null (and the
// benchmark skipped) when it could not be made.
const LinkedFolder* preparedFolder(benchmark::State& state)
{
    prepare();
    const LinkedFolder& folder = linkedFolder(int(state.range(0)));
    if (folder.paths.size() != state.range(0)) {
        state.SkipWithError("the files could not be made (ffmpeg, links)");
        return nullptr;
    }
    return &folder;
}

QString rootOf(const LinkedFolder& folder) { return QDir(folder.dir->path()).canonicalPath(); }

double residentKb() { return orvane::bench::residentKilobytes(); }

// What the save worker has written, counted on its thread.
struct SaveCount {
    std::mutex mutex;
    std::unordered_set<const void*> rows;
    std::unordered_set<const void*> merged;
    int expected = 0;
    std::atomic<bool> rowsDone{false};
    std::atomic<bool> mergesDone{false};
};
SaveCount g_saves;
thread_local bool t_mergedBeforeWrite = false;

void wake()
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
}

void countSaves(SaveToDatabaseThread*, SaveToDatabaseThread::HookPoint point, const TrackPtr& track)
{
    if (point == SaveToDatabaseThread::HookPoint::BeforeWrite) {
        t_mergedBeforeWrite = track->tagsLoaded();
        return;
    }
    if (point != SaveToDatabaseThread::HookPoint::Written)
        return;
    const std::lock_guard lock(g_saves.mutex);
    g_saves.rows.insert(track.data());
    if (t_mergedBeforeWrite)
        g_saves.merged.insert(track.data());
    if (!g_saves.rowsDone && int(g_saves.rows.size()) >= g_saves.expected) {
        g_saves.rowsDone = true;
        wake();
    }
    if (!g_saves.mergesDone && int(g_saves.merged.size()) >= g_saves.expected) {
        g_saves.mergesDone = true;
        wake();
    }
}

void resetSaves(int expected)
{
    const std::lock_guard lock(g_saves.mutex);
    g_saves.rows.clear();
    g_saves.merged.clear();
    g_saves.expected = expected;
    g_saves.rowsDone = false;
    g_saves.mergesDone = false;
}

bool keepSaving(int, void*) { return true; }

HPlaylistDatabase* freshLibrary()
{
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(mainDatabaseFile() + QLatin1String(suffix));
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    library->LoadDatabase(mainDatabaseFile());
    return library;
}

// The largest gap between the ticks of a 16 ms timer in this thread.
class StallWatch {
public:
    StallWatch()
    {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_timer.start(16);
    }
    double longestMs() const { return double(m_longest) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

void BM_ImportFolder(benchmark::State& state)
{
    const LinkedFolder* prepared = preparedFolder(state);
    if (!prepared)
        return;
    const LinkedFolder& folder = *prepared;
    const int count = int(folder.paths.size());
    SaveToDatabaseThread::setHook(countSaves);
    double rowsSeconds = 0;
    double tagsSeconds = 0;
    double addedKb = 0;
    double stallMs = 0;
    for (auto _ : state) {
        HPlaylistDatabase* library = freshLibrary();
        resetSaves(count);
        const double before = residentKb();
        QElapsedTimer clock;
        StallWatch stalls;
        clock.start();
        library->PopulateFilesInDirs(rootOf(folder), true);
        while (!g_saves.mergesDone) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (g_saves.rowsDone && rowsSeconds == 0)
                rowsSeconds = double(clock.nsecsElapsed()) / 1e9;
        }
        tagsSeconds = double(clock.nsecsElapsed()) / 1e9;
        if (rowsSeconds == 0)
            rowsSeconds = tagsSeconds;
        state.SetIterationTime(tagsSeconds);
        stallMs = stalls.longestMs();
        addedKb = residentKb() - before;
        HPlaylistDatabase::Cleanup(keepSaving, nullptr);
    }
    SaveToDatabaseThread::setHook(nullptr);
    state.counters["rows_per_s"] = count / rowsSeconds;
    state.counters["tags_per_s"] = count / tagsSeconds;
    state.counters["kb_per_track"] = addedKb / count;
    state.counters["stall_ms"] = stallMs;
}
BENCHMARK(BM_ImportFolder)->Arg(10000)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The baseline: the same walk and a TagLib read of each file's tags and audio
// properties, nothing stored.
void BM_BareWalkAndTagRead(benchmark::State& state)
{
    const LinkedFolder* prepared = preparedFolder(state);
    if (!prepared)
        return;
    const LinkedFolder& folder = *prepared;
    const int count = int(folder.paths.size());
    QStringList filters;
    for (const QString& suffix : dj::dbase::getTrackStringList())
        filters.append(QStringLiteral("*.") + suffix);
    for (auto _ : state) {
        int read = 0;
        QDirIterator files(rootOf(folder), filters, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const TagLib::FileRef file(QFile::encodeName(files.next()).constData(), true,
                                       TagLib::AudioProperties::Average);
            if (!file.isNull() && file.tag())
                read += file.tag()->title().isEmpty() ? 0 : 1;
        }
        if (read != count) {
            state.SkipWithError("a file was not read");
            return;
        }
    }
    state.counters["files_per_s"] = benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BareWalkAndTagRead)->Arg(10000)->Arg(100000)->Iterations(3)->UseRealTime()->Unit(benchmark::kSecond);

// A deck's lookups of the folder's files, one after another from another
// thread, while the folder is imported with analysis; the import runs until
// the walk has ended and the lookups are done.
void BM_LookupDuringImportWithAnalysis(benchmark::State& state)
{
    const LinkedFolder* prepared = preparedFolder(state);
    if (!prepared)
        return;
    const LinkedFolder& folder = *prepared;
    const int count = int(folder.paths.size());
    std::vector<double> times;
    for (auto _ : state) {
        HPlaylistDatabase* library = freshLibrary();
        times.clear();
        times.reserve(2000);
        std::atomic<bool> lookedUp{false};
        QElapsedTimer clock;
        clock.start();
        library->PopulateFilesInDirs(rootOf(folder), false);
        std::thread deck([&] {
            // 2,000 lookups spread over the folders, which the walk reaches at
            // different times.
            const int lookups = std::min(count, 2000);
            for (int i = 0; i < lookups; ++i) {
                const QString& path = folder.paths[qsizetype(i) * (count / lookups)];
                const auto start = std::chrono::steady_clock::now();
                library->GetMediaInfo(path, false, 1, dj::ANALYZE_urgent);
                times.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            }
            lookedUp = true;
            wake();
        });
        for (;;) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            const auto* walk = library->sysDirsThread();
            if (lookedUp && (!walk || !walk->isRunning()))
                break;
        }
        deck.join();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        library->StopAnalyze();
        HPlaylistDatabase::Cleanup(keepSaving, nullptr);
    }
    std::sort(times.begin(), times.end());
    const auto at = [&](double q) { return times.empty() ? 0.0 : times[std::size_t(q * double(times.size() - 1))]; };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = times.empty() ? 0.0 : times.back();
}
BENCHMARK(BM_LookupDuringImportWithAnalysis)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
