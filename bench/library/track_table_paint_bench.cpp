// The track table's frame time: a 1920 x 1080 offscreen QTableView over the
// track table model showing a generated library of 100,000 tracks, 40 rows
// visible, with the default columns and Key, Rating and Coverimage (every
// cover that the frames show sits in the cover cache) and Match scores
// against one reference track. Each frame scrolls one page down and paints
// the viewport at once; 500 frames, each timed (median and 99th percentile
// as counters). With the track delegate and header, and as the baseline
// with Qt's QStyledItemDelegate and QHeaderView over the same model. The
// Match cells of every row the frames show are scored before either table
// runs: a track is scored once per reference, so otherwise the table run
// first would pay for both.
#include "call_times.h"
#include "library_database_generator.h"
#include "track_table_columns.h"

#include "library/db/covers/cover_image_manager.h"
#include "library/db/playlist_database.h"
#include "library/db/volume_listing.h"
#include "library/models/search_table_model.h"
#include "library/models/widgets/track_header_view.h"
#include "library/models/widgets/track_item_delegate.h"

#include "app/base/folders.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTableView>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using namespace dj::dbase;
using orvane::bench::CallTimes;

constexpr int kTracks = 100000;
constexpr int kRows = 40;
constexpr int kFrames = 500;
constexpr QSize kWindow(1920, 1080);

QApplication* application()
{
    static int argc = 1;
    static char name[] = "track_table_paint_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return app;
}

// The reference track of the Match column.
QString referencePath(const TrackList& list) { return list.at(kTracks / 2)->column(COLUMN_absolute_path); }

// Scores the Match cell of every row the frames show against the
// reference, as the first view of each row does.
void scoreShownRows(const TrackList& list)
{
    SearchTableModel model(nullptr, 0);
    model.SmartAdvise(referencePath(list), dj::CHANNEL_deck1);
    for (int row = 0; row < std::min<int>(model.rowCount(), (kFrames + 2) * kRows); ++row)
        model.index(row, COLUMN_match).data();
}

// The generated library loaded and shown under key 0 in path order, the
// shown columns stored, the covers of the rows the frames show cached;
// the shown list, empty when the library could not be made.
const TrackList& library()
{
    static const TrackList shown = [] {
        application();
        static QTemporaryDir home;
        dj::dbase::setVolumeLister([] { return QStringList(); });
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
        const QString file = dj::get_user_directory() + QStringLiteral("/ORVANE.db");
        HPlaylistDatabase* db = HPlaylistDatabase::getInstance();
        db->CheckDatabase(file);
        if (!orvane::bench::fillLibraryDatabase(*db->MainDatabasePtr(), kTracks))
            return TrackList();
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        db = HPlaylistDatabase::getInstance();
        db->MainDatabasePtr();
        db->LoadTracksFromDb(nullptr, nullptr);
        HPlaylistDatabase::setProcessTracksHook([](const QStringList&, bool) { return false; });
        TrackList list = db->m_allTracksValues();
        std::sort(list.begin(), list.end(), [](const TrackPtr& a, const TrackPtr& b) {
            return a->column(COLUMN_absolute_path) < b->column(COLUMN_absolute_path);
        });
        db->setTrackList(0, list);
        scoreShownRows(list);
        QImage cover(SearchTableModel::CoverSize, QImage::Format_RGB32);
        cover.fill(QColor(0x30, 0x90, 0xE0));
        for (int row = 0; row < std::min<int>(list.size(), (kFrames + 1) * kRows); ++row)
            dj::CoverImageManager::getInstance()->addImage(list.at(row)->column(COLUMN_absolute_path),
                                                           SearchTableModel::CoverSize, cover, false);
        return list;
    }();
    return shown;
}

const QList<int>& shownColumns()
{
    static const QList<int> columns = {COLUMN_title, COLUMN_artist,     COLUMN_bpm,   COLUMN_length,
                                       COLUMN_genre, COLUMN_match,      COLUMN_key,   COLUMN_album,
                                       COLUMN_coverimage, COLUMN_rating};
    return columns;
}

void BM_TrackTableFrame(benchmark::State& state)
{
    const bool trackDelegate = state.range(0) == 1;
    const TrackList& list = library();
    if (list.size() != kTracks ||
        !orvane::bench::storeTrackTableColumns(orvane::bench::trackTableColumnsInOrder(), shownColumns())) {
        state.SkipWithError("the generated library could not be shown");
        return;
    }
    QTableView view;
    if (trackDelegate) {
        view.setHorizontalHeader(new TrackHeaderView(Qt::Horizontal, &view));
        view.setItemDelegate(new TrackItemDelegate(&view, -1, QColor(Qt::transparent), 0, false));
    } else {
        view.setItemDelegate(new QStyledItemDelegate(&view));
    }
    SearchTableModel model(nullptr, 0);
    view.setModel(&model);
    for (int column = 0; column < ColumnCount; ++column)
        view.setColumnHidden(column, !shownColumns().contains(column));
    view.verticalHeader()->hide();
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view.resize(kWindow);
    view.show();
    QCoreApplication::processEvents();
    const int header = view.horizontalHeader()->height();
    view.verticalHeader()->setDefaultSectionSize((kWindow.height() - header) / kRows);
    model.SmartAdvise(referencePath(list), dj::CHANNEL_deck1);
    QCoreApplication::processEvents();

    CallTimes times;
    int frame = 0;
    for (auto _ : state) {
        times.time(state, [&] {
            view.verticalScrollBar()->setValue((frame + 1) * kRows);
            view.viewport()->repaint();
            view.horizontalHeader()->viewport()->repaint();
        });
        ++frame;
    }
    times.report(state);
}
BENCHMARK(BM_TrackTableFrame)
    ->ArgName("track_delegate")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
