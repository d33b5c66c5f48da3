// The browser's reaction to a new library file in the browser settings, over
// a generated library of 100,000 tracks, offscreen. The reaction runs on the
// GUI thread, so its time is the time the window stands still.
//   BM_DatabaseSwitchReaction  the whole settings reaction of a shown
//                              browser whose settings name another library
//                              file: the switch, the reload of every track,
//                              the tree's favourites and playlists, the
//                              looks and the table (median of 5)
//   BM_LoadDatabaseAndTracks   the library's two calls alone: LoadDatabase
//                              of that file and LoadTracksFromDb (median of 5)
#include "call_times.h"
#include "generated_library_shown.h"

#include "ui/browser/browser_view.h"

#include "app/base/app_settings.h"
#include "library/db/playlist_database.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <benchmark/benchmark.h>

namespace {

using namespace dj::dbase;
using orvane::bench::CallTimes;

constexpr int kTracks = 100000;
constexpr int kRuns = 5;

// The generated library loaded and shown as list 0, and a second library
// file beside the user folder; its path, empty when they could not be made.
QString otherLibrary()
{
    static const QString path = []() -> QString {
        if (!orvane::bench::generatedLibraryShown(kTracks))
            return QString();
        const QString home = QDir::homePath();
        const QString other = home + QStringLiteral("/Other library/ORVANE.db");
        QDir().mkpath(home + QStringLiteral("/Other library"));
        if (!QFile::copy(dj::get_user_directory() + QStringLiteral("/ORVANE.db"), other))
            return QString();
        return other;
    }();
    return path;
}

void BM_DatabaseSwitchReaction(benchmark::State& state)
{
    const QString other = otherLibrary();
    if (other.isEmpty()) {
        state.SkipWithError("the generated library could not be made");
        return;
    }
    dj::view::browser_view browser(nullptr, QStringLiteral("default;Arial,8,-1,5,50,0,0,0,0,0;#000000"));
    browser.resize(1280, 300);
    browser.show();
    QCoreApplication::processEvents();
    dj::global_settings.browser.update([&other](dj::cfg_browser& b) { b.database_path = other; });
    CallTimes times;
    for (auto _ : state) {
        times.time(state, [&] { browser.received_settings_changed(dj::SETTINGS_browser); });
        QCoreApplication::processEvents();
    }
    times.report(state);
    state.counters["tracks"] = HPlaylistDatabase::getInstance()->m_allTracksSize();
    dj::global_settings.browser.update([](dj::cfg_browser& b) { b.database_path.clear(); });
}
BENCHMARK(BM_DatabaseSwitchReaction)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kRuns);

void BM_LoadDatabaseAndTracks(benchmark::State& state)
{
    const QString other = otherLibrary();
    if (other.isEmpty()) {
        state.SkipWithError("the generated library could not be made");
        return;
    }
    HPlaylistDatabase* db = HPlaylistDatabase::getInstance();
    CallTimes times;
    for (auto _ : state) {
        times.time(state, [&] {
            if (db->LoadDatabase(other))
                db->LoadTracksFromDb(nullptr, nullptr);
        });
    }
    times.report(state);
    state.counters["tracks"] = db->m_allTracksSize();
}
BENCHMARK(BM_LoadDatabaseAndTracks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kRuns);

}  // namespace
