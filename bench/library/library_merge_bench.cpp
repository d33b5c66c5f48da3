// Merging a generated 100,000-track library file (library_database_generator.h)
// into an empty library: the job's own time (mergeLocalDatabase returns: every
// track is in the table) and the time until the save worker has written the
// last track, with the resident memory the merge adds per track once
// everything is written. Beside it the baseline: a bare SQLite ATTACH of the
// same file and INSERT ... SELECT of its tracks, beat and cue rows into the
// same empty library file, in one transaction.
#include "bench_process.h"
#include "library_database_generator.h"

#include "library/db/playlist_database.h"
#include "library/db/save_to_database_thread.h"

#include "app/base/folders.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <atomic>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

using dj::dbase::HPlaylistDatabase;
using dj::dbase::SaveToDatabaseThread;

constexpr int kTracks = 100000;

const char* const kTables[] = {
    "CREATE TABLE tracks (id INTEGER PRIMARY KEY AUTOINCREMENT, album TEXT, albumartist TEXT, artist TEXT, "
    "bitrate INTEGER, comment TEXT, composer TEXT, coverimage TEXT, title TEXT, smart_advisor INTEGER, "
    "bpm DECIMAL(5,1), max_val_gain FLOAT, tracknumber INTEGER, drive TEXT, filepath TEXT, filename TEXT, "
    "absolutepath TEXT, filetype TEXT, key INTEGER, genre TEXT, filesize INTEGER, length DATETIME, "
    "rating INTEGER, filedate DATETIME, year INTEGER, playcount INTEGER, first_played DATETIME, "
    "last_played DATETIME, first_seen DATETIME, tags_read INTEGER)",
    "CREATE TABLE trackBeats (id INTEGER PRIMARY KEY AUTOINCREMENT, trackId TEXT, beatpos DECIMAL(5,1), "
    "timesignature INTEGER, bpmoffset DECIMAL(5,1))",
    "CREATE TABLE trackCues (id INTEGER PRIMARY KEY AUTOINCREMENT, trackId TEXT, cuename TEXT, "
    "cuenumber INTEGER, cuepos DECIMAL(5,1))",
};

QString mainFile() { return dj::get_user_directory() + QStringLiteral("/ORVANE.db"); }

void removeDatabase(const QString& file)
{
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
}

// The other library, generated once per process; "" when it failed.
QString otherLibrary()
{
    static QTemporaryDir dir;
    static const QString file = [] {
        const QString path = dir.filePath(QStringLiteral("other.db"));
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("generate"));
            db.setDatabaseName(path);
            ok = db.open();
            for (const char* table : kTables)
                ok = ok && QSqlQuery(db).exec(QString::fromLatin1(table));
            ok = ok && orvane::bench::fillLibraryDatabase(db, kTracks);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("generate"));
        return ok ? path : QString();
    }();
    return file;
}

// An empty library file with the library's schema, its object ended.
void emptyLibrary()
{
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
    removeDatabase(mainFile());
    HPlaylistDatabase::getInstance()->CheckDatabase(mainFile());
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
}

QSemaphore g_written;
std::atomic<int> g_toWrite{0};

void countWrites(SaveToDatabaseThread*, SaveToDatabaseThread::HookPoint point, const dj::dbase::TrackPtr&)
{
    if (point == SaveToDatabaseThread::HookPoint::Written && --g_toWrite == 0)
        g_written.release();
}

void trimHeap()
{
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}

// The merge into an empty library: the wall time is until the save worker
// has written the last track; job_s is the job's own time.
void BM_MergeIntoAnEmptyLibrary(benchmark::State& state)
{
    orvane::bench::useBenchHome("library_merge_bench");
    const QString other = otherLibrary();
    if (other.isEmpty()) {
        state.SkipWithError("the other library could not be generated");
        return;
    }
    SaveToDatabaseThread::setHook(countWrites);
    double jobSeconds = 0.0;
    double kilobytesPerTrack = 0.0;
    int merged = 0;
    for (auto _ : state) {
        state.PauseTiming();
        emptyLibrary();
        HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
        library->LoadDatabase(mainFile());
        trimHeap();
        const double before = orvane::bench::residentKilobytes();
        g_toWrite = kTracks;
        state.ResumeTiming();
        QElapsedTimer job;
        job.start();
        merged = library->mergeLocalDatabase(other);
        jobSeconds += job.nsecsElapsed() / 1e9;
        g_written.acquire();
        state.PauseTiming();
        trimHeap();
        kilobytesPerTrack += (orvane::bench::residentKilobytes() - before) / kTracks;
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        state.ResumeTiming();
    }
    SaveToDatabaseThread::setHook(nullptr);
    if (merged != kTracks)
        state.SkipWithError("not every track was merged");
    const double runs = double(state.iterations());
    state.counters["job_s"] = jobSeconds / runs;
    state.counters["kb_per_track"] = kilobytesPerTrack / runs;
    state.SetItemsProcessed(state.iterations() * kTracks);
}
BENCHMARK(BM_MergeIntoAnEmptyLibrary)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

bool exec(sqlite3* db, const char* statement)
{
    return sqlite3_exec(db, statement, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The baseline: ATTACH and INSERT ... SELECT of the three tables in one
// transaction, with the library's pragmas (WAL, synchronous NORMAL).
void BM_BareAttachAndInsertSelect(benchmark::State& state)
{
    orvane::bench::useBenchHome("library_merge_bench");
    const QString other = otherLibrary();
    if (other.isEmpty()) {
        state.SkipWithError("the other library could not be generated");
        return;
    }
    const QByteArray attach = "ATTACH DATABASE '" + QFile::encodeName(other) + "' AS other";
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        emptyLibrary();
        state.ResumeTiming();
        sqlite3* db = nullptr;
        ok = sqlite3_open_v2(QFile::encodeName(mainFile()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
             SQLITE_OK;
        ok = ok && exec(db, "PRAGMA journal_mode = WAL") && exec(db, "PRAGMA synchronous = NORMAL") &&
             exec(db, attach.constData()) && exec(db, "BEGIN IMMEDIATE") &&
             exec(db,
                  "INSERT INTO main.tracks (album, albumartist, artist, bitrate, comment, composer, coverimage, "
                  "title, bpm, max_val_gain, tracknumber, drive, filepath, filename, absolutepath, filetype, key, "
                  "genre, filesize, length, rating, filedate, year, playcount, first_played, last_played, "
                  "first_seen, tags_read) SELECT album, albumartist, artist, bitrate, comment, composer, coverimage, "
                  "title, bpm, max_val_gain, tracknumber, drive, filepath, filename, absolutepath, filetype, key, "
                  "genre, filesize, length, rating, filedate, year, playcount, first_played, last_played, "
                  "first_seen, tags_read FROM other.tracks") &&
             exec(db,
                  "INSERT INTO main.trackBeats (trackId, beatpos, timesignature, bpmoffset) "
                  "SELECT trackId, beatpos, timesignature, bpmoffset FROM other.trackBeats") &&
             exec(db,
                  "INSERT INTO main.trackCues (trackId, cuename, cuenumber, cuepos) "
                  "SELECT trackId, cuename, cuenumber, cuepos FROM other.trackCues") &&
             exec(db, "COMMIT");
        sqlite3_close(db);
    }
    if (!ok)
        state.SkipWithError("the bare merge failed");
    state.SetItemsProcessed(state.iterations() * kTracks);
}
BENCHMARK(BM_BareAttachAndInsertSelect)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
