// Job 6 of the library maintenance: the merge of another library file (the
// library of another installation, a copy of this one). The file is only
// read: through a read-only connection of the job's own, opened only on a
// file that exists, inside one read transaction so that its tracks, beats
// and cues are of one moment. Its values are taken by column name, so an
// older layout or another column order lands in the right fields. The new
// tracks enter the table through the insert-if-absent accessor and go to the
// save worker in batches; the worker writes each track whole, so a merge
// killed anywhere leaves whole tracks, and a second
// merge imports the rest (known paths are skipped). The worker writes the
// merge's tracks in groups, one transaction each with a savepoint per track:
// a kill loses the uncommitted group, never a part of a track.
#include "library/db/loudness_version.h"
#include "library/db/playlist_database.h"
#include "library/db/sql_query_debug_on_error.h"
#include "library/db/sqlite_rows.h"
#include "library/db/stored_track_rows.h"

#include "app/base/universal_separators.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutexLocker>
#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtSql/QSqlDatabase>

#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>

#include <sqlite3.h>

namespace dj::dbase {

namespace {

// Tracks handed to the save worker at a time: it starts writing while the
// merge reads on, and no single transaction holds the write lock for long.
constexpr int kSaveBatch = 500;
// SQLite steps between two looks at a stop request while a statement runs.
constexpr int kStopLookSteps = 10000;

std::atomic<int> g_mergeSerial{0};

const QString kVolumeRows = QStringLiteral(
    "SELECT count(*) FROM tracks WHERE length(CAST(absolutepath AS TEXT)) >= 2 "
    "AND substr(CAST(absolutepath AS TEXT), 1, 1) = '#'");

bool isVolumeForm(const QString& path)
{
    return path.size() >= 2 && path.startsWith(QLatin1Char('#'));
}

// The one value of a count; nothing when the statement fails.
std::optional<qint64> countOf(QSqlDatabase& db, const QString& statement)
{
    QSqlQueryDebugOnError query(db);
    query.setForwardOnly(true);
    if (!query.exec(statement) || !query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

// Whether the file has a table or view of that name (any case).
bool hasTable(QSqlDatabase& db, const QString& name)
{
    QSqlQueryDebugOnError query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
        "SELECT count(*) FROM sqlite_master WHERE type IN ('table', 'view') AND name = :name COLLATE NOCASE"));
    query.bindValue(QStringLiteral(":name"), name);
    return query.exec() && query.next() && query.value(0).toLongLong() > 0;
}

// A file in write-ahead-log mode that no connection has open: no log beside
// it. A read-only connection would still create the log and its index beside
// it (and fail on a write-protected medium); read as unchanging, it creates
// nothing.
bool isUnattendedLogFile(const QString& file)
{
    QFile db(file);
    if (!db.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = db.read(20);
    return header.size() == 20 && header.startsWith(QByteArray("SQLite format 3", 16)) && header.at(18) == 2 &&
           header.at(19) == 2 && !QFileInfo::exists(file + QStringLiteral("-wal"));
}

// Row i of total as the progress shows it; 0 when the count gave nothing.
int mergePercent(int i, int total)
{
    if (total <= 0)
        return 0;
    const float scale = 100.0f / float(total);
    const float percent = float(i) * scale;
    return percent >= 100.0f ? 100 : int(percent);
}

// The positions of the columns the merge reads in the result of
// "SELECT * FROM tracks", by name; -1 for a column the file lacks.
struct MergeColumns {
    int absolutePath = -1;
    int drive = -1;
    int filePath = -1;
    int fileName = -1;
    int cover = -1;
    int gain = -1;
    int tagsRead = -1;
    QVarLengthArray<std::pair<int, const StoredTextColumn*>, 24> texts;

    explicit MergeColumns(const SqliteRows& rows)
    {
        // Names are matched in any case; of a repeated name the first counts.
        QHash<QString, int> positions;
        for (int i = 0; i < rows.columnCount(); ++i) {
            const QString name = rows.columnName(i).toLower();
            if (!positions.contains(name))
                positions.insert(name, i);
        }
        auto at = [&positions](const char* name) { return positions.value(QString::fromLatin1(name), -1); };
        absolutePath = at("absolutepath");
        drive = at("drive");
        filePath = at("filepath");
        fileName = at("filename");
        cover = at("coverimage");
        gain = at("max_val_gain");
        tagsRead = at("tags_read");
        for (const StoredTextColumn& column : kStoredTextColumns) {
            if (const int position = at(column.name); position >= 0)
                texts.append({position, &column});
        }
    }
};

// The column texts of a new record, which a column the file lacks keeps.
const std::array<QString, ColumnCount>& newRecordColumns()
{
    static const std::array<QString, ColumnCount> columns = [] {
        const Track fresh(true);
        std::array<QString, ColumnCount> texts;
        for (int k = 0; k < ColumnCount; ++k)
            texts[static_cast<std::size_t>(k)] = fresh.column(k);
        return texts;
    }();
    return columns;
}

}  // namespace

// The read-only connection of one merge to the other file, with what the
// merge reads before the rows: closed and removed when it goes.
struct HPlaylistDatabase::MergeSource {
    QString name = QStringLiteral("merge-%1").arg(++g_mergeSerial);
    QSqlDatabase db;
    bool inTransaction = false;
    BulkRows<BeatRow> beats;
    BulkRows<CueRow> cues;
    bool loudnessCurrent = false;
    QSet<QString> samples;

    ~MergeSource()
    {
        if (db.isValid()) {
            if (inTransaction)
                QSqlQueryDebugOnError(QStringLiteral("ROLLBACK"), db).finish();
            if (sqlite3* handle = sqliteHandle(db))
                sqlite3_progress_handler(handle, 0, nullptr, nullptr);
            db.close();
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }

    // Opens the file read-only (an existing regular file only: the driver
    // would make an empty database at a missing path) and begins the read.
    bool open(const QString& file)
    {
        if (!QFileInfo(file).isFile())
            return false;
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        QString options = QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs());
        if (isUnattendedLogFile(file)) {
            const QByteArray path = QUrl::toPercentEncoding(file, "/");
            db.setDatabaseName(QStringLiteral("file:%1?immutable=1").arg(QString::fromLatin1(path)));
            options += QStringLiteral(";QSQLITE_OPEN_URI");
        } else {
            db.setDatabaseName(file);
        }
        db.setConnectOptions(options);
        if (!db.open())
            return false;
        // Views and triggers of a strange file call no function with side
        // effects, and nothing is ever written.
        QSqlQueryDebugOnError(QStringLiteral("PRAGMA trusted_schema = OFF"), db).finish();
        QSqlQueryDebugOnError(QStringLiteral("PRAGMA query_only = 1"), db).finish();
        inTransaction = QSqlQueryDebugOnError(db).exec(QStringLiteral("BEGIN"));
        return inTransaction;
    }

    // The beat or cue rows of a table the file has; a table it lacks gives
    // none, a table that cannot be read whole fails.
    template <typename Row, typename Read>
    bool readTable(const QString& table, const char* statement, Read read, BulkRows<Row>& rows)
    {
        if (!hasTable(db, table))
            return true;
        rows = readAllRows<Row>(&db, table.toLatin1().constData(), statement, read);
        return !rows.failed;
    }
};

int HPlaylistDatabase::mergeLocalDatabase(QString file)
{
    if (file.isEmpty())
        return 0;
    {
        const QMutexLocker lock(&m_jobMutex);
        m_mergeJobRunning = true;
        m_stopJobRequested = false;
    }
    int result = kMergeNotALibrary;
    {
        MergeSource source;
        if (source.open(file)) {
            // A statement over a huge or looping table still ends at a stop.
            sqlite3_progress_handler(
                sqliteHandle(source.db), kStopLookSteps,
                [](void* library) { return static_cast<HPlaylistDatabase*>(library)->stopJobRequested() ? 1 : 0; },
                this);
            result = mergeRows(source);
        }
    }
    if (result == kMergeNotALibrary)
        qDebug() << "Not a library database, nothing imported:" << file;
    endMergeJob();
    return result;
}

void HPlaylistDatabase::endMergeJob()
{
    const QMutexLocker lock(&m_jobMutex);
    m_mergeJobRunning = false;
}

int HPlaylistDatabase::mergeRows(MergeSource& source)
{
    SqliteRows rows(source.db, "SELECT * FROM tracks");
    const MergeColumns columns(rows);
    if (rows.failed() || columns.absolutePath < 0)
        return stopJobRequested() ? 0 : kMergeNotALibrary;
    // Before any row: a removable volume's own file is refused whole.
    const std::optional<qint64> volumeRows = countOf(source.db, kVolumeRows);
    if (!volumeRows)
        return stopJobRequested() ? 0 : kMergeNotALibrary;
    if (*volumeRows > 0)
        return kMergeVolumeFile;
    const qint64 counted = countOf(source.db, QStringLiteral("SELECT count(*) FROM tracks")).value_or(0);
    const int total = int(std::clamp<qint64>(counted, 0, std::numeric_limits<int>::max()));
    // Each table read once: the file may have no index on trackId.
    if (!source.readTable(QStringLiteral("trackBeats"), kAllBeats, bulkBeatRow, source.beats) ||
        !source.readTable(QStringLiteral("trackCues"), kAllCues, bulkCueRow, source.cues))
        return stopJobRequested() ? 0 : kMergeNotALibrary;
    source.loudnessCurrent = loudnessIsCurrent(&source.db);
    const QStringList samples = samplesList();
    source.samples = QSet<QString>(samples.cbegin(), samples.cend());

    TextPool pool;
    TrackDateCache dates;
    TrackList batch;
    int imported = 0;
    int i = 0;
    for (; rows.next(); ++i) {
        if (stopJobRequested())
            break;
        const QString path = toUniversalSeparators(rows.text(columns.absolutePath));
        if (path.isEmpty() || isVolumeForm(path))
            continue;  // no track: a row without a path, a "#" form the count did not see
        const int percent = mergePercent(i, total);
        if (m_allTracksContains(path)) {
            emit update_analize_progresbar(QStringLiteral("File allready in database : ") + path, percent);
            continue;
        }
        emit update_analize_progresbar(QStringLiteral("Importing file : ") + path, percent);

        std::array<QString, ColumnCount> texts = newRecordColumns();
        auto pathText = [&](int position) { return toUniversalSeparators(rows.text(position, &pool)); };
        texts[COLUMN_absolute_path] = path;
        if (columns.drive >= 0)
            texts[COLUMN_drive] = pathText(columns.drive);
        if (columns.filePath >= 0)
            texts[COLUMN_file_path] = pathText(columns.filePath);
        if (columns.fileName >= 0)
            texts[COLUMN_file_name] = toUniversalSeparators(rows.text(columns.fileName));
        if (columns.cover >= 0)
            texts[COLUMN_coverimage] = pathText(columns.cover);
        for (const auto& [position, column] : columns.texts)
            texts[static_cast<std::size_t>(column->column)] = column->text(rows, position, pool);

        auto track = TrackPtr::create(false);
        track->setAllColumns(std::move(texts));
        track->SetIsSample(source.samples.contains(path));
        if (columns.gain >= 0 && source.loudnessCurrent)
            track->setMaxValGain(rows.value(columns.gain).toFloat());
        if (columns.tagsRead >= 0)
            track->setTagsRead(rows.value(columns.tagsRead).toBool());
        track->SetDates(&dates);
        track->setTagsLoaded(true);
        applyBeats(*track, rowsOf(source.beats, path));
        applyCues(*track, rowsOf(source.cues, path));
        track->UpdateBeats();
        track->CheckIsAnalyzed();

        bool inserted = false;
        m_allTracksInsertNew(track, &inserted);
        if (!inserted)
            continue;  // another thread entered the path meanwhile: known
        SetGenreColor(track->getGenre());
        ++imported;
        batch.append(track);
        if (batch.size() >= kSaveBatch) {
            UpdateTracksToSaveTogether(batch);
            batch.clear();
        }
    }
    if (rows.stepFailed() && !stopJobRequested())
        qDebug() << "The rest of the other library could not be read; imported until row" << i;
    if (!batch.isEmpty())
        UpdateTracksToSaveTogether(batch);
    return imported;
}

} // namespace dj::dbase
