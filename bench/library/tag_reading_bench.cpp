// The library's tag reading over 1,000 tagged 10 s MP3 files and 100 tagged
// 5-minute ones (tagged_mp3_files.h; argument "long" 0 or 1), in files per
// second: from ProcessTracks until the save worker has written the last
// merged track, with the merges delivered in this (the GUI) thread; beside it
// a bare loop of the tag reader over the same files (the cost of the thread,
// the merge and the saves), and a bare TagLib::FileRef loop that reads the
// tags and the audio properties (the baseline of the whole reading).
#include "bench_process.h"
#include "tagged_mp3_files.h"

#include "library/db/playlist_database.h"
#include "library/db/save_to_database_thread.h"
#include "library/db/volume_listing.h"
#include "library/models/tags/tags_management.h"

#include "app/base/folders.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

#include <benchmark/benchmark.h>

#include <taglib/fileref.h>

#include <atomic>

namespace {

using dj::dbase::HPlaylistDatabase;
using dj::dbase::SaveToDatabaseThread;
using dj::dbase::TrackPtr;
using orvane::bench::benchFiles;
using orvane::bench::longBenchFiles;

QString mainDatabaseFile() { return dj::get_user_directory() + QStringLiteral("/ORVANE.db"); }

// An application object and a home folder of the benchmark's own.
bool prepared()
{
    orvane::bench::useBenchHome("tag_reading_bench");
    return true;
}

// The files of the benchmark's argument; empty when they could not be made.
const QStringList& filesOf(const benchmark::State& state)
{
    return state.range(0) != 0 ? longBenchFiles() : benchFiles();
}

std::atomic<int> g_toWrite{0};
std::atomic<bool> g_allWritten{false};

void countWrites(SaveToDatabaseThread*, SaveToDatabaseThread::HookPoint point, const TrackPtr&)
{
    if (point != SaveToDatabaseThread::HookPoint::Written || --g_toWrite != 0)
        return;
    g_allWritten = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] {}, Qt::QueuedConnection);  // wakes the loop
}

bool keepSaving(int, void*) { return true; }

void BM_ProcessTracksUntilSaved(benchmark::State& state)
{
    const QStringList& files = filesOf(state);
    if (!prepared() || files.isEmpty()) {
        state.SkipWithError("the files could not be made (ffmpeg)");
        return;
    }
    SaveToDatabaseThread::setHook(countWrites);
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(mainDatabaseFile() + QLatin1String(suffix));
        HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
        library->LoadDatabase(mainDatabaseFile());
        for (const QString& path : files)
            library->m_allTracksInsert(path, TrackPtr::create(QFileInfo(path), false, false));
        g_toWrite = int(files.size());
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
        benchmark::Counter(double(files.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ProcessTracksUntilSaved)
    ->ArgName("long")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// Runs `readOne` over the argument's files per iteration, in files per
// second; false from `readOne` ends the benchmark with an error.
template <typename ReadOne>
void bareLoop(benchmark::State& state, ReadOne readOne)
{
    const QStringList& files = filesOf(state);
    if (!prepared() || files.isEmpty()) {
        state.SkipWithError("the files could not be made (ffmpeg)");
        return;
    }
    for (auto _ : state) {
        for (const QString& path : files) {
            if (!readOne(path)) {
                state.SkipWithError("a file was not read");
                return;
            }
        }
    }
    state.counters["files_per_s"] =
        benchmark::Counter(double(files.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_BareReadTagsLoop(benchmark::State& state)
{
    bareLoop(state, [](const QString& path) {
        dj::AudioMediaInfo info;
        dj::audio::TagsManagement().readTags(path, &info, false);
        benchmark::DoNotOptimize(info.title.size());
        return true;
    });
}
BENCHMARK(BM_BareReadTagsLoop)
    ->ArgName("long")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// The baseline: TagLib's own reading of the tags and the audio properties.
void BM_BareFileRefTagsAndProperties(benchmark::State& state)
{
    bareLoop(state, [](const QString& path) {
        const TagLib::FileRef file(QFile::encodeName(path).constData(), true, TagLib::AudioProperties::Average);
        if (file.isNull() || !file.tag() || !file.audioProperties())
            return false;
        benchmark::DoNotOptimize(file.tag()->title().size() + file.tag()->artist().size() + file.tag()->album().size() +
                                 file.audioProperties()->lengthInMilliseconds());
        return true;
    });
}
BENCHMARK(BM_BareFileRefTagsAndProperties)
    ->ArgName("long")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

}  // namespace
