// Loading the library: the tracks of the main database and of every
// removable volume into the all-tracks table, with their beat grids and
// cues, after the repair of stored backslash paths.
#include "library/db/playlist_database.h"

#include "library/db/drive_type.h"
#include "library/db/load_progress.h"
#include "library/db/sql_query_debug_on_error.h"
#include "library/db/track/beat_grid.h"
#include "library/db/volume_listing.h"
#include "library/models/types/volume_roots.h"

#include "app/base/universal_separators.h"

#include <QtCore/QDebug>
#include <QtCore/QMutexLocker>
#include <QtCore/QSet>
#include <QtSql/QSqlDatabase>

#include <algorithm>

namespace dj::dbase {

namespace {

struct BeatRow {
    qint64 rowid = 0;
    double position = 0.0;
    int timeSignature = 0;
    double offset = 0.0;
};

struct CueRow {
    qint64 rowid = 0;
    AudioCue cue;
};

template <typename Row>
using RowsById = QHash<QString, QVector<Row>>;

// The other spelling of a stored id: slashes for one with backslashes,
// otherwise backslashes.
QString alternateId(QString id)
{
    if (id.contains(QLatin1Char('\\')))
        return id.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return id.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

BeatRow beatRow(const QSqlQuery& query, int first)
{
    return {query.value(0).toLongLong(), query.value(first).toDouble(), query.value(first + 1).toInt(),
            query.value(first + 2).toDouble()};
}

CueRow cueRow(const QSqlQuery& query, int first)
{
    CueRow row;
    row.rowid = query.value(0).toLongLong();
    row.cue.name = query.value(first).toString();
    row.cue.number = query.value(first + 1).toInt();
    row.cue.seconds = query.value(first + 2).toDouble();
    return row;
}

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

// Every row of the table by its stored id, each id's rows in row order.
template <typename Row, typename Read>
RowsById<Row> readAllRows(QSqlDatabase* db, const QString& columns, const QString& table, Read read)
{
    RowsById<Row> rows;
    QSqlQueryDebugOnError query(*db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT id, trackId, %1 FROM %2 ORDER BY id").arg(columns, table)))
        return rows;
    while (query.next())
        rows[query.value(1).toString()].append(read(query, 2));
    return rows;
}

// What the single statement of readRowsOf would give from the bulk rows.
template <typename Row>
QVector<Row> rowsOf(const RowsById<Row>& all, const QString& id)
{
    QVector<Row> rows = all.value(id);
    const QString other = alternateId(id);
    if (other != id) {
        rows += all.value(other);
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.rowid < b.rowid; });
    }
    return rows;
}

const QString kBeatFields = QStringLiteral("beatpos, timesignature, bpmoffset");
const QString kCueFields = QStringLiteral("cuename, cuenumber, cuepos");

void applyBeats(Track& track, const QVector<BeatRow>& rows)
{
    for (const BeatRow& row : rows) {
        const double length = track.column(COLUMN_length).toDouble();
        const float bpm = track.getFloatBpm();
        QVector<double> beats = track.beats();
        if (length > row.position) {
            if (bpm > 0.0f)
                appendBeatGrid(beats, row.position, bpm, length);
            else
                beats.append(row.position);
        }
        track.setBeatGrid(beats, row.timeSignature, row.offset);
    }
}

void applyCues(Track& track, const QVector<CueRow>& rows)
{
    for (const CueRow& row : rows)
        track.setCue(row.cue);
}

// The text of a stored value. A REAL in a number column takes the record's
// own text form: Qt would print the shortest exact text of the double, and a
// tempo saved through a float would read "127.30000305175781".
QString valueText(const QVariant& value)
{
    return value.toString();
}

QString numberText(const QVariant& value)
{
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 6);
    return value.toString();
}

// Row positions of "SELECT * FROM tracks" and the column each goes to.
struct TextColumn {
    int position;
    int column;
    QString (*text)(const QVariant&);
};

const TextColumn kTextColumns[] = {
    {1, COLUMN_album, valueText},        {2, COLUMN_album_artist, valueText}, {3, COLUMN_artist, valueText},
    {4, COLUMN_bitrate, numberText},     {5, COLUMN_comment, valueText},      {6, COLUMN_composer, valueText},
    {8, COLUMN_title, valueText},        {10, COLUMN_bpm, numberText},        {12, COLUMN_tracknumber, valueText},
    {17, COLUMN_file_type, valueText},   {18, COLUMN_key, valueText},         {19, COLUMN_genre, valueText},
    {20, COLUMN_file_size, valueText},   {21, COLUMN_length, numberText},     {22, COLUMN_rating, valueText},
    {23, COLUMN_file_date, valueText},   {24, COLUMN_year, valueText},        {25, COLUMN_play_count, valueText},
    {26, COLUMN_first_played, valueText}, {27, COLUMN_last_played, valueText}, {28, COLUMN_first_seen, valueText},
};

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

LoadedRow trackFromRow(const QSqlQuery& query, const QString& root, const QSet<QString>& samples)
{
    auto text = [&query](int position) { return toUniversalSeparators(query.value(position).toString()); };
    LoadedRow row;
    row.track = TrackPtr::create(true);
    Track& track = *row.track;
    const QString stored = text(kAbsolutePathPosition);
    const bool relative = isRelativeForm(stored);
    QList<std::pair<int, QString>> columns;
    columns.reserve(int(std::size(kTextColumns)) + 5);
    if (relative) {
        track.Set_Path_is_relative(true);
        row.absolute = toUniversalSeparators(root) + stored.mid(1);
        columns.append({COLUMN_drive, toUniversalSeparators(root)});
        columns.append({COLUMN_file_path, fromStoredForm(text(kFilePathPosition), toUniversalSeparators(root))});
        columns.append({COLUMN_coverimage, fromStoredForm(text(kCoverPosition), toUniversalSeparators(root))});
    } else {
        row.absolute = stored;
        columns.append({COLUMN_drive, text(kDrivePosition)});
        columns.append({COLUMN_file_path, text(kFilePathPosition)});
        columns.append({COLUMN_coverimage, text(kCoverPosition)});
    }
    columns.append({COLUMN_file_name, text(kFileNamePosition)});
    columns.append({COLUMN_absolute_path, row.absolute});
    for (const TextColumn& column : kTextColumns)
        columns.append({column.column, column.text(query.value(column.position))});
    track.setColumns(columns);
    track.SetTrackExistsInDatabase(true);
    track.SetIsSample(samples.contains(row.absolute));
    track.setMaxValGain(query.value(kGainPosition).toFloat());
    track.setTagsRead(query.value(kTagsReadPosition).toBool());
    track.SetDates();
    track.setTagsLoaded(true);
    row.id = relative ? stored : row.absolute;
    return row;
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
}

void HPlaylistDatabase::loadVolume(const QString& folder, bool (*progress)(int, void*), void* context)
{
    const QString path = toUniversalSeparators(folder);
    const int kind = GetDriveType(path);
    const QString root = path + QLatin1Char('/');
    qDebug() << "Drive at path: " << root << (kind != 0 ? QStringLiteral(" is Removable") : QStringLiteral(" is NOT Removable"));
    if (kind != 1)
        return;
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
    // Before the rows are read: changing a table while a statement steps
    // through it is undefined in SQLite.
    CheckAndFixTrackIdinDB(db);
    const bool inTransaction = db->transaction();
    {
        const int total = progress ? countTracks(db) : 0;
        const RowsById<BeatRow> beats = readAllRows<BeatRow>(db, kBeatFields, QStringLiteral("trackBeats"), beatRow);
        const RowsById<CueRow> cues = readAllRows<CueRow>(db, kCueFields, QStringLiteral("trackCues"), cueRow);
        QSet<QString> samples;
        {
            const QMutexLocker lock(&m_libraryMutex);
            samples = QSet<QString>(m_samples.cbegin(), m_samples.cend());
        }
        QSqlQueryDebugOnError query(*db);
        query.setForwardOnly(true);
        if (query.exec(QStringLiteral("SELECT * FROM tracks"))) {
            LoadProgress report(progress, context, total);
            for (int i = 0; query.next(); ++i) {
                const LoadedRow row = trackFromRow(query, root, samples);
                m_allTracksInsert(row.absolute, row.track);
                SetGenreColor(row.track->getGenre());
                if (const TrackPtr track = trackOfStoredId(db, row.id)) {
                    applyBeats(*track, rowsOf(beats, row.id));
                    applyCues(*track, rowsOf(cues, row.id));
                }
                row.track->UpdateBeats();
                row.track->CheckIsAnalyzed();
                report.rowDone(i);
            }
        }
        query.finish();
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
