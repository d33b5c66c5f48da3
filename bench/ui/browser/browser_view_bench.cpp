// The browser frame over a generated library of 100,000 tracks, offscreen,
// the whole list shown in its table (list 0).
//   BM_BuildBrowser   one browser built, tree, table, buttons and all
//                     (built, shown at 1280 x 300, deleted; the build timed)
//   BM_ResizeEvent    one resize event of a shown browser, which asks
//                     whether the shown list holds a track played in this
//                     run (median, p99); no track played
//   BM_ResizeEventMarkedElsewhere
//                     the same with one played track outside the shown
//                     list (a deck's file outside the library): the first
//                     event walks the whole list, later ones reuse its answer
//   BM_ResizeEventAfterMarkChange
//                     the same, but that track's mark changes between two
//                     events (untimed), so that every event walks the whole
//                     list: the worst case
#include "call_times.h"
#include "generated_library_shown.h"

#include "ui/browser/browser_view.h"

#include "library/db/playlist_database.h"

#include <QtGui/QResizeEvent>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace dj::dbase;
using orvane::bench::CallTimes;

constexpr int kTracks = 100000;
const QString kDescriptor = QStringLiteral("default;Arial,8,-1,5,50,0,0,0,0,0;#000000");

bool libraryReady() { return orvane::bench::generatedLibraryShown(kTracks); }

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

// How the played marks stand while the browser is resized.
enum class Marks { None, Elsewhere, ChangingElsewhere };

void resizeEvents(benchmark::State& state, Marks marks)
{
    if (!libraryReady()) {
        state.SkipWithError("the generated library could not be made");
        return;
    }
    const auto elsewhere = TrackPtr::create(QFileInfo(QStringLiteral("/elsewhere/played.mp3")), false, false);
    elsewhere->setPlayedSinceStart(marks != Marks::None);
    dj::view::browser_view browser(nullptr, kDescriptor);
    browser.resize(1280, 300);
    browser.show();
    QCoreApplication::processEvents();
    CallTimes times;
    int step = 0;
    for (auto _ : state) {
        if (marks == Marks::ChangingElsewhere) {
            elsewhere->setPlayedSinceStart(false);
            elsewhere->setPlayedSinceStart(true);
        }
        const QSize size(1280, step % 2 == 0 ? 301 : 300);
        QResizeEvent event(size, browser.size());
        times.time(state, [&] { QCoreApplication::sendEvent(&browser, &event); });
        ++step;
    }
    times.report(state);
}

void BM_ResizeEvent(benchmark::State& state) { resizeEvents(state, Marks::None); }
BENCHMARK(BM_ResizeEvent)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ResizeEventMarkedElsewhere(benchmark::State& state) { resizeEvents(state, Marks::Elsewhere); }
BENCHMARK(BM_ResizeEventMarkedElsewhere)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ResizeEventAfterMarkChange(benchmark::State& state) { resizeEvents(state, Marks::ChangingElsewhere); }
BENCHMARK(BM_ResizeEventAfterMarkChange)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
