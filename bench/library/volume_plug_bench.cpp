// Plugging in a removable volume whose library holds 20,000 generated tracks
// (library_database_generator.h, its paths in the volume's "#" form): how
// long UpdateDataBaseMap holds the GUI thread, warm (the file read once
// before), into a running library with an empty main database. Beside it the
// baseline: LoadTracksFromDb of a main database of the same rows, as
// library_load_bench times it.
#include "generated_library_home.h"

#include "library/db/drive_type.h"
#include "library/db/playlist_database.h"
#include "library/db/volume_listing.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using dj::dbase::HPlaylistDatabase;

constexpr int kTracks = 20000;

QString& volumeFolder()
{
    static QString folder;
    return folder;
}

bool& plugged()
{
    static bool isPlugged = false;
    return isPlugged;
}

QStringList listVolumes()
{
    return plugged() ? QStringList{volumeFolder()} : QStringList();
}

bool onVolume(const QString& path)
{
    return !volumeFolder().isEmpty() && path.startsWith(volumeFolder());
}

// The generated library copied onto a volume folder, its paths turned into
// the volume's "#" form; false when it could not be made.
bool prepareVolume()
{
    static std::unique_ptr<QTemporaryDir> volumes;
    static bool ready = false;
    if (volumes)
        return ready;
    volumes = std::make_unique<QTemporaryDir>();
    if (!orvane::bench::prepareGeneratedLibrary(kTracks, "volume_plug_bench"))
        return false;
    volumeFolder() = volumes->path() + QStringLiteral("/Stick");
    const QString file = volumeFolder() + QStringLiteral("/ORVANE.db");
    if (!QDir().mkpath(volumeFolder()) || !QFile::copy(orvane::bench::generatedLibraryFile(), file))
        return false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("volume-bench"));
        db.setDatabaseName(file);
        QSqlQuery query(db);
        // Every generated path starts with "/home/dj/" (9 characters).
        ready = db.open()
            && query.exec(QStringLiteral("UPDATE tracks SET absolutepath = '#' || substr(absolutepath, 10), "
                                         "filepath = '#' || substr(filepath, 10), drive = '#'"))
            && query.exec(QStringLiteral("UPDATE trackBeats SET trackId = '#' || substr(trackId, 10)"))
            && query.exec(QStringLiteral("UPDATE trackCues SET trackId = '#' || substr(trackId, 10)"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("volume-bench"));
    return ready;
}

void BM_PlugInVolume(benchmark::State& state)
{
    if (!prepareVolume()) {
        state.SkipWithError("the volume's library could not be written");
        return;
    }
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
    static QTemporaryDir emptyHome;
    qputenv("HOME", QFile::encodeName(emptyHome.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(emptyHome.path() + QStringLiteral("/.config")));
    dj::dbase::setVolumeLister(listVolumes);
    const dj::dbase::RemovableProbe previousProbe = dj::dbase::setRemovableProbe(onVolume);
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    library->CheckDatabase(orvane::bench::generatedLibraryFile());
    plugged() = false;
    library->LoadTracksFromDb(nullptr, nullptr);
    // Warm: the volume's file read once, its quick check done.
    plugged() = true;
    library->UpdateDataBaseMap();
    int loaded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        plugged() = false;
        library->UpdateDataBaseMap();
        library->m_allTracksClear();
        plugged() = true;
        state.ResumeTiming();
        library->UpdateDataBaseMap();
        state.PauseTiming();
        loaded = library->m_allTracksSize();
        state.ResumeTiming();
    }
    if (loaded != kTracks)
        state.SkipWithError("not every track of the volume was loaded");
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
    dj::dbase::setRemovableProbe(previousProbe);
    dj::dbase::setVolumeLister([] { return QStringList(); });
    plugged() = false;
    state.SetItemsProcessed(state.iterations() * kTracks);
}
BENCHMARK(BM_PlugInVolume)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadMainOfSameRows(benchmark::State& state)
{
    if (!orvane::bench::prepareGeneratedLibrary(kTracks, "volume_plug_bench")) {
        state.SkipWithError("the generated library could not be written");
        return;
    }
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
    HPlaylistDatabase::getInstance()->LoadTracksFromDb(nullptr, nullptr);  // warm
    int loaded = 0;
    // As library_load_bench: each load by a fresh library object whose main
    // connection is open.
    for (auto _ : state) {
        state.PauseTiming();
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
        library->MainDatabasePtr();
        state.ResumeTiming();
        library->LoadTracksFromDb(nullptr, nullptr);
        state.PauseTiming();
        loaded = library->m_allTracksSize();
        state.ResumeTiming();
    }
    if (loaded != kTracks)
        state.SkipWithError("not every track was loaded");
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
    state.SetItemsProcessed(state.iterations() * kTracks);
}
BENCHMARK(BM_LoadMainOfSameRows)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
