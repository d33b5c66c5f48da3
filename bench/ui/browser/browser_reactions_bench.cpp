// The browser's reaction to a controller's browse echo over a generated
// library of 100,000 tracks, offscreen, the whole list shown in its table.
//   BM_BrowseDownEcho  one AUDIO_browser_up_down (+1) property reaching a
//                      shown browser whose table has the focus, until the
//                      table has repainted (median, p99); the selection
//                      walks down from the first row
#include "call_times.h"
#include "generated_library_shown.h"

#include "ui/browser/browser_view.h"
#include "ui/browser/explorer_tree_view.h"
#include "ui/browser/track_list_view.h"

#include "library/db/playlist_database.h"


#include <benchmark/benchmark.h>

namespace {

using namespace dj::dbase;
using orvane::bench::CallTimes;

constexpr int kTracks = 100000;
const QString kDescriptor = QStringLiteral("default;Arial,8,-1,5,50,0,0,0,0,0;#000000");

bool libraryReady() { return orvane::bench::generatedLibraryShown(kTracks); }

void BM_BrowseDownEcho(benchmark::State& state)
{
    if (!libraryReady()) {
        state.SkipWithError("the generated library could not be made");
        return;
    }
    dj::view::browser_view browser(nullptr, kDescriptor);
    browser.resize(1280, 300);
    browser.show();
    QCoreApplication::processEvents();
    // The tree's first node would load its own list into the table.
    browser.tree()->updateTimer()->stop();
    HPlaylistDatabase* db = HPlaylistDatabase::getInstance();
    db->setTrackList(0, db->m_allTracksValues());
    QCoreApplication::processEvents();
    dj::view::TrackListView* table = browser.table();
    if (table->model()->rowCount() != kTracks) {
        state.SkipWithError("the table does not show the library");
        return;
    }
    browser.FocusChanged(false);
    table->selectRow(0);
    QCoreApplication::processEvents();
    if (table->selectedRows() != QList<int>{0}) {
        state.SkipWithError("the first row could not be selected");
        return;
    }
    CallTimes times;
    for (auto _ : state) {
        times.time(state, [&] {
            browser.received_audio_property_changed(dj::AUDIO_browser_up_down, 0, 1);
            QCoreApplication::processEvents();
        });
    }
    times.report(state);
    state.counters["last_row"] = table->currentIndex().row();
}
BENCHMARK(BM_BrowseDownEcho)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
