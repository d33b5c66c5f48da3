// Loading the library (LoadTracksFromDb) from a generated main database of
// 10,000 and 100,000 tracks, with and without a progress procedure, and the
// resident memory the loaded tracks add: in all, per track, and per track
// beyond the UTF-16 bytes of its column texts, and the pages of new memory
// the load wrote per track. Beside it the baseline: the same rows of tracks, trackBeats and
// trackCues read by a bare sqlite3_prepare_v2 / sqlite3_step loop taking
// every column as text. Two figures tell the load's own work from the cost of
// the memory it needs: the load into memory the process has used before (a
// load and clean-up first, nothing given back to the system in between), and
// the first write to new memory, per 4 KiB page, on this machine and now.
#include "bench_process.h"
#include "generated_library_home.h"

#include "library/db/playlist_database.h"

#include <QtCore/QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {

using dj::dbase::HPlaylistDatabase;

QString mainFile() { return orvane::bench::generatedLibraryFile(); }

bool prepare(int tracks) { return orvane::bench::prepareGeneratedLibrary(tracks, "library_load_bench"); }

double residentMegabytes() { return orvane::bench::residentKilobytes() / 1024.0; }

// The process's page faults so far that needed no reading from disk: each
// one a first write to (or read of) a page of new memory.
long minorPageFaults()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The wall time of one load, timed by hand around the call alone.
double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool onProgress(int percent, void* context)
{
    *static_cast<int*>(context) = percent;
    return true;
}

void BM_LoadTracksFromDb(benchmark::State& state)
{
    const int tracks = int(state.range(0));
    const bool withProgress = state.range(1) != 0;
    if (!prepare(tracks)) {
        state.SkipWithError("the generated library could not be written");
        return;
    }
    // A fixed threshold: memory freed into the arenas of the load's reader
    // threads goes back to the system at the clean-up as the main arena's
    // does, so that each load writes new memory (glibc's threshold grows as
    // large blocks are freed, and then keeps an arena's freed memory).
    ::mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    int lastPercent = 0;
    double added = 0.0;
    qsizetype loaded = 0;
    double textBytes = 0.0;
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ::malloc_trim(0);
        HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
        library->MainDatabasePtr();
        const double before = residentMegabytes();
        const long faultsBefore = minorPageFaults();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        library->LoadTracksFromDb(withProgress ? onProgress : nullptr, &lastPercent);
        state.SetIterationTime(secondsSince(start));
        state.PauseTiming();
        faults = minorPageFaults() - faultsBefore;
        added = residentMegabytes() - before;
        {
            // Freed before the timer resumes: the last references to the
            // tracks.
            const dj::dbase::TrackList all = library->m_allTracksValues();
            loaded = all.size();
            textBytes = 0.0;
            for (const dj::dbase::TrackPtr& track : all) {
                for (const QString& text : track->columns())
                    textBytes += double(text.size()) * 2.0;
            }
        }
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        state.ResumeTiming();
    }
    if (loaded != tracks)
        state.SkipWithError("not every track was loaded");
    state.counters["resident_added_MB"] = added;
    const double perTrack = added * 1024.0 * 1024.0 / double(tracks);
    state.counters["added_B_per_track"] = perTrack;
    state.counters["beyond_texts_B_per_track"] = perTrack - textBytes / double(tracks);
    state.counters["last_percent"] = lastPercent;
    // New pages the load wrote, kept or given back after it.
    state.counters["page_faults_per_track"] = double(faults) / double(tracks);
    state.SetItemsProcessed(state.iterations() * tracks);
}
BENCHMARK(BM_LoadTracksFromDb)
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->ArgNames({"tracks", "progress"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// The load alone: the memory it takes is memory the process has written
// before (the previous load's, freed by the clean-up and kept by malloc).
void BM_LoadTracksFromDbIntoUsedMemory(benchmark::State& state)
{
    const int tracks = int(state.range(0));
    if (!prepare(tracks)) {
        state.SkipWithError("the generated library could not be written");
        return;
    }
    // Kept until the end of this benchmark: freed pages stay with the process.
    ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    library->MainDatabasePtr();
    qsizetype loaded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        library->LoadTracksFromDb(nullptr, nullptr);
        library->m_allTracksClear();
        state.ResumeTiming();
        library->LoadTracksFromDb(nullptr, nullptr);
        state.PauseTiming();
        loaded = library->m_allTracksSize();
        library->m_allTracksClear();
        state.ResumeTiming();
    }
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
    ::mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    ::malloc_trim(0);
    if (loaded != tracks)
        state.SkipWithError("not every track was loaded");
    state.SetItemsProcessed(state.iterations() * tracks);
}
BENCHMARK(BM_LoadTracksFromDbIntoUsedMemory)
    ->Arg(10000)
    ->Arg(100000)
    ->ArgName("tracks")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The first write to each page of 64 MiB of new memory, in seconds per
// 4 KiB page: what the memory the load adds costs beyond its own work.
void BM_FirstWriteToNewMemory(benchmark::State& state)
{
    constexpr std::size_t kBytes = std::size_t(64) << 20;
    constexpr std::size_t kPage = 4096;
    for (auto _ : state) {
        void* block = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) {
            state.SkipWithError("no memory");
            return;
        }
        auto* bytes = static_cast<volatile char*>(block);
        for (std::size_t at = 0; at < kBytes; at += kPage)
            bytes[at] = 1;
        ::munmap(block, kBytes);
    }
    // Shown with a unit prefix: "45u" is 45 microseconds.
    state.counters["s_per_page"] = benchmark::Counter(double(state.iterations() * (kBytes / kPage)),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FirstWriteToNewMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every row of a table, every column taken as text; the bytes read.
long long readAllAsText(sqlite3* db, const char* statement)
{
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, statement, -1, &query, nullptr) != SQLITE_OK)
        return -1;
    long long bytes = 0;
    const int columns = sqlite3_column_count(query);
    while (sqlite3_step(query) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            benchmark::DoNotOptimize(sqlite3_column_text(query, c));
            bytes += sqlite3_column_bytes(query, c);
        }
    }
    sqlite3_finalize(query);
    return bytes;
}

void BM_SqliteBaseline(benchmark::State& state)
{
    const int tracks = int(state.range(0));
    if (!prepare(tracks)) {
        state.SkipWithError("the generated library could not be written");
        return;
    }
    const QByteArray file = QFile::encodeName(mainFile());
    for (auto _ : state) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            state.SkipWithError("the generated library cannot be opened");
            return;
        }
        long long bytes = readAllAsText(db, "SELECT * FROM tracks");
        bytes += readAllAsText(db, "SELECT * FROM trackBeats");
        bytes += readAllAsText(db, "SELECT * FROM trackCues");
        benchmark::DoNotOptimize(bytes);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * tracks);
}
BENCHMARK(BM_SqliteBaseline)->Arg(10000)->Arg(100000)->ArgName("tracks")->Unit(benchmark::kMillisecond);

}  // namespace
