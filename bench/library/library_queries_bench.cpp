// The library's queries over a loaded library of 10,000 and 100,000
// generated tracks (loaded with LoadTracksFromDb outside the timing):
// SearchTrack as a search field sends it while "night" is typed ("n" ..
// "night"), with the title bit and with all eleven bits, each call timed on
// its own (median and 99th percentile as counters); beside it two baselines
// for the same texts: a plain SQLite query through the C library over the
// same file (LIKE, summing lengths) and a bare loop over a std::vector of the
// texts with QString::contains ignoring case. Then the selections
// (m_allTracksSelectAccordingToDate for all songs, for the tracks added in a
// hundred years and for a genre) and the distinct genres and artists.
#include "call_times.h"
#include "generated_library_home.h"

#include "library/db/playlist_database.h"
#include "library/db/track/track_dates.h"
#include "library/db/track_search.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using dj::dbase::HPlaylistDatabase;
using namespace dj::dbase;
using orvane::bench::CallTimes;

const char* const kTyped[] = {"n", "ni", "nig", "nigh", "night"};
constexpr int kTitleOnly = 0;
constexpr int kAllFields = 1;

int maskOf(int which) { return which == kTitleOnly ? SEARCHBY_title : 0x7FF; }

// The library of `tracks` loaded into the library object (reloaded only when
// the size changes); every track gets a First Seen of its own within the
// last five years.
bool loadLibrary(int tracks)
{
    static int loaded = 0;
    if (loaded == tracks)
        return true;
    loaded = 0;
    if (!orvane::bench::loadGeneratedLibrary(tracks, "library_queries_bench"))
        return false;
    const QDateTime now = QDateTime::currentDateTime();
    qint64 step = 0;
    for (const TrackPtr& track : HPlaylistDatabase::getInstance()->m_allTracksValues())
        track->setColumn(COLUMN_first_seen, trackDateText(now.addSecs(-(step++ * 1571) % (5 * 365 * 86400))));
    loaded = tracks;
    return true;
}

void BM_SearchTrack(benchmark::State& state)
{
    const int tracks = int(state.range(0));
    if (!loadLibrary(tracks)) {
        state.SkipWithError("the generated library could not be loaded");
        return;
    }
    const QString text = QString::fromLatin1(kTyped[state.range(2)]);
    const int mask = maskOf(int(state.range(1)));
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    CallTimes times;
    qsizetype found = 0;
    for (auto _ : state) {
        TrackList list;
        times.time(state, [&] { benchmark::DoNotOptimize(library->SearchTrack(list, text, mask)); });
        found = list.size();
    }
    times.report(state);
    state.counters["found"] = double(found);
}

// A plain SQLite query over the same file: the text fields LIKE the text
// (the Year starting with it), summing the lengths. LIKE ignores case for
// ASCII letters only.
void BM_SqliteLikeBaseline(benchmark::State& state)
{
    const int tracks = int(state.range(0));
    if (!orvane::bench::prepareGeneratedLibrary(tracks, "library_queries_bench")) {
        state.SkipWithError("the generated library could not be written");
        return;
    }
    const QByteArray text = kTyped[state.range(2)];
    const char* statement =
        state.range(1) == kTitleOnly
            ? "SELECT SUM(length) FROM tracks WHERE title LIKE '%' || ?1 || '%'"
            : "SELECT SUM(length) FROM tracks WHERE title LIKE '%' || ?1 || '%' OR artist LIKE '%' || ?1 || '%' "
              "OR filename LIKE '%' || ?1 || '%' OR album LIKE '%' || ?1 || '%' OR genre LIKE '%' || ?1 || '%' "
              "OR year LIKE ?1 || '%' OR CAST(bpm AS INTEGER) = CAST(?1 AS INTEGER) "
              "OR comment LIKE '%' || ?1 || '%' OR albumartist LIKE '%' || ?1 || '%' "
              "OR tracknumber = ?1";
    sqlite3* db = nullptr;
    const QByteArray file = QFile::encodeName(orvane::bench::generatedLibraryFile());
    sqlite3_stmt* query = nullptr;
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, statement, -1, &query, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        state.SkipWithError("the generated library cannot be queried");
        return;
    }
    CallTimes times;
    for (auto _ : state) {
        times.time(state, [&] {
            sqlite3_bind_text(query, 1, text.constData(), int(text.size()), SQLITE_STATIC);
            if (sqlite3_step(query) == SQLITE_ROW)
                benchmark::DoNotOptimize(sqlite3_column_double(query, 0));
            sqlite3_reset(query);
        });
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    times.report(state);
}

// A bare loop over copies of the same texts in a std::vector, each field
// tested with QString::contains ignoring case (the Year with startsWith),
// summing the lengths.
void BM_VectorContainsBaseline(benchmark::State& state)
{
    const int tracks = int(state.range(0));
    if (!loadLibrary(tracks)) {
        state.SkipWithError("the generated library could not be loaded");
        return;
    }
    struct Texts {
        QString title, artist, fileName, album, genre, year, comment, albumArtist;
        double length;
    };
    std::vector<Texts> rows;
    for (const TrackPtr& track : HPlaylistDatabase::getInstance()->m_allTracksValues()) {
        const QVector<QString> c = track->columns();
        rows.push_back({c[COLUMN_title], c[COLUMN_artist], c[COLUMN_file_name], c[COLUMN_album], c[COLUMN_genre],
                        c[COLUMN_year], c[COLUMN_comment], c[COLUMN_album_artist], c[COLUMN_length].toDouble()});
    }
    const QString text = QString::fromLatin1(kTyped[state.range(2)]);
    const bool all = state.range(1) == kAllFields;
    CallTimes times;
    for (auto _ : state) {
        times.time(state, [&] {
            double total = 0.0;
            for (const Texts& r : rows) {
                const auto has = [&text](const QString& field) { return field.contains(text, Qt::CaseInsensitive); };
                if (has(r.title) ||
                    (all && (has(r.artist) || has(r.fileName) || has(r.album) || has(r.genre) ||
                             r.year.startsWith(text, Qt::CaseInsensitive) || has(r.comment) || has(r.albumArtist))))
                    total += r.length;
            }
            benchmark::DoNotOptimize(total);
        });
    }
    times.report(state);
}

void searchArguments(benchmark::internal::Benchmark* b)
{
    b->ArgsProduct({{10000, 100000}, {kTitleOnly, kAllFields}, {0, 1, 2, 3, 4}})
        ->ArgNames({"tracks", "all_fields", "typed"})
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_SearchTrack)->Apply(searchArguments)->Iterations(60);
BENCHMARK(BM_SqliteLikeBaseline)->Apply(searchArguments)->Iterations(60);
BENCHMARK(BM_VectorContainsBaseline)->Apply(searchArguments)->Iterations(60);

void BM_Select(benchmark::State& state)
{
    const int tracks = int(state.range(0));
    if (!loadLibrary(tracks)) {
        state.SkipWithError("the generated library could not be loaded");
        return;
    }
    const auto type = searchType(state.range(1));
    const QDateTime now = QDateTime::currentDateTime();
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    CallTimes times;
    int selected = 0;
    for (auto _ : state) {
        TrackList list;
        int total = 0;
        times.time(state, [&] {
            selected = library->m_allTracksSelectAccordingToDate(list, total, now.addYears(-100), now, type,
                                                                 QStringLiteral("house"));
        });
    }
    times.report(state);
    state.counters["selected"] = selected;
}
BENCHMARK(BM_Select)
    ->ArgsProduct({{10000, 100000}, {SEARCH_ALL, SEARCH_ADDED, SEARCH_GENRE}})
    ->ArgNames({"tracks", "type"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

void BM_GenresAndArtists(benchmark::State& state)
{
    const int tracks = int(state.range(0));
    if (!loadLibrary(tracks)) {
        state.SkipWithError("the generated library could not be loaded");
        return;
    }
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    const bool artists = state.range(1) != 0;
    CallTimes times;
    for (auto _ : state) {
        times.time(state, [&] {
            if (artists) {
                benchmark::DoNotOptimize(library->GetArtists());
            } else {
                QSet<QString> genres;
                library->m_allTrackGetGenres(genres);
                benchmark::DoNotOptimize(genres);
            }
        });
    }
    times.report(state);
}
BENCHMARK(BM_GenresAndArtists)
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->ArgNames({"tracks", "artists"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
