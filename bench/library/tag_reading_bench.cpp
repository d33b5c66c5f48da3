// The library's tag reading over 1,000 tagged MP3 files (tagged_mp3_files.h),
// in files per second: from ProcessTracks until the save worker has written
// the last merged track, with the merges delivered in this (the GUI) thread;
// beside it a bare loop of the tag reader over the same files. Their ratio is
// the cost of the thread, the merge and the saves.
#include "tagged_mp3_files.h"

#include "library/db/playlist_database.h"
#include "library/db/save_to_database_thread.h"
#include "library/db/volume_listing.h"
#include "library/models/tags/tags_management.h"

#include "app/base/folders.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

#include <benchmark/benchmark.h>

#include <atomic>

namespace {

using dj::dbase::HPlaylistDatabase;
using dj::dbase::SaveToDatabaseThread;
using dj::dbase::TrackPtr;
using orvane::bench::benchFiles;
using orvane::bench::kFiles;

QStringList noVolumes()
{
    return {};
}

QString mainDatabaseFile()
{
    return dj::get_user_directory() + QStringLiteral("/ORVANE.db");
}

// An application object and a home folder of the benchmark's own.
bool prepared()
{
    static int argc = 1;
    static char name[] = "tag_reading_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    static std::unique_ptr<QTemporaryDir> home;
    if (!home) {
        home = std::make_unique<QTemporaryDir>();
        dj::dbase::setVolumeLister(noVolumes);
        qputenv("HOME", QFile::encodeName(home->path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home->path() + QStringLiteral("/.config")));
    }
    return benchFiles().size() == kFiles;
}

std::atomic<int> g_toWrite{0};
std::atomic<bool> g_allWritten{false};

void countWrites(SaveToDatabaseThread*, SaveToDatabaseThread::HookPoint point, const TrackPtr&)
{
    if (point != SaveToDatabaseThread::HookPoint::Written || --g_toWrite != 0)
        return;
    g_allWritten = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);  // wakes the loop
}

bool keepSaving(int, void*)
{
    return true;
}

void BM_ProcessTracksUntilSaved(benchmark::State& state)
{
    if (!prepared()) {
        state.SkipWithError("the files could not be made (ffmpeg)");
        return;
    }
    const QStringList& files = benchFiles();
    SaveToDatabaseThread::setHook(countWrites);
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(mainDatabaseFile() + QLatin1String(suffix));
        HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
        library->LoadDatabase(mainDatabaseFile());
        for (const QString& path : files)
            library->m_allTracksInsert(path, TrackPtr::create(QFileInfo(path), false, false));
        g_toWrite = kFiles;
        g_allWritten = false;
        state.ResumeTiming();
        library->ProcessTracks(files, false);
        while (!g_allWritten)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.PauseTiming();
        HPlaylistDatabase::Cleanup(keepSaving, nullptr);
        state.ResumeTiming();
    }
    SaveToDatabaseThread::setHook(nullptr);
    state.counters["files_per_s"] =
        benchmark::Counter(double(kFiles), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ProcessTracksUntilSaved)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_BareReadTagsLoop(benchmark::State& state)
{
    if (!prepared()) {
        state.SkipWithError("the files could not be made (ffmpeg)");
        return;
    }
    for (auto _ : state) {
        for (const QString& path : benchFiles()) {
            dj::AudioMediaInfo info;
            dj::audio::TagsManagement().readTags(path, &info, false);
            benchmark::DoNotOptimize(info.title.size());
        }
    }
    state.counters["files_per_s"] =
        benchmark::Counter(double(kFiles), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BareReadTagsLoop)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
