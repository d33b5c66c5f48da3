// The track table's cells and the smart advisor over the generated library
// of 100,000 tracks (shown in path order):
// - one visible page: data() for 40 rows x 28 columns with the roles a
//   QTableView asks of each cell (display, decoration, font, alignment,
//   foreground, background, check state, size hint), at 20 positions spread
//   over the list, 5 rounds; cold (a new reference track before each page,
//   so every Match cell is scored when first asked) and warm (the pages
//   asked before, the scores kept); each page timed on its own (median and
//   99th percentile as counters), beside a plain SQLite query of the same
//   40 rows at the same offsets, every column read as text;
// - getBestTrackForMix over the 100,000 rows, with every pick count at 0
//   and after 100 picks (each counted by the caller as the browser does),
//   each call timed, beside a plain loop over a vector of {BPM, genre words,
//   key} that computes the same score for every track.
// The generated files do not exist: cover cells ask the cover finder,
// which answers "no cover", and every pick raises the winner's count.
#include "call_times.h"
#include "generated_library_home.h"

#include "library/db/playlist_database.h"
#include "library/models/search_table_model.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <array>
#include <vector>

namespace {

using dj::dbase::HPlaylistDatabase;
using dj::dbase::SearchTableModel;
using dj::dbase::TrackList;
using dj::dbase::TrackPtr;
using orvane::bench::CallTimes;

constexpr int kTracks = 100000;
constexpr int kPageRows = 40;
constexpr int kPositions = 20;
constexpr int kRounds = 5;
const char* const kApplication = "track_cells_bench";

constexpr std::array<int, 8> kViewRoles = {Qt::DisplayRole,    Qt::DecorationRole, Qt::FontRole,
                                           Qt::TextAlignmentRole, Qt::ForegroundRole, Qt::BackgroundRole,
                                           Qt::CheckStateRole, Qt::SizeHintRole};

int pageStart(int position) { return position * (kTracks - kPageRows) / (kPositions - 1); }

// A fresh library of 100,000 tracks (every pick count at 0), shown in path
// order under key 0; the list, or empty when it could not be made.
TrackList freshLibrary()
{
    if (!orvane::bench::loadGeneratedLibrary(kTracks, kApplication))
        return {};
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    HPlaylistDatabase::setProcessTracksHook([](const QStringList&, bool) { return false; });
    TrackList list = library->m_allTracksValues();
    std::sort(list.begin(), list.end(), [](const TrackPtr& a, const TrackPtr& b) {
        return a->column(dj::dbase::COLUMN_absolute_path) < b->column(dj::dbase::COLUMN_absolute_path);
    });
    library->setTrackList(0, list);
    return list;
}

// The library of the page benchmarks, loaded once.
const TrackList& pageLibrary()
{
    static const TrackList list = freshLibrary();
    return list;
}

void askPage(const SearchTableModel& model, int first)
{
    for (int row = first; row < first + kPageRows; ++row) {
        for (int column = 0; column < dj::dbase::ColumnCount; ++column) {
            const QModelIndex cell = model.index(row, column);
            for (const int role : kViewRoles)
                benchmark::DoNotOptimize(model.data(cell, role));
        }
    }
}

void BM_VisiblePage(benchmark::State& state)
{
    const bool cold = state.range(0) == 0;
    const TrackList& list = pageLibrary();
    if (list.size() != kTracks) {
        state.SkipWithError("the generated library could not be loaded");
        return;
    }
    SearchTableModel model(nullptr, 0);
    const auto reference = [&list](int i) { return list.at((i * 7919) % kTracks)->column(dj::dbase::COLUMN_absolute_path); };
    model.SmartAdvise(reference(0), dj::CHANNEL_deck1);
    if (!cold) {
        for (int position = 0; position < kPositions; ++position)
            askPage(model, pageStart(position));
    }
    CallTimes times;
    int page = 0;
    for (auto _ : state) {
        if (cold)
            model.SmartAdvise(reference(page + 1), dj::CHANNEL_deck1);
        const int first = pageStart(page % kPositions);
        times.time(state, [&] { askPage(model, first); });
        QCoreApplication::processEvents();  // the cover finder's answers
        ++page;
    }
    times.report(state);
}
BENCHMARK(BM_VisiblePage)
    ->ArgName("warm")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kPositions * kRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same 40 rows at the same offsets through a plain SQLite query.
void BM_SqlitePage(benchmark::State& state)
{
    if (pageLibrary().size() != kTracks) {
        state.SkipWithError("the generated library could not be loaded");
        return;
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* query = nullptr;
    const QByteArray file = QFile::encodeName(orvane::bench::generatedLibraryFile());
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT * FROM tracks LIMIT 40 OFFSET ?1", -1, &query, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        state.SkipWithError("the generated library cannot be queried");
        return;
    }
    CallTimes times;
    int page = 0;
    for (auto _ : state) {
        const int first = pageStart(page++ % kPositions);
        times.time(state, [&] {
            sqlite3_bind_int(query, 1, first);
            const int columns = sqlite3_column_count(query);
            while (sqlite3_step(query) == SQLITE_ROW) {
                for (int column = 0; column < columns; ++column)
                    benchmark::DoNotOptimize(sqlite3_column_text(query, column));
            }
            sqlite3_reset(query);
        });
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    times.report(state);
}
BENCHMARK(BM_SqlitePage)->Iterations(kPositions * kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

// The browser's pick: the advisor's row, whose track is then counted.
int pick(SearchTableModel& model, const TrackList& list)
{
    const int row = model.getBestTrackForMix(dj::CHANNEL_deck1);
    if (row >= 0)
        list.at(row)->raiseMixCount();
    return row;
}

void BM_BestTrack(benchmark::State& state)
{
    const int picksBefore = int(state.range(0));
    const TrackList list = freshLibrary();
    if (list.size() != kTracks) {
        state.SkipWithError("the generated library could not be loaded");
        return;
    }
    SearchTableModel model(nullptr, 0);
    model.SmartAdvise(list.at(kTracks / 2)->column(dj::dbase::COLUMN_absolute_path), dj::CHANNEL_deck2);
    for (int i = 0; i < picksBefore; ++i)
        pick(model, list);
    CallTimes times;
    int row = 0;
    for (auto _ : state)
        times.time(state, [&] { row = model.getBestTrackForMix(dj::CHANNEL_deck1); });
    times.report(state);
    state.counters["row"] = row;
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
}
BENCHMARK(BM_BestTrack)
    ->ArgName("picks")
    ->Arg(0)
    ->Arg(100)
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// What a score needs of one track, read beforehand.
struct PlainTrack {
    float bpm;
    QString genre;
    int key;
};

// Bit k of entry r: key k mixes well after key r.
std::array<quint32, 24> plainCompatibleKeys()
{
    std::array<quint32, 24> masks{};
    for (int r = 0; r < 24; ++r) {
        for (const QString& part : QString::fromLatin1(dj::matching_keys[std::size_t(r)]).split(QLatin1Char(' ')))
            masks[std::size_t(r)] |= 1u << part.toInt();
    }
    return masks;
}

void BM_PlainScoreLoop(benchmark::State& state)
{
    const TrackList list = freshLibrary();
    if (list.size() != kTracks) {
        state.SkipWithError("the generated library could not be loaded");
        return;
    }
    std::vector<PlainTrack> tracks;
    tracks.reserve(std::size_t(list.size()));
    for (const TrackPtr& track : list)
        tracks.push_back({track->column(dj::dbase::COLUMN_bpm).toFloat(), track->column(dj::dbase::COLUMN_genre),
                          track->column(dj::dbase::COLUMN_key).toInt()});
    const PlainTrack reference = tracks.at(kTracks / 2);
    QStringList words = reference.genre.split(QRegularExpression(QStringLiteral("[^a-zA-Z]")), Qt::SkipEmptyParts);
    const std::array<quint32, 24> keys = plainCompatibleKeys();
    CallTimes times;
    for (auto _ : state) {
        times.time(state, [&] {
            std::size_t best = 0;
            int bestScore = 0;
            for (std::size_t i = 0; i < tracks.size(); ++i) {
                const PlainTrack& t = tracks[i];
                int score = t.bpm == reference.bpm ? 2
                            : reference.bpm != 0.0f && 0.75f * reference.bpm <= t.bpm && t.bpm <= 1.25f * reference.bpm
                                ? 1
                                : 0;
                bool alike = t.genre == reference.genre;
                for (int w = 0; !alike && w < words.size(); ++w)
                    alike = t.genre.contains(words.at(w), Qt::CaseInsensitive);
                score += alike ? 1 : 0;
                score += t.key == reference.key ? 2
                         : reference.key >= 0 && reference.key < 24 && t.key >= 0 && t.key < 24
                             ? int((keys[std::size_t(reference.key)] >> t.key) & 1u)
                             : 0;
                if (score > bestScore) {
                    bestScore = score;
                    best = i;
                }
            }
            benchmark::DoNotOptimize(best);
        });
    }
    times.report(state);
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
}
BENCHMARK(BM_PlainScoreLoop)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
