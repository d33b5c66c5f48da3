// The play history export of the source tree, on the GUI thread.
//   BM_HistoryExport  100,000 tracks of the in-memory library, all played
//                     within the last year: the history selection, the
//                     file's bytes and their write to the user folder, as
//                     "Export to M3U file" runs them after its dialog
//                     (wall time per export, with the selection's and the
//                     text's shares; target under 1 s)
#include "ui/browser/history_export.h"

#include "library/db/playlist_database.h"
#include "library/db/track/track_dates.h"

#include "app/base/folders.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace dj::dbase;

constexpr int kTracks = 100000;

QTemporaryDir& home()
{
    static QTemporaryDir dir;
    return dir;
}

// The library holding the played tracks (once).
HPlaylistDatabase* library()
{
    static HPlaylistDatabase* made = [] {
        static int argc = 1;
        static char name[] = "history_export_bench";
        static char* argv[] = {name, nullptr};
        qputenv("HOME", home().path().toLocal8Bit());
        new QCoreApplication(argc, argv);
        HPlaylistDatabase* db = HPlaylistDatabase::getInstance();
        const QDateTime now = QDateTime::currentDateTime();
        for (int n = 0; n < kTracks; ++n) {
            const QString path = QStringLiteral("/music/Artist %1/Album %2/%3 - Track n\u00b0%4.mp3")
                                     .arg(n % 5000)
                                     .arg(n % 700)
                                     .arg(n % 40)
                                     .arg(n);
            auto track = TrackPtr::create(true);
            track->setColumn(COLUMN_title, QStringLiteral("Track n\u00b0%1").arg(n));
            track->setColumn(COLUMN_artist, QStringLiteral("Artist %1").arg(n % 5000));
            track->setColumn(COLUMN_length, QString::number(120.0 + n % 400 + 0.37));
            track->setColumn(COLUMN_absolute_path, path);
            track->setColumn(COLUMN_last_played, trackDateText(now.addSecs(-qint64(n) * 300)));
            db->m_allTracksInsert(path, track);
        }
        return db;
    }();
    return made;
}

void BM_HistoryExport(benchmark::State& state)
{
    library();
    const QString target = dj::get_user_directory() + QStringLiteral("/history.m3u");
    qint64 bytes = 0;
    double selectMs = 0;
    double textMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const TrackList played = dj::view::historyTracks();
        const qint64 selected = clock.nsecsElapsed();
        const QByteArray file = dj::view::historyM3uBytes(played);
        const qint64 written = clock.nsecsElapsed();
        const QString error = dj::view::writeHistoryFile(target, file);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!error.isEmpty())
            state.SkipWithError(error.toUtf8().constData());
        bytes = file.size();
        selectMs += double(selected) / 1e6;
        textMs += double(written - selected) / 1e6;
    }
    // Of the wall time: the selection and the making of the bytes (the rest
    // is the write).
    state.counters["select_ms"] = selectMs / double(state.iterations());
    state.counters["text_ms"] = textMs / double(state.iterations());
    state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_HistoryExport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
