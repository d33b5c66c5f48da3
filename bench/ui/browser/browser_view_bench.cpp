// The browser frame over a generated library of 100,000 tracks, offscreen,
// the whole list shown in its table (list 0).
//   BM_BuildBrowser   one browser built, tree, table, buttons and all
//                     (built, shown at 1280 x 300, deleted; the build timed)
//   BM_ResizeEvent    one resize event of a shown browser, which scans the
//                     shown list for this run's played marks (median, p99;
//                     no track played, so the scan runs to the end)
#include "call_times.h"
#include "generated_library_loaded.h"

#include "ui/browser/browser_view.h"

#include "library/db/playlist_database.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace dj::dbase;
using orvane::bench::CallTimes;

constexpr int kTracks = 100000;
const QString kDescriptor = QStringLiteral("default;Arial,8,-1,5,50,0,0,0,0,0;#000000");

// The generated library loaded and shown as list 0; false when it could not
// be made.
bool libraryReady()
{
    static const bool ready = [] {
        static int argc = 1;
        static char name[] = "browser_view_bench";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QTemporaryDir home;
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
        new QApplication(argc, argv);
        if (!orvane::bench::generateAndLoadLibrary(kTracks))
            return false;
        HPlaylistDatabase* db = HPlaylistDatabase::getInstance();
        HPlaylistDatabase::setProcessTracksHook([](const QStringList&, bool) { return false; });
        db->setTrackList(0, db->m_allTracksValues());
        return db->trackList(0).size() == kTracks;
    }();
    return ready;
}

void BM_BuildBrowser(benchmark::State& state)
{
    if (!libraryReady()) {
        state.SkipWithError("the generated library could not be made");
        return;
    }
    CallTimes times;
    for (auto _ : state) {
        std::unique_ptr<dj::view::browser_view> browser;
        times.time(state, [&] { browser = std::make_unique<dj::view::browser_view>(nullptr, kDescriptor); });
        browser->resize(1280, 300);
        browser->show();
        QCoreApplication::processEvents();
        browser.reset();
        QCoreApplication::processEvents();
    }
    times.report(state);
}
BENCHMARK(BM_BuildBrowser)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ResizeEvent(benchmark::State& state)
{
    if (!libraryReady()) {
        state.SkipWithError("the generated library could not be made");
        return;
    }
    dj::view::browser_view browser(nullptr, kDescriptor);
    browser.resize(1280, 300);
    browser.show();
    QCoreApplication::processEvents();
    CallTimes times;
    int step = 0;
    for (auto _ : state) {
        const QSize size(1280, step % 2 == 0 ? 301 : 300);
        QResizeEvent event(size, browser.size());
        times.time(state, [&] { QCoreApplication::sendEvent(&browser, &event); });
        ++step;
    }
    times.report(state);
}
BENCHMARK(BM_ResizeEvent)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
