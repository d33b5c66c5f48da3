// Saving tracks through the save worker into the generated 100,000-track
// library: 1,000 changed tracks (title, BPM, one cue moved, beat offset) and
// 1,000 new tracks, timed from UpdateTracksToSave until the worker has
// written the last one. Beside it the baseline: a bare loop of prepared
// sqlite3 statements writing the same changes, one transaction per track,
// with the library's pragmas (WAL, synchronous NORMAL).
#include "library_database_generator.h"

#include "library/db/playlist_database.h"
#include "library/db/save_to_database_thread.h"
#include "library/db/volume_listing.h"

#include "app/base/folders.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <vector>

namespace {

using dj::dbase::HPlaylistDatabase;
using dj::dbase::SaveToDatabaseThread;
using dj::dbase::TrackList;
using dj::dbase::TrackPtr;

// The size of the pristine library that every run starts from a copy of.
constexpr int kLibraryTracks = 100000;
// The tracks saved per run; it is also the count checked at the end and the divisor of
// per_track_us, and the LIMIT 1000 in tracksWithCues has to match it for the changed case.
constexpr int kSaved = 1000;

QString mainFile()
{
    return dj::get_user_directory() + QStringLiteral("/ORVANE.db");
}

// The filled library is kept under this name, apart from mainFile(), so removeDatabase(mainFile())
// in freshCopy leaves it alone.
QString pristineFile(const QTemporaryDir& home)
{
    return home.path() + QStringLiteral("/pristine.db");
}

// Given to setVolumeLister in home(), so the library is handed an empty list of volumes.
QStringList noVolumes()
{
    return {};
}

void removeDatabase(const QString& file)
{
    // The -wal and -shm files go too, so a copied file never sits beside the log or shared memory
    // of a previous run.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
}

// The generated library, made once and kept aside; every run starts from a
// copy of it.
const QTemporaryDir* home()
{
    // The application object is built once, on the first call, before the library object is first
    // used below.
    static int argc = 1;
    static char name[] = "library_save_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    static std::unique_ptr<QTemporaryDir> dir;
    static bool ready = false;
    // Runs only on the first call; later calls return the same directory, or nullptr if generation
    // failed, and a failure is not retried because dir is already set.
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        dj::dbase::setVolumeLister(noVolumes);
        // Both are set before mainFile() and the library object are first used on the next lines.
        qputenv("HOME", QFile::encodeName(dir->path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir->path() + QStringLiteral("/.config")));
        HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
        library->CheckDatabase(mainFile());
        ready = orvane::bench::fillLibraryDatabase(*library->MainDatabasePtr(), kLibraryTracks);
        library->GetDatabasePath();  // checkpoints the log into the file
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        // Cleanup comes first so the connection is closed before the file is moved aside;
        // removeDatabase then clears what is left under the main name.
        ready = ready && QFile::rename(mainFile(), pristineFile(*dir));
        removeDatabase(mainFile());
    }
    return ready ? dir.get() : nullptr;
}

bool freshCopy()
{
    const QTemporaryDir* dir = home();
    // QFile::copy does not overwrite an existing file, so the previous run's file is removed
    // first; home() is called before that so the first call generates the pristine file.
    removeDatabase(mainFile());
    return dir && QFile::copy(pristineFile(*dir), mainFile());
}

// The paths of the first tracks (by path) that have cues.
QStringList tracksWithCues(sqlite3* db)
{
    QStringList paths;
    sqlite3_stmt* query = nullptr;
    // Ordered by path, so every run and the baseline get the same paths; fewer than 1000 come back
    // if fewer tracks have cues, and then the saved count falls short of kSaved.
    sqlite3_prepare_v2(db, "SELECT DISTINCT trackId FROM trackCues ORDER BY trackId LIMIT 1000", -1, &query, nullptr);
    while (sqlite3_step(query) == SQLITE_ROW)
        paths.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 0))));
    sqlite3_finalize(query);
    return paths;
}

// The change of the benchmark on a loaded track.
void change(const TrackPtr& track, int n)
{
    // For n = 73 the title becomes "Changed 73" and the BPM 100 + 73 % 50 = 123, the same values
    // runChanges binds.
    track->setColumns({{dj::dbase::COLUMN_title, QStringLiteral("Changed %1").arg(n)},
                       {dj::dbase::COLUMN_bpm, QStringLiteral("%1").arg(100 + n % 50)}});
    // The paths come from trackCues, so each track handed here has at least one cue.
    dj::AudioCue cue = track->cues().first();
    cue.seconds += 1.0;
    track->setCue(cue);
    // The beats and time signature stay; only the offset is set, to the 0.125 the baseline writes.
    track->setBeatGrid(track->beats(), track->timeSignature(), 0.125);
}

TrackPtr newTrack(int n)
{
    const QString path = QStringLiteral("/home/dj/Music/New/%1 New Track.mp3").arg(n);
    auto track = TrackPtr::create(false);
    // The same values as the row runInserts writes, e.g. n = 7 gives the path
    // "/home/dj/Music/New/7 New Track.mp3".
    track->setColumns({{dj::dbase::COLUMN_absolute_path, path},
                       {dj::dbase::COLUMN_file_path, QStringLiteral("/home/dj/Music/New")},
                       {dj::dbase::COLUMN_file_name, QStringLiteral("%1 New Track.mp3").arg(n)},
                       {dj::dbase::COLUMN_drive, QStringLiteral("/home/dj/")},
                       {dj::dbase::COLUMN_title, QStringLiteral("New Track %1").arg(n)},
                       {dj::dbase::COLUMN_artist, QStringLiteral("Röyksopp")},
                       {dj::dbase::COLUMN_bpm, QStringLiteral("124")},
                       {dj::dbase::COLUMN_length, QStringLiteral("300")},
                       {dj::dbase::COLUMN_bitrate, QStringLiteral("320")},
                       {dj::dbase::COLUMN_file_type, QStringLiteral("mp3")}});
    // One beat at 0.25 in 4 with no offset, and below a cue numbered 1 at 12.5 s, matching the
    // baseline's beat and cue rows.
    track->setBeatGrid({0.25}, 4, 0.0);
    dj::AudioCue cue;
    cue.file = path;
    cue.number = 1;
    cue.seconds = 12.5;
    cue.name = QStringLiteral("Cue 1");
    track->setCue(cue);
    return track;
}

// g_toWrite is set to the batch size before the save starts; each Written hook counts it down, and
// the one that reaches zero releases g_written, which the timed part waits on.
QSemaphore g_written;
std::atomic<int> g_toWrite{0};

void countWrites(SaveToDatabaseThread*, SaveToDatabaseThread::HookPoint point, const TrackPtr&)
{
    if (point == SaveToDatabaseThread::HookPoint::Written && --g_toWrite == 0)
        g_written.release();
}

// The tracks of one run, taken in the paused part: `changed` loads the
// library and changes 1,000 of its tracks, else 1,000 new tracks.
TrackList tracksToSave(bool changed)
{
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    library->LoadDatabase(mainFile());
    TrackList tracks;
    if (!changed) {
        for (int n = 0; n < kSaved; ++n)
            tracks.append(newTrack(n));
        return tracks;
    }
    // Every track is loaded so that m_allTracksValue can find the chosen paths.
    library->LoadTracksFromDb(nullptr, nullptr);
    sqlite3* db = nullptr;
    // A separate read-only connection, closed again, only to pick the paths.
    sqlite3_open_v2(QFile::encodeName(mainFile()).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QStringList paths = tracksWithCues(db);
    sqlite3_close(db);
    for (const QString& path : paths) {
        // A path not found is skipped, so the list may hold fewer than kSaved tracks.
        if (TrackPtr track = library->m_allTracksValue(path)) {
            // The size so far numbers the found tracks 0, 1, 2, … in order.
            change(track, int(tracks.size()));
            tracks.append(track);
        }
    }
    // The library's own list is emptied; the changed tracks live on in the returned list.
    library->m_allTracksClear();
    return tracks;
}

void BM_SaveThroughTheWorker(benchmark::State& state)
{
    const bool changed = state.range(0) != 0;
    SaveToDatabaseThread::setHook(countWrites);
    qsizetype saved = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!freshCopy()) {
            state.SkipWithError("the generated library could not be copied");
            break;
        }
        const TrackList tracks = tracksToSave(changed);
        saved = tracks.size();
        // Set before the timer resumes and the save starts, so no Written hook runs before the
        // count is in place.
        g_toWrite = int(tracks.size());
        state.ResumeTiming();
        HPlaylistDatabase::getInstance()->UpdateTracksToSave(tracks);
        g_written.acquire();
        state.PauseTiming();
        // Ends the library object outside the timing, so the next run's LoadDatabase works on its
        // fresh copy.
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        state.ResumeTiming();
    }
    SaveToDatabaseThread::setHook(nullptr);
    // Checks the last run's count only.
    if (saved != kSaved)
        state.SkipWithError("not every track was found");
    // The rate is kSaved times the iterations over the total time, inverted to seconds per track:
    // 5 runs of 2 s give 5000 tracks in 10 s, that is 2 ms per track.
    state.counters["per_track_us"] =
        benchmark::Counter(double(kSaved), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * kSaved);
}
// Real time, because the run waits on the save worker.
BENCHMARK(BM_SaveThroughTheWorker)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("changed")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// The bare loop's statements.
struct Statement {
    sqlite3_stmt* handle = nullptr;
    // Prepared once per runChanges or runInserts call and reused for every track.
    Statement(sqlite3* db, const char* text) { sqlite3_prepare_v2(db, text, -1, &handle, nullptr); }
    ~Statement() { sqlite3_finalize(handle); }
    Statement& text(int index, const QByteArray& value)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the binding does not depend on the
        // QByteArray outliving the call.
        sqlite3_bind_text(handle, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& real(int index, double value)
    {
        sqlite3_bind_double(handle, index, value);
        return *this;
    }
    // Only SQLITE_DONE counts as success; the reset readies the statement for the next track but
    // keeps its bindings, so each use binds every parameter again.
    bool step()
    {
        const int code = sqlite3_step(handle);
        sqlite3_reset(handle);
        return code == SQLITE_DONE;
    }
};

bool runChanges(sqlite3* db, const QStringList& paths)
{
    // One BEGIN IMMEDIATE … COMMIT per track, as in the overview; the write lock is taken at
    // BEGIN.
    Statement begin(db, "BEGIN IMMEDIATE");
    Statement commit(db, "COMMIT");
    Statement track(db, "UPDATE tracks SET title=?, bpm=? WHERE absolutepath=?");
    // Moves the track's cue row with the smallest id one second later.
    Statement cue(db, "UPDATE trackCues SET cuepos=cuepos+1 WHERE id=(SELECT min(id) FROM trackCues WHERE trackId=?)");
    Statement beat(db, "UPDATE trackBeats SET bpmoffset=? WHERE trackId=?");
    bool ok = true;
    for (int n = 0; n < paths.size(); ++n) {
        const QByteArray path = paths[n].toUtf8();
        // The && chain stops at the first failing step, and the trailing && ok keeps any earlier
        // failure.
        ok = begin.step() && track.text(1, QStringLiteral("Changed %1").arg(n).toUtf8()).real(2, 100 + n % 50).text(3, path).step()
            && cue.text(1, path).step() && beat.real(1, 0.125).text(2, path).step() && commit.step() && ok;
    }
    return ok;
}

bool runInserts(sqlite3* db)
{
    Statement begin(db, "BEGIN IMMEDIATE");
    Statement commit(db, "COMMIT");
    Statement track(db,
                    "INSERT INTO tracks (album, albumartist, artist, bitrate, bpm, max_val_gain, comment, composer, "
                    "coverimage, title, tracknumber, drive, filepath, filename, absolutepath, filetype, key, genre, "
                    "filesize, length, rating, filedate, year, playcount, first_played, last_played, first_seen, "
                    "tags_read) VALUES ('', '', 'Röyksopp', '320', 124, -9999, '', '', '', ?, '', '/home/dj/', "
                    "'/home/dj/Music/New', ?, ?, 'mp3', '', '', '', '300', '', '', '', '', '', '', '', 0)");
    Statement beat(db, "INSERT INTO trackBeats (trackId, beatpos, timesignature, bpmoffset) VALUES (?, 0.25, 4, 0)");
    Statement cue(db, "INSERT INTO trackCues (trackId, cuename, cuenumber, cuepos) VALUES (?, 'Cue 1', 1, 12.5)");
    bool ok = true;
    for (int n = 0; n < kSaved; ++n) {
        const QByteArray name = QStringLiteral("%1 New Track.mp3").arg(n).toUtf8();
        const QByteArray path = "/home/dj/Music/New/" + name;
        ok = begin.step() && track.text(1, QStringLiteral("New Track %1").arg(n).toUtf8()).text(2, name).text(3, path).step()
            && beat.text(1, path).step() && cue.text(1, path).step() && commit.step() && ok;
    }
    return ok;
}

void BM_SqliteBaseline(benchmark::State& state)
{
    const bool changed = state.range(0) != 0;
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        if (!freshCopy()) {
            state.SkipWithError("the generated library could not be copied");
            break;
        }
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(mainFile()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // Waits up to 5000 ms for a lock held elsewhere instead of failing at once.
        sqlite3_busy_timeout(db, 5000);
        sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
        // The paths are read on the same connection, outside the timing.
        const QStringList paths = changed ? tracksWithCues(db) : QStringList();
        state.ResumeTiming();
        // ok stays false once any run fails.
        ok = (changed ? runChanges(db, paths) : runInserts(db)) && ok;
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    if (!ok)
        state.SkipWithError("a statement failed");
    state.counters["per_track_us"] =
        benchmark::Counter(double(kSaved), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * kSaved);
}
BENCHMARK(BM_SqliteBaseline)->Arg(1)->Arg(0)->ArgName("changed")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
