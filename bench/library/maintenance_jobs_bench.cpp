// The library's maintenance jobs at library scale: the count over a generated
// 100,000-track library whose paths are 100,000 hard links, beside a bare
// SQLite read of the same rows with one stat per path; the folder walk of
// the relocation over 50,000 files for 1,000 absent names, beside a bare
// recursive QDirIterator walk; and the time a stop takes in the middle of a
// count (the rest of the count, which has no stop point).
#include "generated_library_home.h"

#include "library/db/analize_database_thread.h"

#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QSemaphore>
#include <QtSql/QSqlError>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using dj::dbase::HPlaylistDatabase;

constexpr int kTracks = 100000;
constexpr int kTreeFiles = 50000;

// `count` hard links to small files (10,000 links each, below the file
// system's link limit) in subfolders of 100; the root, empty when they could
// not be made.
QString linkedTree(QTemporaryDir& dir, int count)
{
    const QString root = QDir(dir.path()).canonicalPath();
    QString source;
    for (int n = 0; n < count; ++n) {
        if (n % 10000 == 0) {
            source = root + QStringLiteral("/source%1.mp3").arg(n / 10000);
            QFile file(source);
            if (!file.open(QIODevice::WriteOnly) || file.write("not really audio") != 16)
                return QString();
        }
        const QString sub = root + QStringLiteral("/d%1").arg(n / 100, 4, 10, QLatin1Char('0'));
        if (n % 100 == 0)
            QDir().mkpath(sub);
        const QString path = sub + QStringLiteral("/t%1.mp3").arg(n % 100, 2, 10, QLatin1Char('0'));
        if (::link(QFile::encodeName(source).constData(), QFile::encodeName(path).constData()) != 0)
            return QString();
    }
    return root;
}

// The generated library with its paths moved onto the links; the library
// object is open on it. False when it could not be made.
bool prepareCountLibrary()
{
    static QTemporaryDir links;
    static const QString root = linkedTree(links, kTracks);
    if (root.isEmpty()) {
        qWarning() << "links failed";
        return false;
    }
    if (!orvane::bench::prepareGeneratedLibrary(kTracks, "maintenance_jobs_bench")) {
        qWarning() << "library failed";
        return false;
    }
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    library->CheckDatabase(orvane::bench::generatedLibraryFile());
    QSqlQuery update(*library->MainDatabasePtr());
    const bool ok =
        update.exec(QStringLiteral("UPDATE tracks SET absolutepath = '%1/d' || printf('%04d', (id - 1) / 100) || "
                                   "'/t' || printf('%02d', (id - 1) % 100) || '.mp3'")
                        .arg(root));
    if (!ok)
        qWarning() << "update" << update.lastError().text();
    return ok;
}

void BM_CountJob(benchmark::State& state)
{
    if (!prepareCountLibrary()) {
        state.SkipWithError("the library or the links could not be made");
        return;
    }
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    for (auto _ : state) {
        QStringList missing;
        QStringList notAnalysed;
        int total = 0;
        library->CountFilesJob(&missing, &notAnalysed, &total);
        if (total != kTracks || !missing.isEmpty())
            state.SkipWithError("unexpected count");
        benchmark::DoNotOptimize(notAnalysed);
    }
    state.SetItemsProcessed(state.iterations() * kTracks);
}
BENCHMARK(BM_CountJob)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CountBaseline(benchmark::State& state)
{
    if (!prepareCountLibrary()) {
        state.SkipWithError("the library or the links could not be made");
        return;
    }
    const QByteArray file = QFile::encodeName(orvane::bench::generatedLibraryFile());
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT id,absolutepath,bpm,key,tags_read FROM tracks", -1, &statement, nullptr);
        int present = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            struct stat info {};
            const auto* path = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
            present += ::stat(path, &info) == 0 ? 1 : 0;
            benchmark::DoNotOptimize(sqlite3_column_double(statement, 2));
            benchmark::DoNotOptimize(sqlite3_column_text(statement, 3));
            benchmark::DoNotOptimize(sqlite3_column_int(statement, 4));
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        if (present != kTracks)
            state.SkipWithError("unexpected count");
    }
    state.SetItemsProcessed(state.iterations() * kTracks);
}
BENCHMARK(BM_CountBaseline)->Unit(benchmark::kMillisecond)->Iterations(5);

// The time from stop() to the end of the job thread, asked once the count
// has made its first report.
void BM_StopDuringCount(benchmark::State& state)
{
    if (!prepareCountLibrary()) {
        state.SkipWithError("the library or the links could not be made");
        return;
    }
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    QSemaphore counting;
    std::atomic<bool> armed{false};
    QObject::connect(
        library, &HPlaylistDatabase::update_analize_progresbar, library,
        [&](const QString&, int percent) {
            if (percent == 50 && armed.exchange(false))
                counting.release();
        },
        Qt::DirectConnection);
    for (auto _ : state) {
        dj::dbase::AnalizeDatabaseThread thread(nullptr);
        thread.m_job = dj::dbase::JOB_COUNT;
        armed = true;
        thread.start();
        counting.acquire();
        QElapsedTimer timer;
        timer.start();
        thread.stop();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_StopDuringCount)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

const QString& walkTree()
{
    static QTemporaryDir dir;
    static const QString root = linkedTree(dir, kTreeFiles);
    return root;
}

void BM_RelocateWalk(benchmark::State& state)
{
    if (walkTree().isEmpty() || !prepareCountLibrary()) {
        state.SkipWithError("the tree could not be made");
        return;
    }
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    QStringList absent;
    for (int n = 0; n < 1000; ++n)
        absent.append(QStringLiteral("/gone/absent %1.mp3").arg(n));
    for (auto _ : state) {
        QStringList missing = absent;
        if (library->RelocateJob(&missing, walkTree()) != 1000)
            state.SkipWithError("unexpected find");
    }
    state.SetItemsProcessed(state.iterations() * kTreeFiles);
}
BENCHMARK(BM_RelocateWalk)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RelocateWalkBaseline(benchmark::State& state)
{
    if (walkTree().isEmpty()) {
        state.SkipWithError("the tree could not be made");
        return;
    }
    const QStringList filters{QStringLiteral("*.mp3")};
    for (auto _ : state) {
        int files = 0;
        QDirIterator it(walkTree(), filters, QDir::Files | QDir::NoSymLinks | QDir::Readable | QDir::Writable,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            files += it.fileName() == QStringLiteral("absent.mp3") ? 0 : 1;
        }
        benchmark::DoNotOptimize(files);
    }
    state.SetItemsProcessed(state.iterations() * kTreeFiles);
}
BENCHMARK(BM_RelocateWalkBaseline)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
