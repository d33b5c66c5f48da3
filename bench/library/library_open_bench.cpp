// Opening and checking a current main database of 100,000 generated tracks,
// as at every start: the connection with its settings and quick check, and
// the version test of the schema check. Warm (the file in the page cache)
// and cold (the file's cached pages dropped before each opening). Beside it
// the quick check alone, the share of the opening that guards against damaged
// files.
#include "library_database_generator.h"

#include "library/db/playlist_database.h"

#include "app/base/folders.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

using dj::dbase::HPlaylistDatabase;

constexpr int kTracks = 100000;

QString mainFile()
{
    return dj::get_user_directory() + QStringLiteral("/ORVANE.db");
}

// A home of its own with the generated library, made once.
void prepare()
{
    static QTemporaryDir home;
    static bool ready = false;
    if (ready)
        return;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    static int argc = 1;
    static char name[] = "library_open_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    library->CheckDatabase(mainFile());
    ready = orvane::bench::fillLibraryDatabase(*library->MainDatabasePtr(), kTracks);
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
}

// Drops the file's pages from the page cache (no privileges needed).
bool dropCachedPages(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    ::fdatasync(fd);
    const bool dropped = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return dropped;
}

void BM_OpenAndCheckMainDatabase(benchmark::State& state)
{
    prepare();
    const bool cold = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
        if (cold && !dropCachedPages(mainFile()))
            state.SkipWithError("the page cache cannot be dropped here");
        state.ResumeTiming();
        library->CheckDatabase(mainFile());
        state.PauseTiming();
        if (!library->checkDatabaseVersion())
            state.SkipWithError("the generated library is not current");
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        state.ResumeTiming();
    }
    state.counters["tracks"] = kTracks;
    state.counters["file_MB"] = double(QFileInfo(mainFile()).size()) / 1e6;
}
BENCHMARK(BM_OpenAndCheckMainDatabase)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QuickCheckAlone(benchmark::State& state)
{
    prepare();
    QSqlDatabase* db = HPlaylistDatabase::getInstance()->MainDatabasePtr();
    for (auto _ : state) {
        QSqlQuery check(*db);
        if (!check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next())
            state.SkipWithError("quick check failed");
    }
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
}
BENCHMARK(BM_QuickCheckAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
