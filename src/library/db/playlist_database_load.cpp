// Loading the library: the tracks of the main database and of every
// removable volume into the all-tracks table, with their beat grids and
// cues, after the repair of stored backslash paths.
#include "library/db/playlist_database.h"

#include "library/db/drive_type.h"
#include "library/db/load_progress.h"
#include "library/db/loudness_version.h"
#include "library/db/read_only_connection.h"
#include "library/db/row_texts_block.h"
#include "library/db/sql_query_debug_on_error.h"
#include "library/db/sqlite_rows.h"
#include "library/db/stored_track_rows.h"
#include "library/db/track/beat_grid.h"
#include "library/db/volume_listing.h"
#include "library/models/types/browser_tree_artists.h"
#include "library/models/types/volume_roots.h"

#include "app/base/universal_separators.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QMutexLocker>
#include <QtCore/QSet>
#include <QtCore/QThread>
#include <QtCore/QVarLengthArray>
#include <QtSql/QSqlDatabase>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <span>
#include <utility>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace dj::dbase {

namespace {

// The rows of one id and its other spelling, in row order, read by one
// statement; false when it fails.
template <typename Row, typename Read>
bool readRowsOf(QSqlDatabase* db, const QString& columns, const QString& table, const QString& id, Read read,
                QVector<Row>& rows)
{
    QSqlQueryDebugOnError query(*db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT id, %1 FROM %2 WHERE trackId=:trackId or trackId=:alternateId ORDER BY id")
                      .arg(columns, table));
    query.bindValue(QStringLiteral(":trackId"), id);
    query.bindValue(QStringLiteral(":alternateId"), alternateId(id));
    if (!query.exec())
        return false;
    while (query.next())
        rows.append(read(query, 1));
    return true;
}

std::atomic<HPlaylistDatabase::LoadTablesHook> g_loadTablesHook{nullptr};
std::atomic<HPlaylistDatabase::LoadReadersHook> g_loadReadersHook{nullptr};

const QString kBeatFields = QStringLiteral("beatpos, timesignature, bpmoffset");
const QString kCueFields = QStringLiteral("cuename, cuenumber, cuepos");

constexpr int kCoverPosition = 7;
constexpr int kGainPosition = 11;
constexpr int kDrivePosition = 13;
constexpr int kFilePathPosition = 14;
constexpr int kFileNamePosition = 15;
constexpr int kAbsolutePathPosition = 16;
constexpr int kTagsReadPosition = 29;

// A stored path of a relative row: "#" stands for the root; a text without
// it was stored absolute and is kept.
QString fromStoredForm(const QString& stored, const QString& root)
{
    if (stored.startsWith(QLatin1Char('#')))
        return root + stored.mid(1);
    return stored;
}

bool isRelativeForm(const QString& path)
{
    return path.size() >= 2 && path.startsWith(QLatin1Char('#'));
}

// The path, once its "." and ".." steps are resolved, lies under the root
// (a folder path ending in "/").
bool isInsideRoot(const QString& path, const QString& root)
{
    return QDir::cleanPath(path).startsWith(root) && path.size() > root.size();
}

struct LoadedRow {
    TrackPtr track;
    QString absolute;       // the key
    QString id;             // the id of its beat and cue rows
    bool own = false;       // its beat and cue rows belong to its own track
    bool complete = false;  // its beats, cues and analysed mark are set
};

// What the rows of one database share: where they come from and how their
// ids name tracks.
struct TrackRowSource {
    QString root;  // empty for the main database
    QSet<QString> samples;
    bool loudnessCurrent = true;  // false: the stored loudness is of an earlier version
    bool volume = false;          // a removable volume's database
    QString connectionRoot;       // the root a volume's "#" ids stand for

    // Whether the row's id is the key of its own track (what
    // trackOfStoredId() would find first is the row's track).
    bool owns(const LoadedRow& row) const
    {
        return (volume ? toUniversalSeparators(connectionRoot + row.id.mid(1)) : row.id) == row.absolute;
    }

    // A volume's rows describe the files on that volume only: a row naming
    // a path outside its root is left out, with one debug line.
    bool admits(const LoadedRow& row) const
    {
        if (!volume || isInsideRoot(row.absolute, toUniversalSeparators(root)))
            return true;
        qDebug() << "A row of the volume library" << root << "names a path outside the volume; ignored:"
                 << row.absolute;
        return false;
    }
};

// What one reader of track rows shares between its rows.
struct RowContext {
    TextPool pool;
    TrackDateCache dates;
};

// The regular grid where the track has no beats, and its analysed mark:
// with its grid and cues, what the load sets on a track before others can
// find it in the table.
void completeTrack(Track& track)
{
    track.UpdateBeats();
    track.CheckIsAnalyzed();
}

// The beat and cue rows stored under `id`, given to `track`.
void applyRowsOf(Track& track, const QString& id, const BulkRows<BeatRow>& beats, const BulkRows<CueRow>& cues)
{
    applyBeats(track, rowsOf(beats, id));
    applyCues(track, rowsOf(cues, id));
}

// The tracks of one database's rows as the load gathers them on the calling
// thread, run by run in row order as each run is complete, before they go
// into the table at once: what inserting each row in turn would give.
class PendingTracks {
public:
    // The track a stored id names, among the pending tracks first.
    using Find = std::function<TrackPtr(const QString& id, const QHash<QString, TrackPtr>& pending)>;

    explicit PendingTracks(Find find)
        : m_find(std::move(find))
    {
    }

    void addRun(const std::vector<LoadedRow>& run, const BulkRows<BeatRow>& beats, const BulkRows<CueRow>& cues)
    {
        for (const LoadedRow& row : run) {
            if (row.own && !row.complete)
                applyRowsOf(*row.track, row.id, beats, cues);
            tracks.insert(row.absolute, row.track);
            genres.insert(row.track->getGenre());
            artists.insert(row.track->getArtist());
            if (!row.own) {
                if (const TrackPtr track = m_find(row.id, tracks))
                    applyRowsOf(*track, row.id, beats, cues);
            }
            if (!row.complete)
                completeTrack(*row.track);
        }
    }

    // Forgets what was gathered (a reading that gives way to another).
    void clear()
    {
        tracks.clear();
        genres.clear();
        artists.clear();
    }

    QHash<QString, TrackPtr> tracks;
    QSet<QString> genres;
    QSet<QString> artists;

private:
    Find m_find;
};

// The texts of the row that no other string shares (its path, file name,
// title, size, length...) in one block; the path first, so that the file
// name at its end shares its characters.
void packOwnTexts(std::array<QString, ColumnCount>& columns)
{
    std::array<QString*, ColumnCount> texts{};
    std::size_t count = 0;
    texts[count++] = &columns[COLUMN_absolute_path];
    for (std::size_t k = 0; k < columns.size(); ++k) {
        if (k != COLUMN_absolute_path)
            texts[count++] = &columns[k];
    }
    packTexts(texts);
}

LoadedRow trackFromRow(const SqliteRows& query, const TrackRowSource& source, RowContext& context)
{
    const QString& root = source.root;
    TextPool& pool = context.pool;
    auto text = [&query, &pool](int position) { return toUniversalSeparators(query.text(position, &pool)); };
    LoadedRow row;
    row.track = TrackPtr::create(true);
    Track& track = *row.track;
    QString stored = toUniversalSeparators(query.text(kAbsolutePathPosition));
    const bool relative = isRelativeForm(stored);
    // Every column the load sets; the others (id, match) stay empty as in a
    // new record, whose placeholder texts are all replaced.
    std::array<QString, ColumnCount> columns;
    if (relative) {
        track.Set_Path_is_relative(true);
        row.absolute = toUniversalSeparators(root) + stored.mid(1);
        columns[COLUMN_drive] = toUniversalSeparators(root);
        columns[COLUMN_file_path] = fromStoredForm(text(kFilePathPosition), toUniversalSeparators(root));
        columns[COLUMN_coverimage] = fromStoredForm(text(kCoverPosition), toUniversalSeparators(root));
    } else {
        row.absolute = std::move(stored);
        columns[COLUMN_drive] = text(kDrivePosition);
        columns[COLUMN_file_path] = text(kFilePathPosition);
        columns[COLUMN_coverimage] = text(kCoverPosition);
    }
    columns[COLUMN_file_name] = toUniversalSeparators(query.text(kFileNamePosition));
    columns[COLUMN_absolute_path] = std::exchange(row.absolute, QString());
    for (const StoredTextColumn& column : kStoredTextColumns)
        columns[static_cast<std::size_t>(column.column)] = column.text(query, column.position, pool);
    packOwnTexts(columns);
    row.absolute = columns[COLUMN_absolute_path];
    track.setAllColumns(std::move(columns));
    track.SetTrackExistsInDatabase(true);
    track.SetIsSample(source.samples.contains(row.absolute));
    if (source.loudnessCurrent)
        track.setMaxValGain(query.value(kGainPosition).toFloat());
    track.setTagsRead(query.value(kTagsReadPosition).toBool());
    track.SetDates(&context.dates);
    track.setTagsLoaded(true);
    row.id = relative ? stored : row.absolute;
    row.own = source.owns(row);
    return row;
}

// Whether a stored path of the row holds a backslash (a row of the repair).
bool storedPathsHoldBackslash(const SqliteRows& query)
{
    return query.holdsByte(kAbsolutePathPosition, '\\') || query.holdsByte(kFilePathPosition, '\\') ||
           query.holdsByte(kDrivePosition, '\\');
}

// Every row `query` gives as a track, in row order, calling `rowDone(i)`
// after row i. With `stopAtBackslash`, false at the first row a repair would
// change.
template <typename RowDone>
bool readTrackRows(SqliteRows& query, const TrackRowSource& source, bool stopAtBackslash,
                   std::vector<LoadedRow>& rows, RowDone rowDone)
{
    RowContext context;
    for (int i = 0; query.next(); ++i) {
        if (stopAtBackslash && storedPathsHoldBackslash(query))
            return false;
        LoadedRow row = trackFromRow(query, source, context);
        if (source.admits(row))
            rows.push_back(std::move(row));
        rowDone(i);
    }
    return true;
}

// The beat and cue rows and the tracks of the database, read in turn on its
// own connection and given to the pending tracks; whether a stored path or
// id holding a backslash stopped the reading.
bool readOnThisThread(QSqlDatabase* db, const TrackRowSource& source, LoadProgress& report, bool stopAtBackslash,
                      PendingTracks& pending)
{
    const BulkRows<BeatRow> beats = readAllRows<BeatRow>(db, "trackBeats", kAllBeats, bulkBeatRow);
    const BulkRows<CueRow> cues = readAllRows<CueRow>(db, "trackCues", kAllCues, bulkCueRow);
    if (stopAtBackslash && (beats.anyBackslash || cues.anyBackslash))
        return true;
    std::vector<LoadedRow> rows;
    rows.reserve(std::size_t(beats.byId.keyCount()));
    SqliteRows query(*db, "SELECT * FROM tracks");
    if (!readTrackRows(query, source, stopAtBackslash, rows, [&report](int i) { report.rowDone(i); }))
        return true;
    pending.tracks.reserve(qsizetype(rows.size()));
    pending.addRun(rows, beats, cues);
    return false;
}

// The grid of each own row's track from its beat rows.
void applyOwnBeats(std::vector<LoadedRow>& rows, const BulkRows<BeatRow>& beats)
{
    for (LoadedRow& row : rows) {
        if (row.own)
            applyBeats(*row.track, rowsOf(beats, row.id));
    }
}

// The cues of each own row's track, then the rest of what makes it
// complete.
void completeOwnRows(std::vector<LoadedRow>& rows, const BulkRows<CueRow>& cues)
{
    for (LoadedRow& row : rows) {
        if (!row.own)
            continue;
        applyCues(*row.track, rowsOf(cues, row.id));
        completeTrack(*row.track);
        row.complete = true;
    }
}

// The lowest and highest id of the tracks table (its row order); {1, 0}
// when it is empty or cannot be read.
std::pair<qint64, qint64> trackIdRange(QSqlDatabase* db)
{
    // Each bound alone: together in one select, SQLite reads every row.
    SqliteRows rows(*db, "SELECT (SELECT min(id) FROM tracks), (SELECT max(id) FROM tracks)");
    if (!rows.next() || rows.value(0).isNull())
        return {1, 0};
    return {rows.value(0).toLongLong(), rows.value(1).toLongLong()};
}

// Below it a table is read on the library's own connection.
constexpr qint64 kRowsForReadersOfTheirOwn = 2048;
// Each reader of track rows takes at least this many ids.
constexpr qint64 kRowsPerTrackReader = 1024;
constexpr int kMostTrackReaders = 6;
// Ids beyond it (never given by the table's own numbering) leave a table on
// the library's connection, so that no range arithmetic can overflow.
constexpr qint64 kHighestSplitId = qint64(1) << 40;
constexpr qint64 kMostReservedRows = qint64(1) << 20;

// The reading of a database file by readers on threads and connections of
// their own: one for the beat rows, one for the cue rows and a few for
// consecutive id ranges of the tracks, each of which, once the beat and cue
// rows are in, completes its own rows. The calling thread reports the
// progress in row order while they read, and hands each completed range to
// the pending tracks as soon as the ranges before it are handed over. read()
// tells whether a stored path or id holding a backslash stopped the reading,
// and gives nothing when a connection or a statement failed: the reading on
// the library's connection then gives what it can, as it would have.
class ReadersOfTheirOwn {
public:
    ReadersOfTheirOwn(QString file, const TrackRowSource& source, bool stopAtBackslash)
        : m_file(std::move(file))
        , m_source(source)
        , m_stopAtBackslash(stopAtBackslash)
    {
    }

    std::optional<bool> read(qint64 firstId, qint64 lastId, LoadProgress& report, PendingTracks& pending)
    {
        const qint64 span = lastId - firstId + 1;
        const int readers = int(std::clamp<qint64>(span / kRowsPerTrackReader, 1,
                                                    qint64(std::clamp(QThread::idealThreadCount() - 2, 1,
                                                                      kMostTrackReaders))));
        m_chunks.resize(std::size_t(readers));
        m_complete.assign(std::size_t(readers), false);
        pending.tracks.reserve(qsizetype(std::min(span, kMostReservedRows)));
        std::vector<std::thread> threads;
        threads.emplace_back([this] { readBeats(); });
        threads.emplace_back([this] { readCues(); });
        for (int k = 0; k < readers; ++k) {
            const qint64 from = firstId + span * k / readers;
            const qint64 to = firstId + span * (k + 1) / readers - 1;
            threads.emplace_back([this, k, from, to] { readTracks(std::size_t(k), from, to); });
        }
        reportUntilDone(int(threads.size()), report, pending);
        for (std::thread& thread : threads)
            thread.join();
        reportRows(report);
        if (m_failed)
            return std::nullopt;
        handOverCompleteRuns(pending);
        return m_backslash;
    }

private:
    template <typename Row, typename Read>
    void readTable(BulkRows<Row>& into, bool& done, const char* table, const char* statement, Read read)
    {
        ReadOnlyConnection connection(m_file);
        BulkRows<Row> rows;
        const bool open = connection.isOpen();
        if (open)
            rows = readAllRows<Row>(connection.db(), table, statement, read);
        const std::lock_guard lock(m_mutex);
        into = std::move(rows);
        m_failed = m_failed || !open || into.failed;
        m_backslash = m_backslash || (m_stopAtBackslash && into.anyBackslash);
        done = true;
        ++m_finished;
        m_changed.notify_all();
    }

    void readBeats() { readTable<BeatRow>(m_beats, m_beatsRead, "trackBeats", kAllBeats, bulkBeatRow); }
    void readCues() { readTable<CueRow>(m_cues, m_cuesRead, "trackCues", kAllCues, bulkCueRow); }

    // Whether the rows read so far can still make the tables of the load.
    bool usable() const { return !m_failed && !m_backslash; }

    void readTracks(std::size_t run, qint64 from, qint64 to)
    {
        std::vector<LoadedRow>& rows = m_chunks[run];
        if (const HPlaylistDatabase::LoadReadersHook hook = g_loadReadersHook.load()) {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_beatsRead; });
            lock.unlock();
            if (&rows == &m_chunks.front())
                hook(m_file);
        }
        bool failed = true;
        bool whole = true;
        {
            ReadOnlyConnection connection(m_file);
            if (connection.isOpen()) {
                const std::string statement =
                    "SELECT * FROM tracks WHERE id BETWEEN " + std::to_string(from) + " AND " + std::to_string(to);
                SqliteRows query(*connection.db(), statement.c_str());
                rows.reserve(std::size_t(std::min<qint64>(to - from + 1, kMostReservedRows)));
                whole = readTrackRows(query, m_source, m_stopAtBackslash, rows,
                                      [this](int) { m_rowsRead.fetch_add(1, std::memory_order_relaxed); });
                failed = query.failed() || query.stepFailed();
            }
        }
        std::unique_lock lock(m_mutex);
        m_failed = m_failed || failed;
        m_backslash = m_backslash || !whole;
        // The beats are set while the cue rows may still be read.
        m_changed.wait(lock, [this] { return m_beatsRead; });
        if (usable()) {
            lock.unlock();
            applyOwnBeats(rows, m_beats);
            lock.lock();
        }
        m_changed.wait(lock, [this] { return m_cuesRead; });
        const bool complete = usable();
        lock.unlock();
        if (complete)
            completeOwnRows(rows, m_cues);
        lock.lock();
        m_complete[run] = complete;
        ++m_finished;
        m_changed.notify_all();
    }

    // Reports the rows read so far on the calling thread until `readers`
    // have finished, handing over the runs complete by then.
    void reportUntilDone(int readers, LoadProgress& report, PendingTracks& pending)
    {
        std::unique_lock lock(m_mutex);
        while (m_finished < readers) {
            m_changed.wait_for(lock, std::chrono::milliseconds(15));
            lock.unlock();
            reportRows(report);
            handOverCompleteRuns(pending);
            lock.lock();
        }
    }

    // Hands the next runs over to `pending`, in order, as far as they are
    // complete; none once a reader failed.
    void handOverCompleteRuns(PendingTracks& pending)
    {
        for (;;) {
            {
                const std::lock_guard lock(m_mutex);
                if (m_handedOver == m_chunks.size() || !m_complete[m_handedOver] || !usable())
                    return;
            }
            // The beat and cue rows are in before any run is complete, and
            // stay as they are.
            pending.addRun(m_chunks[m_handedOver], m_beats, m_cues);
            ++m_handedOver;
        }
    }

    void reportRows(LoadProgress& report)
    {
        const int read = m_rowsRead.load(std::memory_order_relaxed);
        for (; m_reported < read; ++m_reported)
            report.rowDone(m_reported);
    }

    const QString m_file;
    const TrackRowSource& m_source;
    const bool m_stopAtBackslash;
    std::vector<std::vector<LoadedRow>> m_chunks;
    std::atomic<int> m_rowsRead{0};
    int m_reported = 0;  // rows reported, on the calling thread
    std::size_t m_handedOver = 0;  // runs handed over, on the calling thread
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Guarded by m_mutex until every reader has finished (the beat and cue
    // rows only until they are read: then they stay as they are):
    BulkRows<BeatRow> m_beats;
    BulkRows<CueRow> m_cues;
    std::vector<bool> m_complete;  // each run's own rows are complete
    bool m_beatsRead = false;
    bool m_cuesRead = false;
    int m_finished = 0;
    bool m_failed = false;
    bool m_backslash = false;
};

// The database's change counter as this connection sees it: it changes
// whenever another connection commits. Nothing when it cannot be read.
std::optional<qint64> dataVersion(QSqlDatabase* db)
{
    SqliteRows rows(*db, "PRAGMA data_version");
    if (!rows.next())
        return std::nullopt;
    return rows.value(0).toLongLong();
}

// The rows of the database: on readers of their own where the database is
// a file of enough tracks and the library's connection holds no writes of
// its own, else (and where they fail) on the library's connection. Each
// reader sees the database as it was when it started; when anything was
// committed while they read, their tables may not agree with each other,
// and the library's connection, whose one read transaction began before
// them, reads them all again. The pending tracks get the rows of the
// reading that counts; true when a stored path or id holding a backslash
// stopped it.
bool readTables(QSqlDatabase* db, const TrackRowSource& source, LoadProgress& report, bool stopAtBackslash,
                bool freshTransaction, PendingTracks& pending)
{
    if (freshTransaction && ReadOnlyConnection::canShare(*db)) {
        const auto [firstId, lastId] = trackIdRange(db);
        if (firstId >= 0 && lastId <= kHighestSplitId && lastId - firstId + 1 >= kRowsForReadersOfTheirOwn) {
            ReadOnlyConnection watch(db->databaseName());
            const std::optional<qint64> before = watch.isOpen() ? dataVersion(watch.db()) : std::nullopt;
            if (before) {
                ReadersOfTheirOwn readers(db->databaseName(), source, stopAtBackslash);
                const std::optional<bool> backslash = readers.read(firstId, lastId, report, pending);
                if (backslash && dataVersion(watch.db()) == before)
                    return *backslash;
                pending.clear();
            }
        }
    }
    return readOnThisThread(db, source, report, stopAtBackslash, pending);
}

int countTracks(QSqlDatabase* db)
{
    QSqlQueryDebugOnError query(QStringLiteral("SELECT count(*) FROM tracks"), *db);
    if (!query.isActive() || !query.next())
        return 0;
    return query.value(0).toInt();
}

QStringList firstColumn(QSqlDatabase* db, const QString& statement)
{
    QStringList values;
    QSqlQueryDebugOnError query(*db);
    query.setForwardOnly(true);
    if (!query.exec(statement))
        return values;
    while (query.next())
        values.append(query.value(0).toString());
    return values;
}

} // namespace

void HPlaylistDatabase::LoadTracksFromDb(bool (*progress)(int, void*), void* context)
{
    m_allTracksClear();
    {
        const QMutexLocker lock(&m_libraryMutex);
        m_samples.clear();
        m_recordings.clear();
    }
    loadTablesFromMainDB(progress);
    loadTracksTables(progress, context, MainDatabasePtr(), QString());
    for (const QString& folder : listVolumeFolders())
        loadVolume(folder, progress, context);
#ifdef __GLIBC__
    // The load's own tables (rows by id, shared texts) are gone: their pages
    // go back to the system rather than staying with the process.
    ::malloc_trim(0);
#endif
}

void HPlaylistDatabase::setLoadTablesHook(LoadTablesHook hook)
{
    g_loadTablesHook = hook;
}

void HPlaylistDatabase::setLoadReadersHook(LoadReadersHook hook)
{
    g_loadReadersHook = hook;
}

void HPlaylistDatabase::loadVolume(const QString& folder, bool (*progress)(int, void*), void* context)
{
    QString root;
    if (probeVolume(folder, root) == 1)
        connectVolume(root, progress, context);
}

int HPlaylistDatabase::probeVolume(const QString& folder, QString& root)
{
    const QString path = toUniversalSeparators(folder);
    const int kind = GetDriveType(path);
    root = path + QLatin1Char('/');
    qDebug() << "Drive at path: " << root << (kind != 0 ? QStringLiteral(" is Removable") : QStringLiteral(" is NOT Removable"));
    return kind;
}

void HPlaylistDatabase::connectVolume(const QString& root, bool (*progress)(int, void*), void* context)
{
    addDatabase(root, 1);
    registerVolumeRoot(root);
    QSqlDatabase* db = connectDB(root, true);
    if (!db || !db->isOpen())
        return;
    CheckDatabase(root);
    loadTracksTables(progress, context, db, root);
}

void HPlaylistDatabase::loadTablesFromMainDB(bool (*progress)(int, void*))
{
    Q_UNUSED(progress);
    QSqlDatabase* db = MainDatabasePtr();
    if (!db || !db->isOpen())
        return;
    const QStringList samples = firstColumn(db, QStringLiteral("SELECT sampleId FROM samples"));
    const QStringList recordings = firstColumn(db, QStringLiteral("SELECT recordId FROM recordings"));
    const QMutexLocker lock(&m_libraryMutex);
    m_samples += samples;
    m_recordings += recordings;
}

void HPlaylistDatabase::loadTracksTables(bool (*progress)(int, void*), void* context, QSqlDatabase* db,
                                         const QString& root)
{
    if (!db || !db->isOpen())
        return;
    if (const LoadTablesHook hook = g_loadTablesHook.load())
        hook(root);
    TrackRowSource source;
    source.root = root;
    source.loudnessCurrent = keepCurrentLoudnessOnly(db);
    LoadProgress report(progress, context, progress ? countTracks(db) : 0);
    {
        const QMutexLocker lock(&m_libraryMutex);
        source.samples = QSet<QString>(m_samples.cbegin(), m_samples.cend());
    }
    // The key trackOfStoredId() looks a row's id up by; where it is the
    // row's own key, the row's track is the one it finds.
    source.volume = databaseDriveType(db) == 1;
    source.connectionRoot = source.volume ? rootOfConnection(db) : QString();
    bool inTransaction = db->transaction();
    {
        // The rows are read in one read transaction. Where a stored path or
        // id holds a backslash, the repair runs (once) between two reads:
        // changing a table while a statement steps through it is undefined
        // in SQLite.
        PendingTracks pending([this, db](const QString& id, const QHash<QString, TrackPtr>& tracks) {
            return trackOfStoredId(db, id, &tracks);
        });
        for (bool repaired = false;; repaired = true) {
            pending.clear();
            if (!readTables(db, source, report, !repaired, inTransaction, pending) || repaired)
                break;
            if (inTransaction)
                db->commit();
            CheckAndFixTrackIdinDB(db);
            inTransaction = db->transaction();
        }
        addLoadedTracks(std::move(pending.tracks), pending.genres, pending.artists, source.volume ? root : QString());
    }
    if (inTransaction)
        db->commit();
}

void HPlaylistDatabase::addLoadedTracks(QHash<QString, TrackPtr>&& tracks, const QSet<QString>& genres,
                                        const QSet<QString>& artists, const QString& volumeRoot)
{
    QStringList kept;
    {
        const QMutexLocker lock(&m_allTracksMutex);
        if (m_allTracks.isEmpty()) {
            m_allTracks = std::move(tracks);
        } else {
            m_allTracks.reserve(m_allTracks.size() + tracks.size());
            for (auto it = tracks.cbegin(); it != tracks.cend(); ++it) {
                // A volume's row replaces only a track of a volume library,
                // never one of the main library.
                const auto known = m_allTracks.constFind(it.key());
                if (!volumeRoot.isEmpty() && known != m_allTracks.cend() && known.value()
                    && !known.value()->Path_is_relative()) {
                    kept.append(it.key());
                    continue;
                }
                m_allTracks.insert(it.key(), it.value());
            }
        }
    }
    for (const QString& path : std::as_const(kept))
        qDebug() << "A row of the volume library" << volumeRoot << "names a track of the main library; ignored:"
                 << path;
    for (const QString& genre : genres)
        SetGenreColor(genre);
    for (const QString& artist : artists)
        BrowserTreeArtists::noteArtist(artist);
}

QString HPlaylistDatabase::rootOfConnection(QSqlDatabase* db) const
{
    const QMutexLocker locker(&m_connectionsMutex);
    for (auto it = m_databases.cbegin(); it != m_databases.cend(); ++it) {
        if (it.value() == db)
            return it.key();
    }
    return QString();
}

// The track a stored id names: on a volume the "#" form stands for the
// volume's root; an id stored absolute there is taken as it is.
TrackPtr HPlaylistDatabase::trackOfStoredId(QSqlDatabase* db, const QString& id,
                                            const QHash<QString, TrackPtr>* pending)
{
    auto value = [this, pending](const QString& key) {
        if (pending) {
            if (const auto found = pending->constFind(key); found != pending->cend())
                return found.value();
        }
        return m_allTracksValue(key);
    };
    const bool volume = databaseDriveType(db) == 1;
    const QString key = volume ? rootOfConnection(db) + id.mid(1) : id;
    TrackPtr track = value(toUniversalSeparators(key));
    // An id stored absolute on a volume names a file of that volume only.
    if (!track && volume && !id.startsWith(QLatin1Char('#'))
        && isInsideRoot(toUniversalSeparators(id), toUniversalSeparators(rootOfConnection(db))))
        track = value(toUniversalSeparators(id));
    return track;
}

void HPlaylistDatabase::ReadBeatsTable(QSqlDatabase* db, QString id)
{
    QVector<BeatRow> rows;
    if (!readRowsOf<BeatRow>(db, kBeatFields, QStringLiteral("trackBeats"), id, beatRow, rows) || rows.isEmpty())
        return;
    if (const TrackPtr track = trackOfStoredId(db, id))
        applyBeats(*track, rows);
}

void HPlaylistDatabase::ReadCuesTable(QSqlDatabase* db, QString id)
{
    QVector<CueRow> rows;
    if (!readRowsOf<CueRow>(db, kCueFields, QStringLiteral("trackCues"), id, cueRow, rows) || rows.isEmpty())
        return;
    if (const TrackPtr track = trackOfStoredId(db, id))
        applyCues(*track, rows);
}

void HPlaylistDatabase::CheckAndFixTrackIdinDB(QSqlDatabase* db)
{
    // Only rows holding a backslash are touched: without the conditions every
    // load would rewrite every row. In SQLite neither LIKE nor the literals
    // treat the backslash as an escape.
    static const char* const statements[] = {
        "DELETE FROM trackBeats WHERE trackId LIKE '%\\%' AND REPLACE(trackId, '\\','/') IN "
        "(SELECT trackId FROM trackBeats) ",
        "DELETE FROM trackCues WHERE trackId LIKE '%\\%' AND REPLACE(trackId, '\\','/') IN "
        "(SELECT trackId FROM trackCues) ",
        "UPDATE trackBeats SET trackId = REPLACE(trackId, '\\','/') WHERE trackId LIKE '%\\%'",
        "UPDATE trackCues SET trackId = REPLACE(trackId, '\\','/') WHERE trackId LIKE '%\\%'",
        "DELETE FROM tracks WHERE absolutepath LIKE '%\\%' AND REPLACE(absolutepath, '\\','/') IN "
        "(SELECT absolutepath FROM tracks)",
        "UPDATE tracks SET absolutepath = REPLACE(absolutepath, '\\', '/') WHERE absolutepath LIKE '%\\%'",
        "UPDATE tracks SET filepath = REPLACE(filepath, '\\', '/') WHERE filepath LIKE '%\\%'",
        "UPDATE tracks SET drive = REPLACE(drive, '\\', '/') WHERE drive LIKE '%\\%'",
    };
    if (!db || !db->isOpen())
        return;
    for (const char* statement : statements)
        QSqlQueryDebugOnError(QString::fromLatin1(statement), *db);
}

} // namespace dj::dbase
