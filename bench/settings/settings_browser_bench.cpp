// The browser settings page over a generated library of 100,000 tracks in
// 2,000 genres: opening (reads the options, points the library at its file,
// merges the library's genre colours) and Default (the tracks' genres
// coloured for the page), with the longest wait another thread sees for the
// track table's lock while Default runs; the baseline is a plain SQLite
// SELECT DISTINCT genre over the same file. Then the genre table alone with
// 5,000 genres: model reset plus a full paint at 175 x 400.
#include "library/library_database_generator.h"
#include "library/call_times.h"
#include "support/offscreen_application.h"

#include "app/base/folders.h"
#include "library/db/playlist_database.h"
#include "library/db/volume_listing.h"
#include "settings/genre_widget.h"
#include "settings/settings_browser.h"

#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using dj::dbase::HPlaylistDatabase;
using orvane::bench::CallTimes;

constexpr int kTracks = 100000;
constexpr int kGenres = 2000;

QString libraryFile() { return dj::get_user_directory() + QStringLiteral("/ORVANE.db"); }

// The generated library, loaded once per process; null when it failed.
dj::settings_browser* pageOverLibrary()
{
    static std::unique_ptr<dj::settings_browser> page;
    static bool tried = false;
    if (tried)
        return page.get();
    tried = true;
    orvane::bench::ensureOffscreenApplication();
    dj::dbase::setVolumeLister([] { return QStringList(); });
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    library->CheckDatabase(libraryFile());
    QSqlDatabase* db = library->MainDatabasePtr();
    if (!orvane::bench::fillLibraryDatabase(*db, kTracks))
        return nullptr;
    QSqlQuery spread(*db);
    if (!spread.exec(QStringLiteral("UPDATE tracks SET genre = 'Genre ' || (id % %1)").arg(kGenres)))
        return nullptr;
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
    library = HPlaylistDatabase::getInstance();
    library->MainDatabasePtr();
    library->LoadTracksFromDb(nullptr, nullptr);
    if (library->m_allTracksSize() != kTracks)
        return nullptr;
    page = std::make_unique<dj::settings_browser>();
    return page.get();
}

void BM_BrowserPageOpen(benchmark::State& state)
{
    dj::settings_browser* page = pageOverLibrary();
    if (!page) {
        state.SkipWithError("no generated library");
        return;
    }
    CallTimes times;
    for (auto _ : state)
        times.time(state, [page] { page->open_settings(); });
    times.report(state);
    state.counters["genres"] = double(page->current_settings().genres.size());
}
BENCHMARK(BM_BrowserPageOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Another thread asks the table about a path in a loop while Default runs;
// its longest single call is the time Default kept the table's lock.
void BM_BrowserPageDefault(benchmark::State& state)
{
    dj::settings_browser* page = pageOverLibrary();
    if (!page) {
        state.SkipWithError("no generated library");
        return;
    }
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    CallTimes times;
    double longestWaitMs = 0.0;
    for (auto _ : state) {
        std::atomic<bool> running{true};
        double longest = 0.0;
        std::thread asker([&] {
            while (running.load()) {
                const auto start = std::chrono::steady_clock::now();
                library->m_allTracksContains(QStringLiteral("/nowhere.mp3"));
                const std::chrono::duration<double, std::milli> waited = std::chrono::steady_clock::now() - start;
                longest = std::max(longest, waited.count());
            }
        });
        times.time(state, [page] { page->default_settings(); });
        running = false;
        asker.join();
        longestWaitMs = std::max(longestWaitMs, longest);
    }
    times.report(state);
    state.counters["table_wait_max_ms"] = longestWaitMs;
}
BENCHMARK(BM_BrowserPageDefault)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The same asker for 200 ms with nothing else running: the longest call the
// machine's scheduling alone gives, against which Default's is read.
void BM_TableWaitIdle(benchmark::State& state)
{
    if (!pageOverLibrary()) {
        state.SkipWithError("no generated library");
        return;
    }
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    double longestWaitMs = 0.0;
    for (auto _ : state) {
        std::atomic<bool> running{true};
        double longest = 0.0;
        std::thread asker([&] {
            while (running.load()) {
                const auto start = std::chrono::steady_clock::now();
                library->m_allTracksContains(QStringLiteral("/nowhere.mp3"));
                const std::chrono::duration<double, std::milli> waited = std::chrono::steady_clock::now() - start;
                longest = std::max(longest, waited.count());
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        running = false;
        asker.join();
        longestWaitMs = std::max(longestWaitMs, longest);
        state.SetIterationTime(0.2);
    }
    state.counters["table_wait_max_ms"] = longestWaitMs;
}
BENCHMARK(BM_TableWaitIdle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SqliteSelectDistinctGenre(benchmark::State& state)
{
    if (!pageOverLibrary()) {
        state.SkipWithError("no generated library");
        return;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("baseline"));
    db.setDatabaseName(libraryFile());
    if (!db.open()) {
        state.SkipWithError("cannot open the library file");
        return;
    }
    CallTimes times;
    int genres = 0;
    for (auto _ : state) {
        times.time(state, [&] {
            QSqlQuery query(db);
            query.exec(QStringLiteral("SELECT DISTINCT genre FROM tracks"));
            genres = 0;
            while (query.next())
                ++genres;
        });
    }
    times.report(state);
    state.counters["genres"] = genres;
}
BENCHMARK(BM_SqliteSelectDistinctGenre)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_GenreTableResetAndPaint(benchmark::State& state)
{
    orvane::bench::ensureOffscreenApplication();
    QMap<QString, QString> pairs;
    for (int i = 0; i < int(state.range(0)); ++i)
        pairs.insert(QStringLiteral("Genre %1").arg(i), QStringLiteral("#%1").arg(i * 2654435761u % 0xFFFFFF, 6, 16, QLatin1Char('0')));
    dj::GenreWidget table;
    table.resize(175, 400);
    table.show();
    CallTimes times;
    for (auto _ : state) {
        times.time(state, [&] {
            table.genreModel()->clear();
            table.UpdateGenreColorPairs(pairs);
            table.applyRowHeights();
            benchmark::DoNotOptimize(table.viewport()->grab());
        });
    }
    times.report(state);
}
BENCHMARK(BM_GenreTableResetAndPaint)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace
