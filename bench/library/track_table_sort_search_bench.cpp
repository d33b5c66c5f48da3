// Sorting and searching the track table over the generated library of
// 100,000 tracks (Last Played texts written into the records and half the
// covers put in the cover cache before any timing):
// - SortTable by Title, Play count, Bpm, Last Played and Coverimage in both
//   orders, each call from a freshly shuffled main list timed on its own
//   (median and 99th percentile), beside std::sort over a std::vector of
//   (key, record address) pairs of the same key types with the same
//   tie-break, on its own and after each SortTable in the same run (the
//   ratio of the medians); and the heap added per track at the peak of a
//   sort (sampled from a second thread);
// - search as you type: "n" to "night" and back to "", each keystroke's
//   SearchTrack with its model reset timed on its own, with the title field
//   and with all eleven fields, locally and over the whole library, also
//   with 20 tracks' comments changed before each keystroke; beside a plain
//   loop of QString::contains (Qt::CaseInsensitive) over the same texts and
//   the bare cost of a substring search over titles folded beforehand;
// - the first search after the main list changed (the folded fields read).
#include "call_times.h"
#include "generated_library_home.h"

#include "library/db/covers/cover_image_manager.h"
#include "library/db/playlist_database.h"
#include "library/db/track/track_dates.h"
#include "library/db/track_search.h"
#include "library/models/search_table_model.h"

#include "app/base/app_settings.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QtCore/QRandomGenerator>
#include <QtGui/QImage>

#include <algorithm>
#include <array>
#include <chrono>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using dj::dbase::HPlaylistDatabase;
using dj::dbase::SearchTableModel;
using dj::dbase::Track;
using dj::dbase::TrackList;
using dj::dbase::TrackPtr;
using orvane::bench::CallTimes;

constexpr int kTracks = 100000;
const char* const kApplication = "track_table_sort_search_bench";

HPlaylistDatabase* library() { return HPlaylistDatabase::getInstance(); }

// The generated library loaded once, with Last Played dates, half the covers
// cached, and the tracks in a fixed shuffled order.
const TrackList& loadedTracks()
{
    static TrackList tracks;
    static bool loaded = false;
    if (loaded)
        return tracks;
    loaded = true;
    if (!orvane::bench::loadGeneratedLibrary(kTracks, kApplication))
        return tracks;
    HPlaylistDatabase::setProcessTracksHook([](const QStringList&, bool) { return false; });
    const QHash<QString, TrackPtr> all = library()->m_allTracksSnapshot();
    tracks = TrackList(all.cbegin(), all.cend());
    QRandomGenerator random(115);
    std::shuffle(tracks.begin(), tracks.end(), random);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        const TrackPtr& track = tracks.at(i);
        track->setColumn(dj::dbase::COLUMN_last_played,
                         dj::dbase::trackDateText(now.addSecs(-qint64(random.bounded(63000000)))));
        track->setColumn(dj::dbase::COLUMN_play_count, QString::number(random.bounded(50)));
        track->SetDates();
        if (i % 2 == 0)
            dj::CoverImageManager::getInstance()->addImage(track->column(dj::dbase::COLUMN_absolute_path),
                                                           SearchTableModel::CoverSize, picture, false);
    }
    return tracks;
}

TrackList shuffled(const TrackList& tracks, QRandomGenerator& random)
{
    TrackList list = tracks;
    std::shuffle(list.begin(), list.end(), random);
    return list;
}

const int kSortColumns[] = {dj::dbase::COLUMN_title, dj::dbase::COLUMN_play_count, dj::dbase::COLUMN_bpm,
                            dj::dbase::COLUMN_last_played, dj::dbase::COLUMN_coverimage};

// Folded keys as the table's sort compares them (case-folded code points).
std::u32string folded(const QString& text)
{
    std::u32string out;
    out.reserve(std::size_t(text.size()));
    for (char32_t c : text.toUcs4())
        out.push_back(QChar::toCaseFolded(c));
    return out;
}

// The bare cost: std::sort over (key, record address) pairs of one column's
// key type with the table's tie-break, the keys read beforehand, each sort
// from a freshly shuffled order.
class BareSort {
public:
    virtual ~BareSort() = default;
    // The seconds of one sort.
    virtual double sortOnce(QRandomGenerator& random) = 0;
};

template <typename Key>
class BarePairs : public BareSort {
public:
    BarePairs(const TrackList& tracks, bool ascending, const std::function<Key(const Track&)>& keyOf)
        : m_ascending(ascending)
    {
        for (const TrackPtr& track : tracks)
            m_keyed.emplace_back(keyOf(*track), track.data());
    }
    double sortOnce(QRandomGenerator& random) override
    {
        std::vector<std::pair<Key, const Track*>> pairs = m_keyed;
        std::shuffle(pairs.begin(), pairs.end(), random);
        const auto start = std::chrono::steady_clock::now();
        if (m_ascending)
            std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
                return a.first != b.first ? a.first < b.first : std::less<const Track*>()(a.second, b.second);
            });
        else
            std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
                return a.first != b.first ? b.first < a.first : std::less<const Track*>()(b.second, a.second);
            });
        benchmark::DoNotOptimize(pairs.data());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

private:
    bool m_ascending;
    std::vector<std::pair<Key, const Track*>> m_keyed;
};

// The bare sort of a column's keys as the benchmarks read them: Title,
// Play count, Bpm, Last Played, and for the others (Coverimage) the Album.
std::unique_ptr<BareSort> bareSort(const TrackList& tracks, int column, bool ascending)
{
    switch (column) {
    case dj::dbase::COLUMN_title:
        return std::make_unique<BarePairs<std::u32string>>(
            tracks, ascending, [](const Track& t) { return folded(t.column(dj::dbase::COLUMN_title)); });
    case dj::dbase::COLUMN_play_count:
        return std::make_unique<BarePairs<int>>(
            tracks, ascending, [](const Track& t) { return t.column(dj::dbase::COLUMN_play_count).toInt(); });
    case dj::dbase::COLUMN_bpm:
        return std::make_unique<BarePairs<float>>(
            tracks, ascending, [](const Track& t) { return t.column(dj::dbase::COLUMN_bpm).toFloat(); });
    case dj::dbase::COLUMN_last_played:
        return std::make_unique<BarePairs<qint64>>(
            tracks, ascending, [](const Track& t) { return t.sortValue(dj::dbase::COLUMN_last_played); });
    default:
        return std::make_unique<BarePairs<std::u32string>>(
            tracks, ascending, [](const Track& t) { return folded(t.column(dj::dbase::COLUMN_album)); });
    }
}

// SortTable from a freshly shuffled main list; after each call, in the same
// run, the bare sort of the same keys: both medians and 99th percentiles,
// and the ratio of the medians, which a loaded machine leaves comparable.
void BM_SortTable(benchmark::State& state)
{
    const TrackList& tracks = loadedTracks();
    if (tracks.size() != kTracks) {
        state.SkipWithError("the generated library could not be loaded");
        return;
    }
    const int column = int(state.range(0));
    const auto order = Qt::SortOrder(state.range(1));
    SearchTableModel model(nullptr, 0);
    QRandomGenerator random(1);
    const std::unique_ptr<BareSort> bare = bareSort(tracks, column, order == Qt::AscendingOrder);
    CallTimes times;
    CallTimes bareTimes;
    for (auto _ : state) {
        model.SortTable(dj::dbase::ColumnCount, order);  // forgets the last request, reorders nothing
        library()->setTrackList(0, shuffled(tracks, random));
        times.time(state, [&] { model.SortTable(column, order); });
        bareTimes.keep(bare->sortOnce(random));
    }
    state.counters["ratio"] = times.medianMs() / bareTimes.medianMs();
    times.report(state);
    bareTimes.report(state, "bare_");
}

void BM_SortPairsBaseline(benchmark::State& state)
{
    const TrackList& tracks = loadedTracks();
    if (tracks.size() != kTracks) {
        state.SkipWithError("the generated library could not be loaded");
        return;
    }
    const std::unique_ptr<BareSort> bare = bareSort(tracks, int(state.range(0)), state.range(1) == 0);
    QRandomGenerator random(1);
    CallTimes times;
    for (auto _ : state)
        times.add(state, bare->sortOnce(random));
    times.report(state);
}

void sortArguments(benchmark::internal::Benchmark* bench)
{
    for (int column : kSortColumns)
        for (int order : {0, 1})
            bench->Args({column, order});
}
BENCHMARK(BM_SortTable)->Apply(sortArguments)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortPairsBaseline)->Apply(sortArguments)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

double heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// The heap added at the peak of a sort by Title, sampled from a second
// thread while the sort runs.
void BM_SortPeakMemory(benchmark::State& state)
{
    const TrackList& tracks = loadedTracks();
    if (tracks.size() != kTracks) {
        state.SkipWithError("the generated library could not be loaded");
        return;
    }
    const int column = int(state.range(0));
    SearchTableModel model(nullptr, 0);
    QRandomGenerator random(2);
    double peakPerTrack = 0.0;
    for (auto _ : state) {
        model.SortTable(dj::dbase::ColumnCount, Qt::AscendingOrder);
        library()->setTrackList(0, shuffled(tracks, random));
        malloc_trim(0);
        const double before = heapBytes();
        std::atomic<bool> done{false};
        double peak = before;
        std::thread sampler([&] {
            while (!done.load())
                peak = std::max(peak, heapBytes());
        });
        model.SortTable(column, Qt::AscendingOrder);
        done = true;
        sampler.join();
        peakPerTrack = std::max(peakPerTrack, (peak - before) / kTracks);
    }
    state.counters["peak_heap_B_per_track"] = peakPerTrack;
}
BENCHMARK(BM_SortPeakMemory)
    ->Arg(dj::dbase::COLUMN_title)
    ->Arg(dj::dbase::COLUMN_play_count)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

const QStringList& keystrokes()
{
    static const QStringList texts = {"n", "ni", "nig", "nigh", "night", "nigh", "nig", "ni", "n", ""};
    return texts;
}

void setGlobalSearch(bool on)
{
    dj::global_settings.browser.update([on](dj::cfg_browser& browser) { browser.global_search = on; });
}

// Each keystroke's SearchTrack (with its model reset) over the main list of
// all tracks; argument 0: the mask, 1: the whole-library switch, 2: how many
// tracks get a new comment before each keystroke (as a tag thread would,
// outside the timing). The first search, which reads the list, runs before.
void BM_SearchAsYouType(benchmark::State& state)
{
    const TrackList& tracks = loadedTracks();
    if (tracks.size() != kTracks) {
        state.SkipWithError("the generated library could not be loaded");
        return;
    }
    const int mask = int(state.range(0));
    const int edits = int(state.range(2));
    setGlobalSearch(state.range(1) != 0);
    library()->setTrackList(0, tracks);
    SearchTableModel model(nullptr, 0);
    model.SearchTrack(QStringLiteral("x"), mask);
    QRandomGenerator random(3);
    CallTimes times;
    for (auto _ : state) {
        for (const QString& text : keystrokes()) {
            for (int i = 0; i < edits; ++i)
                tracks.at(random.bounded(kTracks))
                    ->setColumn(dj::dbase::COLUMN_comment, QStringLiteral("edited %1").arg(random.generate()));
            times.time(state, [&] { model.SearchTrack(text, mask); });
        }
    }
    times.report(state);
    setGlobalSearch(false);
}
BENCHMARK(BM_SearchAsYouType)
    ->Args({dj::dbase::SEARCHBY_title, 0, 0})
    ->Args({0x7FF, 0, 0})
    ->Args({dj::dbase::SEARCHBY_title, 1, 0})
    ->Args({0x7FF, 1, 0})
    ->Args({dj::dbase::SEARCHBY_title, 0, 20})
    ->Args({0x7FF, 1, 20})
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// The first search after the main list changed: the folded fields of every
// track read again.
void BM_SearchFirstAfterListChange(benchmark::State& state)
{
    const TrackList& tracks = loadedTracks();
    if (tracks.size() != kTracks) {
        state.SkipWithError("the generated library could not be loaded");
        return;
    }
    SearchTableModel model(nullptr, 0);
    QRandomGenerator random(4);
    CallTimes times;
    for (auto _ : state) {
        library()->setTrackList(0, shuffled(tracks, random));
        times.time(state, [&] { model.SearchTrack(QStringLiteral("n"), 0x7FF); });
    }
    times.report(state);
}
BENCHMARK(BM_SearchFirstAfterListChange)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The eleven searched texts of a track: title, artist, file name, album,
// genre, year, Bpm, comment, album artist, track number, key name.
std::array<QString, 11> searchedTexts(const Track& track)
{
    using namespace dj::dbase;
    const int key = track.getKey();
    const QString keyName = key >= 0 && key < dj::KeyCount
                                ? QString::fromLatin1(dj::key_name[std::size_t(key)])
                                : QString();
    return {track.column(COLUMN_title),      track.column(COLUMN_artist),  track.getFilename().fileName(),
            track.column(COLUMN_album),      track.column(COLUMN_genre),   track.column(COLUMN_year),
            track.column(COLUMN_bpm),        track.column(COLUMN_comment), track.column(COLUMN_album_artist),
            track.column(COLUMN_tracknumber), keyName};
}

// A plain loop of QString::contains over the same texts, per keystroke;
// argument: 1 for the titles only, 11 for all eleven fields.
void BM_SearchContainsBaseline(benchmark::State& state)
{
    const TrackList& tracks = loadedTracks();
    if (tracks.size() != kTracks) {
        state.SkipWithError("the generated library could not be loaded");
        return;
    }
    const std::size_t fields = std::size_t(state.range(0));
    std::vector<std::array<QString, 11>> texts;
    texts.reserve(std::size_t(tracks.size()));
    for (const TrackPtr& track : tracks)
        texts.push_back(searchedTexts(*track));
    CallTimes times;
    for (auto _ : state) {
        for (const QString& text : keystrokes()) {
            times.time(state, [&] {
                std::vector<const std::array<QString, 11>*> found;
                for (const auto& track : texts) {
                    for (std::size_t f = 0; f < fields; ++f) {
                        if (track[f].contains(text, Qt::CaseInsensitive)) {
                            found.push_back(&track);
                            break;
                        }
                    }
                }
                benchmark::DoNotOptimize(found.data());
            });
        }
    }
    times.report(state);
}
BENCHMARK(BM_SearchContainsBaseline)->Arg(1)->Arg(11)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The bare cost: the titles folded once (QString::toCaseFolded), each
// keystroke's folded text looked for in each with a plain substring search.
void BM_SearchFoldedBaseline(benchmark::State& state)
{
    const TrackList& tracks = loadedTracks();
    if (tracks.size() != kTracks) {
        state.SkipWithError("the generated library could not be loaded");
        return;
    }
    std::vector<std::u16string> titles;
    titles.reserve(std::size_t(tracks.size()));
    for (const TrackPtr& track : tracks) {
        const QString folded = track->column(dj::dbase::COLUMN_title).toCaseFolded();
        titles.emplace_back(reinterpret_cast<const char16_t*>(folded.utf16()), std::size_t(folded.size()));
    }
    CallTimes times;
    for (auto _ : state) {
        for (const QString& text : keystrokes()) {
            const QString folded = text.toCaseFolded();
            const std::u16string needle(reinterpret_cast<const char16_t*>(folded.utf16()), std::size_t(folded.size()));
            times.time(state, [&] {
                std::vector<int> found;
                for (std::size_t i = 0; i < titles.size(); ++i) {
                    if (titles[i].find(needle) != std::u16string::npos)
                        found.push_back(int(i));
                }
                benchmark::DoNotOptimize(found.data());
            });
        }
    }
    times.report(state);
}
BENCHMARK(BM_SearchFoldedBaseline)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
