// The browser's track table (TrackListView) over a generated library of
// 100,000 tracks, offscreen at 1600 x 600 with the default columns, beside
// the baseline: a plain QTableView with Qt's default delegate over a minimal
// model of the same texts, with the track table's row height (the same rows
// in each frame).
//   BM_ScrollPaint   400 steps, single rows and pages in turn, each step
//                    scrolled and painted at once (median and p99 per frame)
//   BM_ShowList      100,000 rows put in place (the model's reset) to the
//                    first painted frame
//   BM_HeaderSort    a header click on Title or Bpm to the first sorted
//                    frame; baseline std::sort over the same keys
#include "call_times.h"
#include "generated_library_shown.h"

#include "ui/browser/track_list_view.h"

#include "library/db/playlist_database.h"
#include "library/models/search_table_model.h"

#include <QtCore/QAbstractTableModel>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

using namespace dj::dbase;
using orvane::bench::CallTimes;

constexpr int kTracks = 100000;
constexpr int kSteps = 400;
constexpr QSize kWindow(1600, 600);

// The generated library loaded, in path order; empty when it could not be
// made.
const TrackList& generatedTracks()
{
    static const TrackList tracks = [] {
        if (!orvane::bench::generatedLibraryShown(kTracks))
            return TrackList();
        HPlaylistDatabase* db = HPlaylistDatabase::getInstance();
        TrackList list = db->m_allTracksValues();
        std::sort(list.begin(), list.end(), [](const TrackPtr& a, const TrackPtr& b) {
            return a->column(COLUMN_absolute_path) < b->column(COLUMN_absolute_path);
        });
        return list;
    }();
    return tracks;
}

// The baseline's model: the tracks' display texts, nothing else.
class BareModel : public QAbstractTableModel {
public:
    void setTexts(std::shared_ptr<const std::vector<std::array<QString, ColumnCount>>> texts)
    {
        beginResetModel();
        m_texts = std::move(texts);
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() || !m_texts ? 0 : int(m_texts->size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : ColumnCount;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return QVariant();
        return (*m_texts)[size_t(index.row())][size_t(index.column())];
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return columnNames.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    std::shared_ptr<const std::vector<std::array<QString, ColumnCount>>> m_texts;
};

std::shared_ptr<const std::vector<std::array<QString, ColumnCount>>> textsOf(const TrackList& tracks)
{
    auto texts = std::make_shared<std::vector<std::array<QString, ColumnCount>>>();
    texts->reserve(size_t(tracks.size()));
    for (const TrackPtr& track : tracks) {
        std::array<QString, ColumnCount> row;
        for (int column = 0; column < ColumnCount; ++column)
            row[size_t(column)] = track->column(column);
        texts->push_back(std::move(row));
    }
    return texts;
}

// The view under test (argument 1: the track table, 0: the baseline),
// showing `tracks` with the default columns, painted once.
struct Subject {
    std::unique_ptr<dj::view::TrackListView> table;
    std::unique_ptr<QTableView> bare;
    std::unique_ptr<BareModel> bareModel;

    explicit Subject(bool trackTable, const TrackList& tracks)
    {
        if (trackTable) {
            HPlaylistDatabase::getInstance()->setTrackList(0, tracks);
            table = std::make_unique<dj::view::TrackListView>(nullptr, 0, false);
        } else {
            bare = std::make_unique<QTableView>();
            bareModel = std::make_unique<BareModel>();
            bareModel->setTexts(textsOf(tracks));
            bare->setModel(bareModel.get());
            for (int column = 0; column < ColumnCount; ++column)
                bare->setColumnHidden(column, !defaultcolumnsview.value(column));
            bare->verticalHeader()->hide();
            // The track table's row height, so that both paint the same rows.
            bare->verticalHeader()->setDefaultSectionSize(bare->verticalHeader()->fontMetrics().lineSpacing() + 4);
            bare->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        }
        view()->resize(kWindow);
        view()->show();
        QCoreApplication::processEvents();
    }
    QTableView* view() const { return table ? static_cast<QTableView*>(table.get()) : bare.get(); }
    void paint() const
    {
        view()->viewport()->repaint();
        view()->horizontalHeader()->viewport()->repaint();
    }
};

void BM_ScrollPaint(benchmark::State& state)
{
    const TrackList& tracks = generatedTracks();
    if (tracks.size() != kTracks) {
        state.SkipWithError("the generated library could not be made");
        return;
    }
    Subject subject(state.range(0) == 1, tracks);
    QScrollBar* bar = subject.view()->verticalScrollBar();
    const int page = std::max(1, bar->pageStep());
    CallTimes times;
    int step = 0;
    for (auto _ : state) {
        times.time(state, [&] {
            bar->setValue(bar->value() + (step % 2 == 0 ? 1 : page));
            subject.paint();
        });
        ++step;
    }
    times.report(state);
}
BENCHMARK(BM_ScrollPaint)
    ->ArgName("track_table")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kSteps)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ShowList(benchmark::State& state)
{
    const TrackList& tracks = generatedTracks();
    if (tracks.size() != kTracks) {
        state.SkipWithError("the generated library could not be made");
        return;
    }
    TrackList reversed = tracks;
    std::reverse(reversed.begin(), reversed.end());
    const bool trackTable = state.range(0) == 1;
    Subject subject(trackTable, {});
    const auto texts = textsOf(tracks);
    const auto reversedTexts = textsOf(reversed);
    CallTimes times;
    int round = 0;
    for (auto _ : state) {
        const bool forward = round % 2 == 0;
        times.time(state, [&] {
            if (trackTable) {
                // What a background load does when its result arrives.
                HPlaylistDatabase::getInstance()->setTrackList(0, forward ? tracks : reversed);
                subject.table->updateRowsCount();
                subject.table->showhideAllcolumns();
            } else {
                subject.bareModel->setTexts(forward ? texts : reversedTexts);
            }
            subject.paint();
        });
        ++round;
    }
    times.report(state);
}
BENCHMARK(BM_ShowList)
    ->ArgName("track_table")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Argument 0: the column (Title or Bpm); argument 1: 1 the track table's
// header click, 0 std::sort over the same keys.
void BM_HeaderSort(benchmark::State& state)
{
    const TrackList& tracks = generatedTracks();
    if (tracks.size() != kTracks) {
        state.SkipWithError("the generated library could not be made");
        return;
    }
    const int column = int(state.range(0));
    const bool trackTable = state.range(1) == 1;
    CallTimes times;
    if (!trackTable) {
        std::vector<QString> titles;
        std::vector<double> tempos;
        for (const TrackPtr& track : tracks) {
            titles.push_back(track->column(COLUMN_title));
            tempos.push_back(track->column(COLUMN_bpm).toDouble());
        }
        for (auto _ : state) {
            auto titleKeys = titles;
            auto tempoKeys = tempos;
            times.time(state, [&] {
                if (column == COLUMN_title)
                    std::sort(titleKeys.begin(), titleKeys.end(),
                              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
                else
                    std::sort(tempoKeys.begin(), tempoKeys.end());
            });
        }
        times.report(state);
        return;
    }
    Subject subject(true, tracks);
    QHeaderView* header = subject.table->horizontalHeader();
    for (auto _ : state) {
        times.time(state, [&] {
            // As a click does: the indicator flips, then the table sorts.
            const Qt::SortOrder order = header->sortIndicatorSection() == column &&
                                                header->sortIndicatorOrder() == Qt::AscendingOrder
                                            ? Qt::DescendingOrder
                                            : Qt::AscendingOrder;
            header->setSortIndicator(column, order);
            subject.table->sortByColumn(column);
            subject.paint();
        });
    }
    times.report(state);
}
BENCHMARK(BM_HeaderSort)
    ->ArgNames({"column", "track_table"})
    ->Args({COLUMN_title, 0})
    ->Args({COLUMN_title, 1})
    ->Args({COLUMN_bpm, 0})
    ->Args({COLUMN_bpm, 1})
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
