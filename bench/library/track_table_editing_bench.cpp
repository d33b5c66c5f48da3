// Editing the track table's rows over 100,000 generated tracks, each call
// timed on its own (median and 99th percentile as counters):
// - RemoveItem of 1,000 scattered rows, with the Control flag, without it,
//   and while a search of 50,000 rows is shown (its rows removed);
// - RemoveDuplicateItems on a list in which a tenth of the entries repeat
//   an earlier track;
// - shuffle;
// beside the plain forms: an erase-remove over a std::vector of the records'
// addresses (the scattered rows, the repeats) and std::shuffle of it.
#include "bench_process.h"
#include "call_times.h"

#include "library/db/playlist_database.h"
#include "library/models/search_table_model.h"

#include <benchmark/benchmark.h>

#include <QtCore/QSet>

#include <algorithm>
#include <random>
#include <unordered_set>
#include <vector>

namespace {

using dj::dbase::HPlaylistDatabase;
using dj::dbase::SearchTableModel;
using dj::dbase::Track;
using dj::dbase::TrackList;
using dj::dbase::TrackPtr;
using orvane::bench::CallTimes;

constexpr int kTracks = 100000;
constexpr int kRemoved = 1000;
constexpr int kSearchRows = 50000;
constexpr int kRounds = 20;

// The generated tracks, made once.
const TrackList& generatedTracks()
{
    static const TrackList tracks = [] {
        orvane::bench::useBenchHome("track_table_editing_bench");
        TrackList list;
        list.reserve(kTracks);
        for (int i = 0; i < kTracks; ++i) {
            auto track = TrackPtr::create(true);
            track->setColumns({{dj::dbase::COLUMN_absolute_path,
                                QStringLiteral("/music/artist %1/track %2.mp3").arg(i % 997).arg(i)},
                               {dj::dbase::COLUMN_length, QString::number(120 + i % 300)}});
            list.append(track);
        }
        return list;
    }();
    return tracks;
}

// 1,000 rows spread over `count`, in the browser's selection order (not
// sorted).
QList<int> scatteredRows(int count)
{
    QList<int> rows;
    for (int i = 0; i < kRemoved; ++i)
        rows.append(int((qint64(i) * 7919) % count));
    return rows;
}

// Every second track of the first 100,000: the search of 50,000 rows.
TrackList searchRows()
{
    TrackList rows;
    for (int i = 0; i < kSearchRows; ++i)
        rows.append(generatedTracks().at(2 * i));
    return rows;
}

// The generated tracks with a tenth of the entries replaced by an earlier
// entry's track.
TrackList withRepeats()
{
    TrackList list = generatedTracks();
    for (int i = 10; i < list.size(); i += 10)
        list[i] = list.at(int((qint64(i) * 7919) % (i - 1)));
    return list;
}

std::vector<const Track*> addressesOf(const TrackList& list)
{
    std::vector<const Track*> addresses;
    addresses.reserve(std::size_t(list.size()));
    for (const TrackPtr& track : list)
        addresses.push_back(track.data());
    return addresses;
}

enum RemoveMode { WithControl = 0, WithoutControl = 1, UnderSearch = 2 };

void BM_RemoveItem(benchmark::State& state)
{
    const auto mode = RemoveMode(state.range(0));
    const TrackList& tracks = generatedTracks();
    const TrackList search = searchRows();
    const QList<int> rows = scatteredRows(mode == UnderSearch ? kSearchRows : kTracks);
    SearchTableModel model(nullptr, 0);
    CallTimes times;
    for (auto _ : state) {
        HPlaylistDatabase::getInstance()->setTrackList(0, tracks);
        if (mode == UnderSearch)
            model.showSearchResult(search, QStringLiteral("track"));
        times.time(state, [&] { model.RemoveItem(rows, mode == WithControl); });
        benchmark::DoNotOptimize(model.rowCount());
    }
    times.report(state);
    state.counters["rows_left"] = model.rowCount();
}
BENCHMARK(BM_RemoveItem)
    ->ArgName("mode")
    ->Arg(WithControl)
    ->Arg(WithoutControl)
    ->Arg(UnderSearch)
    ->Iterations(kRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same rows taken out of a vector of addresses with erase-remove.
void BM_PlainRemoveRows(benchmark::State& state)
{
    const std::vector<const Track*> addresses = addressesOf(generatedTracks());
    const QList<int> rows = scatteredRows(kTracks);
    CallTimes times;
    for (auto _ : state) {
        std::vector<const Track*> list = addresses;
        times.time(state, [&] {
            std::vector<bool> marked(list.size(), false);
            for (int row : rows)
                marked[std::size_t(row)] = true;
            std::size_t position = 0;
            list.erase(std::remove_if(list.begin(), list.end(), [&](const Track*) { return marked[position++]; }),
                       list.end());
        });
        benchmark::DoNotOptimize(list.data());
    }
    times.report(state);
}
BENCHMARK(BM_PlainRemoveRows)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RemoveDuplicateItems(benchmark::State& state)
{
    const TrackList list = withRepeats();
    SearchTableModel model(nullptr, 0);
    CallTimes times;
    for (auto _ : state) {
        HPlaylistDatabase::getInstance()->setTrackList(0, list);
        times.time(state, [&] { model.RemoveDuplicateItems(); });
    }
    times.report(state);
    state.counters["rows_left"] = model.rowCount();
}
BENCHMARK(BM_RemoveDuplicateItems)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

// The repeats taken out of a vector of addresses with erase-remove and a set
// of the addresses seen.
void BM_PlainRemoveRepeats(benchmark::State& state)
{
    const std::vector<const Track*> addresses = addressesOf(withRepeats());
    CallTimes times;
    for (auto _ : state) {
        std::vector<const Track*> list = addresses;
        times.time(state, [&] {
            std::unordered_set<const Track*> seen;
            seen.reserve(list.size());
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [&](const Track* track) { return !seen.insert(track).second; }),
                       list.end());
        });
        benchmark::DoNotOptimize(list.data());
    }
    times.report(state);
}
BENCHMARK(BM_PlainRemoveRepeats)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Shuffle(benchmark::State& state)
{
    HPlaylistDatabase::getInstance()->setTrackList(0, generatedTracks());
    SearchTableModel model(nullptr, 0);
    CallTimes times;
    for (auto _ : state)
        times.time(state, [&] { model.shuffle(); });
    times.report(state);
}
BENCHMARK(BM_Shuffle)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PlainShuffle(benchmark::State& state)
{
    std::vector<const Track*> list = addressesOf(generatedTracks());
    std::mt19937 random(7);
    CallTimes times;
    for (auto _ : state)
        times.time(state, [&] { std::shuffle(list.begin(), list.end(), random); });
    times.report(state);
}
BENCHMARK(BM_PlainShuffle)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
