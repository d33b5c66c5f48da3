// The browser tree model under an offscreen tree view: the queued rebuild of
// the expanded Artist node with 20,000 artists, measured as the longest
// single pass of the GUI thread's event loop while it runs (the stall a user
// would feel). Baseline: the same view over a QStandardItemModel whose
// 20,000 artist rows are replaced in one queued call.
#include "artist_library.h"

#include "library/db/playlist_database.h"
#include "library/models/browser_model.h"
#include "library/models/browser_tree_item.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMetaObject>
#include <QtCore/QTemporaryDir>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

namespace {

using namespace dj::dbase;

constexpr int kArtists = 20000;

QApplication* application()
{
    static int argc = 1;
    static char name[] = "browser_model_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return app;
}

// A home of its own with the library holding one track per artist (once).
HPlaylistDatabase* library()
{
    application();
    static QTemporaryDir home;
    static HPlaylistDatabase* made = orvane::bench::libraryWithArtists(home.path(), kArtists, kArtists);
    return made;
}

// Runs the event loop until `done` holds and the view has laid out again;
// returns the longest single pass in seconds.
double longestPass(const std::function<bool()>& done)
{
    double longest = 0;
    QElapsedTimer clock;
    for (int idle = 0; idle < 3;) {
        clock.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        longest = std::max(longest, clock.nsecsElapsed() / 1e9);
        idle = done() ? idle + 1 : 0;
    }
    return longest;
}

void BM_ArtistRebuildStall(benchmark::State& state)
{
    library();
    BrowserModel model(nullptr, 0);
    QTreeView view;
    view.setModel(&model);
    view.resize(400, 800);
    view.show();
    const QPersistentModelIndex sound = model.index(2, 0);
    view.expand(sound);
    const QPersistentModelIndex artists = model.index(0, 0, sound);
    view.expand(artists);
    view.setCurrentIndex(model.index(kArtists / 2, 0, artists));
    auto* node = static_cast<BrowserTreeItem*>(artists.internalPointer());
    longestPass([] { return true; });
    for (auto _ : state) {
        node->childrenReady = false;
        model.rowCount(artists);  // queues the rebuild
        const double stall = longestPass([&] { return node->childrenReady; });
        state.SetIterationTime(stall);
        if (model.rowCount(artists) != kArtists || !view.isExpanded(artists))
            state.SkipWithError("rebuild lost the artists or the expansion");
    }
}
BENCHMARK(BM_ArtistRebuildStall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StandardModelReplaceStall(benchmark::State& state)
{
    library();
    QStandardItemModel model;
    auto* sound = new QStandardItem(QStringLiteral("Sound Libraries"));
    auto* artists = new QStandardItem(QStringLiteral("Artist"));
    sound->appendRow(artists);
    model.appendRow(sound);
    const auto fill = [artists] {
        QStringList names = library()->GetArtists();
        std::sort(names.begin(), names.end());
        QList<QStandardItem*> rows;
        rows.reserve(names.size());
        for (const QString& name : std::as_const(names))
            rows.append(new QStandardItem(name));
        artists->appendRows(rows);
    };
    fill();
    QTreeView view;
    view.setModel(&model);
    view.resize(400, 800);
    view.show();
    view.expand(sound->index());
    view.expand(artists->index());
    view.setCurrentIndex(artists->child(kArtists / 2)->index());
    longestPass([] { return true; });
    for (auto _ : state) {
        bool replaced = false;
        QMetaObject::invokeMethod(
            &model,
            [&] {
                artists->removeRows(0, artists->rowCount());
                fill();
                replaced = true;
            },
            Qt::QueuedConnection);
        const double stall = longestPass([&] { return replaced; });
        state.SetIterationTime(stall);
        if (artists->rowCount() != kArtists)
            state.SkipWithError("wrong artist count");
    }
}
BENCHMARK(BM_StandardModelReplaceStall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
