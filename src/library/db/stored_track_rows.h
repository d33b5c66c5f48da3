#pragma once
// The reading of stored track rows that the load of the library's own
// databases and the merge of another library file share: the beat and cue
// rows of a whole table read once and grouped by their stored track id, given
// to a track as the single-track reads (ReadBeatsTable, ReadCuesTable) give
// them, and the text of each stored column of the tracks table.
#include "library/db/rows_by_text.h"
#include "library/db/sqlite_rows.h"
#include "library/db/track/beat_grid.h"
#include "library/db/track/track.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVarLengthArray>

#include <algorithm>
#include <string>

class QSqlDatabase;
class QSqlQuery;

namespace dj::dbase {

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

// Every row of a beat or cue table by its stored id (most ids have one).
template <typename Row>
struct BulkRows {
    RowsByText<Row> byId;
    bool anyBackslash = false;  // whether some id holds a backslash
    bool failed = false;        // the statement could not run or stopped on an error
};

// The other spelling of a stored id: slashes for one with backslashes,
// otherwise backslashes.
QString alternateId(QString id);

// One row of the single-track statements ("SELECT id, <fields> ...") and of
// the bulk statements ("SELECT id, trackId, <fields> ..."): the fields start
// at `first`.
BeatRow beatRow(const QSqlQuery& query, int first);
CueRow cueRow(const QSqlQuery& query, int first);
BeatRow bulkBeatRow(const SqliteRows& rows, int first, TextPool& pool);
CueRow bulkCueRow(const SqliteRows& rows, int first, TextPool& pool);

// The bulk statements: id, trackId and the fields, in row order.
inline const char* const kAllBeats = "SELECT id, trackId, beatpos, timesignature, bpmoffset FROM trackBeats ORDER BY id";
inline const char* const kAllCues = "SELECT id, trackId, cuename, cuenumber, cuepos FROM trackCues ORDER BY id";

// The highest row id of `table` (an INTEGER PRIMARY KEY), bounded, as the
// expected number of its rows; 0 when unknown.
std::size_t expectedRows(QSqlDatabase* db, const char* table);

// Every row of the table by its stored id, each id's rows in row order.
template <typename Row, typename Read>
BulkRows<Row> readAllRows(QSqlDatabase* db, const char* table, const char* statement, Read read)
{
    BulkRows<Row> all;
    const std::size_t expected = expectedRows(db, table);
    all.byId.reserve(expected, expected * 80);
    TextPool pool;
    std::u16string buffer;
    SqliteRows rows(*db, statement);
    while (rows.next()) {
        const QStringView id = rows.textView(1, buffer);
        all.anyBackslash = all.anyBackslash || id.contains(QLatin1Char('\\'));
        all.byId.append(id, read(rows, 2, pool));
    }
    all.failed = rows.failed() || rows.stepFailed();
    return all;
}

// What the single statement of one id and its other spelling would give from
// the bulk rows.
template <typename Row>
QVarLengthArray<Row, 4> rowsOf(const BulkRows<Row>& all, const QString& id)
{
    QVarLengthArray<Row, 4> rows;
    auto add = [&rows](const Row& row) { rows.append(row); };
    all.byId.forEachOf(id, add);
    // The other spelling can only be stored when some id holds a backslash
    // or this one does.
    if (!all.anyBackslash && !id.contains(QLatin1Char('\\')))
        return rows;
    const QString other = alternateId(id);
    if (other != id && all.byId.contains(other)) {
        all.byId.forEachOf(other, add);
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.rowid < b.rowid; });
    }
    return rows;
}

// The most beats one grid can have (the fastest tempo over the longest
// track); the rows of one track add none beyond it.
inline constexpr qsizetype kMaxStoredBeats = qsizetype(kMaxBeatGridBpm / 60.0 * kMaxBeatGridLengthSeconds);

// Each row's grid runs from its position on at the track's tempo; without a
// tempo the row is one beat; the last row gives the time signature and the
// offset. One row (the usual case) keeps the regular grid unexpanded until
// read. Several rows are gathered in one pass and stop adding at
// kMaxStoredBeats, so a damaged or made-up file with many rows for one track
// costs neither quadratic time nor unbounded memory.
template <typename Rows>
void applyBeats(Track& track, const Rows& rows)
{
    if (rows.isEmpty())
        return;
    const double length = track.column(COLUMN_length).toDouble();
    const float bpm = track.getFloatBpm();
    if (rows.size() == 1) {
        const BeatRow& row = rows.front();
        if (length > row.position && bpm > 0.0f) {
            track.appendRegularBeats(row.position, bpm, length, row.timeSignature, row.offset);
            return;
        }
        QVector<double> beats = track.beats();
        if (length > row.position)
            beats.append(row.position);
        track.setBeatGrid(beats, row.timeSignature, row.offset);
        return;
    }
    QVector<double> beats = track.beats();
    int timeSignature = track.timeSignature();
    double offset = track.bpmOffset();
    for (const BeatRow& row : rows) {
        if (beats.size() >= kMaxStoredBeats)
            break;
        if (length > row.position && bpm > 0.0f)
            appendBeatGrid(beats, row.position, bpm, length);
        else if (length > row.position)
            beats.append(row.position);
        timeSignature = row.timeSignature;
        offset = row.offset;
    }
    track.setBeatGrid(beats, timeSignature, offset);
}

// In row order: a later row of one cue number wins.
template <typename Rows>
void applyCues(Track& track, const Rows& rows)
{
    if (rows.isEmpty())
        return;
    QList<AudioCue> cues;
    cues.reserve(rows.size());
    for (const CueRow& row : rows)
        cues.append(row.cue);
    track.setCues(cues);
}

// The text of a stored value of the tracks table, as a record holds it.
using StoredText = QString (*)(const SqliteRows& rows, int position, TextPool& pool);
// value(position).toString(), repeated texts shared.
QString valueText(const SqliteRows& rows, int position, TextPool& pool);
// A REAL in a number column takes the record's own text form: Qt would print
// the shortest exact text of the double, and a tempo saved through a float
// would read "127.30000305175781".
QString numberText(const SqliteRows& rows, int position, TextPool& pool);
// numberText(), repeated values sharing one text (a tempo).
QString sharedNumberText(const SqliteRows& rows, int position, TextPool& pool);
// A text that is nearly always the row's own: not worth a pool entry.
QString ownText(const SqliteRows& rows, int position, TextPool& pool);

// A plain text column of the tracks table: its name, its position in the
// current 30-column layout, the record's column it fills and how.
struct StoredTextColumn {
    const char* name;
    int position;
    int column;
    StoredText text;
};

inline const StoredTextColumn kStoredTextColumns[] = {
    {"album", 1, COLUMN_album, valueText},
    {"albumartist", 2, COLUMN_album_artist, valueText},
    {"artist", 3, COLUMN_artist, valueText},
    {"bitrate", 4, COLUMN_bitrate, numberText},
    {"comment", 5, COLUMN_comment, valueText},
    {"composer", 6, COLUMN_composer, valueText},
    {"title", 8, COLUMN_title, ownText},
    {"bpm", 10, COLUMN_bpm, sharedNumberText},
    {"tracknumber", 12, COLUMN_tracknumber, valueText},
    {"filetype", 17, COLUMN_file_type, valueText},
    {"key", 18, COLUMN_key, valueText},
    {"genre", 19, COLUMN_genre, valueText},
    {"filesize", 20, COLUMN_file_size, ownText},
    {"length", 21, COLUMN_length, numberText},
    {"rating", 22, COLUMN_rating, valueText},
    {"filedate", 23, COLUMN_file_date, valueText},
    {"year", 24, COLUMN_year, valueText},
    {"playcount", 25, COLUMN_play_count, valueText},
    {"first_played", 26, COLUMN_first_played, valueText},
    {"last_played", 27, COLUMN_last_played, valueText},
    {"first_seen", 28, COLUMN_first_seen, valueText},
};

} // namespace dj::dbase
