// Loading the library: the tracks of the main database and of every
// removable volume into the all-tracks table, with their beat grids and
// cues, after the repair of stored backslash paths.
#include "library/db/playlist_database.h"

#include "library/db/drive_type.h"
#include "library/db/load_progress.h"
#include "library/db/loudness_version.h"
#include "library/db/row_texts_block.h"
#include "library/db/sql_query_debug_on_error.h"
#include "library/db/sqlite_rows.h"
#include "library/db/stored_track_rows.h"
#include "library/db/track/beat_grid.h"
#include "library/db/volume_listing.h"
#include "library/models/types/volume_roots.h"

#include "app/base/universal_separators.h"

#include <QtCore/QDebug>
#include <QtCore/QMutexLocker>
#include <QtCore/QSet>
#include <QtCore/QVarLengthArray>
#include <QtSql/QSqlDatabase>

#include <algorithm>
#include <atomic>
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

struct LoadedRow {
    TrackPtr track;
    QString absolute;  // the key
    QString id;        // the id of its beat and cue rows
};

// What one load shares between its rows.
struct RowContext {
    TextPool pool;
    TrackDateCache dates;
    bool loudnessCurrent = true;  // false: the stored loudness is of an earlier version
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

LoadedRow trackFromRow(const SqliteRows& query, const QString& root, const QSet<QString>& samples,
                       RowContext& context)
{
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
    track.SetIsSample(samples.contains(row.absolute));
    if (context.loudnessCurrent)
        track.setMaxValGain(query.value(kGainPosition).toFloat());
    track.setTagsRead(query.value(kTagsReadPosition).toBool());
    track.SetDates(&context.dates);
    track.setTagsLoaded(true);
    row.id = relative ? stored : row.absolute;
    return row;
}

// Whether a stored path of the row holds a backslash (a row of the repair).
bool storedPathsHoldBackslash(const SqliteRows& query)
{
    return query.holdsByte(kAbsolutePathPosition, '\\') || query.holdsByte(kFilePathPosition, '\\') ||
           query.holdsByte(kDrivePosition, '\\');
}

// Every row of the tracks table as a track, in row order. With
// `stopAtBackslash`, false at the first row a repair would change.
bool readTrackRows(QSqlDatabase* db, const QString& root, const QSet<QString>& samples, RowContext& context,
                   LoadProgress& report, bool stopAtBackslash, std::vector<LoadedRow>& rows)
{
    SqliteRows query(*db, "SELECT * FROM tracks");
    for (int i = 0; query.next(); ++i) {
        if (stopAtBackslash && storedPathsHoldBackslash(query))
            return false;
        rows.push_back(trackFromRow(query, root, samples, context));
        report.rowDone(i);
    }
    return true;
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

void HPlaylistDatabase::reserveTracks(qsizetype more)
{
    const QMutexLocker lock(&m_allTracksMutex);
    m_allTracks.reserve(m_allTracks.size() + more);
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
    const bool loudnessCurrent = keepCurrentLoudnessOnly(db);
    LoadProgress report(progress, context, progress ? countTracks(db) : 0);
    QSet<QString> samples;
    {
        const QMutexLocker lock(&m_libraryMutex);
        samples = QSet<QString>(m_samples.cbegin(), m_samples.cend());
    }
    bool inTransaction = db->transaction();
    {
        // The rows are read in one read transaction. Where a stored path or
        // id holds a backslash, the repair runs (once) between two reads:
        // changing a table while a statement steps through it is undefined
        // in SQLite.
        BulkRows<BeatRow> beats;
        BulkRows<CueRow> cues;
        std::vector<LoadedRow> rows;
        for (bool repaired = false;; repaired = true) {
            beats = readAllRows<BeatRow>(db, "trackBeats", kAllBeats, bulkBeatRow);
            cues = readAllRows<CueRow>(db, "trackCues", kAllCues, bulkCueRow);
            rows.clear();
            rows.reserve(std::size_t(beats.byId.keyCount()));
            RowContext rowContext;
            rowContext.loudnessCurrent = loudnessCurrent;
            const bool whole = (!repaired && (beats.anyBackslash || cues.anyBackslash))
                                   ? false
                                   : readTrackRows(db, root, samples, rowContext, report, !repaired, rows);
            if (whole || repaired)
                break;
            if (inTransaction)
                db->commit();
            CheckAndFixTrackIdinDB(db);
            inTransaction = db->transaction();
        }
        reserveTracks(qsizetype(rows.size()));
        // The key trackOfStoredId() looks a row's id up by; where it is the
        // row's own key, the row's track is the one it finds.
        const bool volume = databaseDriveType(db) == 1;
        const QString connectionRoot = volume ? rootOfConnection(db) : QString();
        for (const LoadedRow& row : rows) {
            const bool own =
                (volume ? toUniversalSeparators(connectionRoot + row.id.mid(1)) : row.id) == row.absolute;
            // A track is complete before others can find it in the table.
            if (own) {
                applyBeats(*row.track, rowsOf(beats, row.id));
                applyCues(*row.track, rowsOf(cues, row.id));
            }
            m_allTracksInsert(row.absolute, row.track);
            SetGenreColor(row.track->getGenre());
            if (!own) {
                if (const TrackPtr track = trackOfStoredId(db, row.id)) {
                    applyBeats(*track, rowsOf(beats, row.id));
                    applyCues(*track, rowsOf(cues, row.id));
                }
            }
            row.track->UpdateBeats();
            row.track->CheckIsAnalyzed();
        }
    }
    if (inTransaction)
        db->commit();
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
TrackPtr HPlaylistDatabase::trackOfStoredId(QSqlDatabase* db, const QString& id)
{
    const bool volume = databaseDriveType(db) == 1;
    const QString key = volume ? rootOfConnection(db) + id.mid(1) : id;
    TrackPtr track = m_allTracksValue(toUniversalSeparators(key));
    if (!track && volume && !id.startsWith(QLatin1Char('#')))
        track = m_allTracksValue(toUniversalSeparators(id));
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
