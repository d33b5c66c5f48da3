// The track table model over the generated library of 10,000 and 100,000
// tracks, whose rows get a Rating of 0 to 5 and a Last Played within the
// last two years before the library is loaded (outside the timing):
// - the memory: the heap in use and the resident memory that the library's
//   own table takes per track, and what the model adds per track while it
//   shows All Songs (100,000 rows);
// - a 100,000-track All Songs result put in place: from the worker's signal
//   (in the worker thread) to the model's endResetModel (modelReset);
// - filterMostPlayed, filterTopRated and filterHistory("Older"), each call
//   timed on its own (median and 99th percentile as counters), beside a
//   plain SQLite query over the same file with the same selection and order
//   (the Last Played times as milliseconds in a side table, since SQLite
//   cannot compare the stored date texts), and the library's selection
//   alone.
#include "bench_process.h"
#include "call_times.h"
#include "generated_library_home.h"

#include "library/db/playlist_database.h"
#include "library/db/scan_tracks_folder_worker.h"
#include "library/db/search_type.h"
#include "library/db/track/track_dates.h"
#include "library/models/search_table_model.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QTime>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace {

using dj::dbase::HPlaylistDatabase;
using dj::dbase::ScanTracksFolderWorker;
using dj::dbase::SearchTableModel;
using dj::dbase::TrackList;
using orvane::bench::CallTimes;

constexpr qint64 kTwoYearsSeconds = 730LL * 86400LL;
enum Query { MostPlayed = 0, TopRated = 1, Older = 2 };

const QDateTime& benchNow()
{
    static const QDateTime now = QDateTime::currentDateTime();
    return now;
}

qint64 playedAgoSeconds(qint64 id) { return (id * 7919) % kTwoYearsSeconds; }

bool run(sqlite3* db, const char* statement)
{
    return sqlite3_exec(db, statement, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Ratings, Last Played texts and the side table of played times, written
// into the generated file once per size.
bool addPlayData(int tracks)
{
    static std::map<int, bool> done;
    if (done[tracks])
        return true;
    sqlite3* db = nullptr;
    const QByteArray file = QFile::encodeName(orvane::bench::generatedLibraryFile());
    bool ok = sqlite3_open(file.constData(), &db) == SQLITE_OK && run(db, "BEGIN") &&
              run(db, "CREATE TABLE IF NOT EXISTS bench_played (id INTEGER PRIMARY KEY, ms INTEGER)") &&
              run(db, "CREATE INDEX IF NOT EXISTS bench_played_ms ON bench_played (ms)");
    sqlite3_stmt* update = nullptr;
    sqlite3_stmt* played = nullptr;
    ok = ok &&
         sqlite3_prepare_v2(db, "UPDATE tracks SET rating = ?1 % 6, last_played = ?2 WHERE id = ?1", -1, &update,
                            nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO bench_played (id, ms) VALUES (?1, ?2)", -1, &played, nullptr) ==
             SQLITE_OK;
    for (qint64 id = 1; ok && id <= tracks; ++id) {
        const QDateTime time = benchNow().addSecs(-playedAgoSeconds(id));
        const QByteArray text = dj::dbase::trackDateText(time).toUtf8();
        sqlite3_bind_int64(update, 1, id);
        sqlite3_bind_text(update, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(played, 1, id);
        sqlite3_bind_int64(played, 2, dj::dbase::trackDateSortValue(QString::fromUtf8(text)));
        ok = sqlite3_step(update) == SQLITE_DONE && sqlite3_step(played) == SQLITE_DONE;
        sqlite3_reset(update);
        sqlite3_reset(played);
    }
    sqlite3_finalize(update);
    sqlite3_finalize(played);
    ok = run(db, ok ? "COMMIT" : "ROLLBACK") && ok;
    sqlite3_close(db);
    done[tracks] = ok;
    return ok;
}

QDateTime benchClock() { return benchNow(); }

const char* const kApplication = "search_table_model_bench";

bool prepareFile(int tracks)
{
    return orvane::bench::prepareGeneratedLibrary(tracks, kApplication) && addPlayData(tracks);
}

// The library of `tracks` loaded (reloaded only when the size changes).
bool loadLibrary(int tracks)
{
    static int loaded = 0;
    if (loaded == tracks)
        return true;
    loaded = 0;
    if (!orvane::bench::loadGeneratedLibrary(tracks, kApplication, [tracks] { return addPlayData(tracks); }))
        return false;
    HPlaylistDatabase::setProcessTracksHook([](const QStringList&, bool) { return false; });
    SearchTableModel::setClock(benchClock);
    loaded = tracks;
    return true;
}

bool spinUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(120000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return done();
}

// Heap bytes in use (all arenas, mapped chunks included).
double heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// The model showing All Songs until the result has been put in place.
bool showAllSongs(SearchTableModel& model)
{
    std::atomic<bool> shown{false};
    const QMetaObject::Connection connection =
        QObject::connect(&model, &SearchTableModel::updateTable, [&] { shown = true; });
    model.filterAllSongs();
    const bool ok = spinUntil([&] { return shown.load(); });
    QObject::disconnect(connection);
    return ok;
}

void BM_MemoryPerTrack(benchmark::State& state)
{
    const int tracks = int(state.range(0));
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
    if (!prepareFile(tracks)) {
        state.SkipWithError("the generated library could not be written");
        return;
    }
    for (auto _ : state) {
        malloc_trim(0);
        const double heapBefore = heapBytes();
        const double residentBefore = orvane::bench::residentKilobytes();
        HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
        library->MainDatabasePtr();
        library->LoadTracksFromDb(nullptr, nullptr);
        HPlaylistDatabase::setProcessTracksHook([](const QStringList&, bool) { return false; });
        malloc_trim(0);
        const double heapLoaded = heapBytes();
        const double residentLoaded = orvane::bench::residentKilobytes();
        auto model = std::make_unique<SearchTableModel>(nullptr, 0);
        if (!showAllSongs(*model) || model->rowCount() != tracks) {
            state.SkipWithError("All Songs not shown");
            break;
        }
        malloc_trim(0);
        const double heapShown = heapBytes();
        const double residentShown = orvane::bench::residentKilobytes();
        state.counters["library_heap_B_per_track"] = (heapLoaded - heapBefore) / tracks;
        state.counters["library_rss_B_per_track"] = (residentLoaded - residentBefore) * 1024.0 / tracks;
        state.counters["model_heap_B_per_track"] = (heapShown - heapLoaded) / tracks;
        state.counters["model_rss_B_per_track"] = (residentShown - residentLoaded) * 1024.0 / tracks;
        model.reset();
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
    }
}
BENCHMARK(BM_MemoryPerTrack)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// From the worker's list signal to the model's endResetModel.
void BM_ResultPutInPlace(benchmark::State& state)
{
    const int tracks = int(state.range(0));
    if (!loadLibrary(tracks)) {
        state.SkipWithError("the generated library could not be loaded");
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::atomic<Clock::rep> signalled{0};
    std::atomic<bool> connected{false};
    ScanTracksFolderWorker::setHook([&](ScanTracksFolderWorker* worker, ScanTracksFolderWorker::HookPoint point) {
        if (point != ScanTracksFolderWorker::HookPoint::JobStarted || connected.exchange(true))
            return;
        QObject::connect(
            worker, &ScanTracksFolderWorker::updateTracksTable, worker,
            [&](const TrackList&, const QString&) { signalled = Clock::now().time_since_epoch().count(); },
            Qt::DirectConnection);
    });
    SearchTableModel model(nullptr, 0);
    Clock::rep reset = 0;
    QObject::connect(&model, &SearchTableModel::modelReset, [&] {
        if (signalled.load() != 0 && reset == 0)
            reset = Clock::now().time_since_epoch().count();
    });
    CallTimes times;
    for (auto _ : state) {
        signalled = 0;
        reset = 0;
        model.filterAllSongs();
        if (!spinUntil([&] { return reset != 0; }) || model.rowCount() != tracks) {
            state.SkipWithError("no result");
            break;
        }
        times.add(state, std::chrono::duration<double>(Clock::duration(reset - signalled.load())).count());
    }
    times.report(state);
    ScanTracksFolderWorker::setHook({});
}
BENCHMARK(BM_ResultPutInPlace)->Arg(100000)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

void runQuery(SearchTableModel& model, int which)
{
    switch (which) {
    case MostPlayed: model.filterMostPlayed(); break;
    case TopRated: model.filterTopRated(); break;
    default: model.filterHistory(QStringLiteral("Older")); break;
    }
}

void BM_Query(benchmark::State& state)
{
    const int which = int(state.range(0));
    const int tracks = int(state.range(1));
    if (!loadLibrary(tracks)) {
        state.SkipWithError("the generated library could not be loaded");
        return;
    }
    SearchTableModel model(nullptr, 0);
    CallTimes times;
    for (auto _ : state)
        times.time(state, [&] { runQuery(model, which); });
    times.report(state);
    state.counters["rows"] = double(model.rowCount());
}

// The library's selection alone (what the three queries select before the
// model filters, orders and shows it), to tell its share of their time.
void BM_LibrarySelection(benchmark::State& state)
{
    const int which = int(state.range(0));
    const int tracks = int(state.range(1));
    if (!loadLibrary(tracks)) {
        state.SkipWithError("the generated library could not be loaded");
        return;
    }
    const QDateTime now = benchNow();
    const QDateTime from = now.addYears(-100);
    const QDateTime to = which == Older ? QDateTime(now.date().addMonths(-1), QTime(0, 0)) : now;
    const dj::dbase::searchType kind = which == TopRated ? dj::dbase::SEARCH_ALL : dj::dbase::SEARCH_PLAYED;
    CallTimes times;
    for (auto _ : state) {
        times.time(state, [&] {
            TrackList list;
            int total = 0;
            benchmark::DoNotOptimize(
                HPlaylistDatabase::getInstance()->m_allTracksSelectAccordingToDate(list, total, from, to, kind, {}));
        });
    }
    times.report(state);
}

// The same selection and order as a plain SQLite query over the same file,
// every row's path and length read.
void BM_SqliteBaseline(benchmark::State& state)
{
    const int which = int(state.range(0));
    const int tracks = int(state.range(1));
    if (!prepareFile(tracks)) {
        state.SkipWithError("the generated library could not be written");
        return;
    }
    const char* statements[] = {
        "SELECT absolutepath, length FROM tracks WHERE playcount > 0 AND last_played <> '' ORDER BY playcount DESC",
        "SELECT absolutepath, length FROM tracks WHERE rating >= 4 ORDER BY rating DESC",
        "SELECT t.absolutepath, t.length FROM tracks t JOIN bench_played p ON p.id = t.id "
        "WHERE p.ms BETWEEN ?1 AND ?2",
    };
    sqlite3* db = nullptr;
    sqlite3_stmt* query = nullptr;
    const QByteArray file = QFile::encodeName(orvane::bench::generatedLibraryFile());
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, statements[which], -1, &query, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        state.SkipWithError("the generated library cannot be queried");
        return;
    }
    const QDateTime now = benchNow();
    const qint64 from = now.addYears(-100).toMSecsSinceEpoch();
    const qint64 to = QDateTime(now.date().addMonths(-1), QTime(0, 0)).toMSecsSinceEpoch();
    CallTimes times;
    int rows = 0;
    for (auto _ : state) {
        times.time(state, [&] {
            rows = 0;
            double total = 0.0;
            if (which == Older) {
                sqlite3_bind_int64(query, 1, from);
                sqlite3_bind_int64(query, 2, to);
            }
            while (sqlite3_step(query) == SQLITE_ROW) {
                benchmark::DoNotOptimize(sqlite3_column_text(query, 0));
                total += sqlite3_column_double(query, 1);
                ++rows;
            }
            sqlite3_reset(query);
            benchmark::DoNotOptimize(total);
        });
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    times.report(state);
    state.counters["rows"] = double(rows);
}

void queryArguments(benchmark::internal::Benchmark* b)
{
    for (const int tracks : {10000, 100000})
        for (const int which : {MostPlayed, TopRated, Older})
            b->Args({which, tracks});
}
BENCHMARK(BM_Query)->Apply(queryArguments)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibrarySelection)->Apply(queryArguments)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteBaseline)->Apply(queryArguments)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
