// The browser's source tree (ExplorerTreeView), offscreen.
//   BM_TreeArtistScroll      a library of 100,000 tracks by 20,000 artists:
//                            the Artist node expanded (expand_ms) and
//                            scrolled through at 300 x 600, 400 steps of
//                            single rows and pages in turn, each step
//                            scrolled and painted at once (median and p99
//                            per frame)
//   BM_StandardArtistScroll  the baseline: a QTreeView over a
//                            QStandardItemModel of the same names
//   BM_FolderListingStall    a folder of 10,000 files (argument 0) or
//                            10,000 sub-folders (argument 1) as a favourite
//                            folder, asked to expand after it changed on
//                            disk: its check and listing run while a 1 ms
//                            timer measures the GUI thread's longest stall
//                            (stall_ms, the timer's greatest lateness)
#include "artist_library.h"
#include "call_times.h"

#include "ui/browser/explorer_tree_view.h"

#include "library/db/playlist_database.h"
#include "library/models/browser_model.h"
#include "library/models/browser_tree_item.h"

#include "app/base/folders.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTreeView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using namespace dj::dbase;
using orvane::bench::CallTimes;

constexpr int kTracks = 100000;
constexpr int kArtists = 20000;
constexpr int kSteps = 400;
constexpr QSize kWindow(300, 600);

QApplication* application()
{
    static int argc = 1;
    static char name[] = "explorer_tree_bench";
    // The offscreen platform is forced before the application exists; argc and argv are static
    // because QApplication keeps a reference to argc for its whole life.
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return app;
}

QTemporaryDir& home()
{
    // Lives until the process ends, so the generated library under it outlasts every benchmark.
    static QTemporaryDir dir;
    return dir;
}

// The library holding the tracks by their artists (once).
HPlaylistDatabase* library()
{
    // The application is made first, so that a QApplication exists before the library is
    // generated.
    application();
    static HPlaylistDatabase* made = [] {
        HPlaylistDatabase* db = orvane::bench::libraryWithArtists(home().path(), kTracks, kArtists);
        db->CheckDatabase(dj::get_user_directory() + QStringLiteral("/ORVANE.db"));
        return db;
    }();
    return made;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs = 120000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Scrolls the view through its content, one row and one page in turn, and
// paints each step at once.
void scrollThrough(benchmark::State& state, QTreeView& view, CallTimes& times)
{
    // Even steps add the bar's single step and odd steps its page step; on passing the maximum the
    // position wraps to 0, so all 400 steps stay in range even when the content is short.
    QScrollBar* bar = view.verticalScrollBar();
    int value = 0;
    for (int step = 0; step < kSteps; ++step) {
        value += step % 2 ? bar->pageStep() : bar->singleStep();
        if (value > bar->maximum())
            value = 0;
        // The repaint is inside the timed call so each frame's paint happens at once and counts
        // toward that step, rather than being queued for later.
        times.time(state, [&] {
            bar->setValue(value);
            view.viewport()->repaint();
        });
    }
}

void BM_TreeArtistScroll(benchmark::State& state)
{
    // Building the tree and expanding Sound Libraries are left out of the timing; only the Artist
    // expand, its paint and the scrolling are measured.
    library();
    CallTimes times;
    double expandMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dj::view::ExplorerTreeView tree(QFont(), nullptr, dj::UIChannelIdEnum(0), false);
        tree.resize(kWindow);
        tree.show();
        BrowserModel* model = tree.browserModel();
        const QModelIndex sound = model->index(model->GetRowForNodeName(QStringLiteral("Sound Libraries")), 0);
        tree.expand(sound);
        // Persistent, so the Artist index stays valid if the model changes while it expands.
        const QPersistentModelIndex artists = model->index(0, 0, sound);
        QApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        tree.expand(artists);
        tree.viewport()->repaint();
        // Keeps the slowest of the three expands, not their mean.
        expandMs = std::max(expandMs, clock.nsecsElapsed() / 1e6);
        // A node with fewer or more than 20,000 children would make the scrolling figures
        // incomparable with the baseline, so the run stops.
        if (model->rowCount(artists) != kArtists) {
            state.SkipWithError("the Artist node lacks artists");
            break;
        }
        scrollThrough(state, tree, times);
    }
    times.report(state);
    state.counters["expand_ms"] = expandMs;
}
BENCHMARK(BM_TreeArtistScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StandardArtistScroll(benchmark::State& state)
{
    // The same artist names, sorted, in the same two-level shape, with uniform row heights so the
    // view need not measure each row.
    QStringList names = library()->GetArtists();
    std::sort(names.begin(), names.end());
    CallTimes times;
    for (auto _ : state) {
        QStandardItemModel model;
        auto* sound = new QStandardItem(QStringLiteral("Sound Libraries"));
        auto* artists = new QStandardItem(QStringLiteral("Artist"));
        sound->appendRow(artists);
        model.appendRow(sound);
        QList<QStandardItem*> rows;
        rows.reserve(names.size());
        for (const QString& name : std::as_const(names))
            rows.append(new QStandardItem(name));
        artists->appendRows(rows);
        QTreeView view;
        view.setModel(&model);
        view.setUniformRowHeights(true);
        view.resize(kWindow);
        view.show();
        view.expand(sound->index());
        view.expand(artists->index());
        QApplication::processEvents();
        scrollThrough(state, view, times);
    }
    times.report(state);
}
BENCHMARK(BM_StandardArtistScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Counts the greatest lateness of a 1 ms timer while it runs.
class StallMeter {
public:
    // On each timeout the time since the previous one, less the 1 ms interval, is the lateness: a
    // timeout arriving 13 ms after the last counts as 12 ms of stall. A precise timer keeps the
    // interval itself from adding slack.
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double ms = m_clock.nsecsElapsed() / 1e6;
            m_longest = std::max(m_longest, ms - 1.0);
            m_clock.restart();
        });
    }
    void start()
    {
        m_longest = 0;
        // The clock is reset together with the longest stall, so nothing from an earlier run
        // carries over.
        m_clock.start();
        m_timer.start();
    }
    double stop()
    {
        m_timer.stop();
        return m_longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_longest = 0;
};

void BM_FolderListingStall(benchmark::State& state)
{
    library();
    const bool folders = state.range(0) == 1;
    QTemporaryDir big;
    // Names are zero-padded to five digits, e.g. entry 00042; argument 1 makes folders, argument 0
    // makes empty .mp3 files.
    for (int n = 0; n < 10000; ++n) {
        const QString path = big.path() + QStringLiteral("/entry %1").arg(n, 5, 10, QLatin1Char('0'));
        if (folders)
            QDir().mkpath(path);
        else
            QFile(path + QStringLiteral(".mp3")).open(QIODevice::WriteOnly);
    }
    const QString id = library()->AddFavoriteFolder(big.path(), QStringLiteral("Big"));
    StallMeter meter;
    double longest = 0;
    for (auto _ : state) {
        dj::view::ExplorerTreeView tree(QFont(), nullptr, dj::UIChannelIdEnum(0), false);
        tree.resize(kWindow);
        tree.show();
        BrowserModel* model = tree.browserModel();
        // The last top-level row is taken to be the favourite that was just added.
        const QPersistentModelIndex favourite = model->index(model->rowCount() - 1, 0);
        auto* node = static_cast<BrowserTreeItem*>(favourite.internalPointer());
        // The first listing must finish before the folder is touched, or the change would be
        // folded into it.
        if (!waitFor([&] { return node->childrenReady && !node->populating; })) {
            state.SkipWithError("the folder was not listed");
            break;
        }
        // Changed on disk since it was listed.
        const qint64 later = node->lastModified.toSecsSinceEpoch() + 60;
        struct timespec times[2] = {{static_cast<time_t>(later), 0}, {static_cast<time_t>(later), 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(big.path()).constData(), times, 0);
        // The meter starts before the expand, so the check and listing triggered by it fall inside
        // the measured span.
        meter.start();
        QElapsedTimer clock;
        clock.start();
        tree.addIndexToBeExpanded(favourite);
        tree.expand(favourite);
        const bool done = waitFor([&] {
            return tree.pendingCheckPaths().isEmpty() && node->childrenReady && !node->populating
                   && node->lastModified.toSecsSinceEpoch() == later;
        });
        // Events left after the condition holds are delivered while the meter still runs, so their
        // stall is counted too.
        QApplication::processEvents();
        const double stall = meter.stop();
        if (!done) {
            state.SkipWithError("the changed folder was not listed again");
            break;
        }
        // An iteration's time runs from the expand request to the end of the new listing.
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        longest = std::max(longest, stall);
    }
    state.counters["stall_ms"] = longest;
    // The favourite is removed and the global pool drained, so no listing task outlives the
    // benchmark or its temporary folder.
    library()->RemoveFavoriteFolder(big.path(), id);
    QThreadPool::globalInstance()->waitForDone();
}
BENCHMARK(BM_FolderListingStall)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
