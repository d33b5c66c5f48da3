/*
 * Shared helpers of the bulk track load. expectedRows() sizes the maps that readAllRows() fills,
 * and alternateId() gives the other separator spelling of an id for rowsOf(). The row readers and
 * StoredText functions turn one result row into beat, cue or column values; the bulk variants read
 * through SqliteRows and share texts from a TextPool.
 */
#include "library/db/stored_track_rows.h"

#include <QtSql/QSqlQuery>

#include <string>

namespace dj::dbase {

std::size_t expectedRows(QSqlDatabase* db, const char* table)
{
    // Beyond it a table grows as it is read.
    constexpr qint64 kMostExpected = 4'000'000;
    // The max id is only an estimate, since gaps make it larger than the row count; an empty table
    // gives NULL, which reads as 0, and a max id of 9000000 is cut to 4000000.
    SqliteRows rows(*db, (std::string("SELECT max(id) FROM ") + table).c_str());
    if (!rows.next())
        return 0;
    return std::size_t(std::clamp<qint64>(rows.value(0).toLongLong(), 0, kMostExpected));
}

QString alternateId(QString id)
{
    // A backslash anywhere turns every backslash into a slash; otherwise every slash becomes a
    // backslash, so a\b becomes a/b and a/b becomes a\b.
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

// Beat fields are numbers, so the pool parameter only matches the reader signature that
// readAllRows() calls.
BeatRow bulkBeatRow(const SqliteRows& rows, int first, TextPool&)
{
    return {rows.value(0).toLongLong(), rows.value(first).toDouble(), rows.value(first + 1).toInt(),
            rows.value(first + 2).toDouble()};
}

CueRow bulkCueRow(const SqliteRows& rows, int first, TextPool& pool)
{
    CueRow row;
    row.rowid = rows.value(0).toLongLong();
    row.cue.name = rows.text(first, &pool);
    row.cue.number = rows.value(first + 1).toInt();
    row.cue.seconds = rows.value(first + 2).toDouble();
    return row;
}

QString valueText(const SqliteRows& rows, int position, TextPool& pool)
{
    return rows.text(position, &pool);
}

QString numberText(const SqliteRows& rows, int position, TextPool& pool)
{
    // A REAL is printed with 6 significant digits, so 127.30000305175781 becomes "127.3"; other
    // types take the pooled text.
    if (rows.isReal(position))
        return QString::number(rows.real(position), 'g', 6);
    return rows.text(position, &pool);
}

QString sharedNumberText(const SqliteRows& rows, int position, TextPool& pool)
{
    if (rows.isReal(position))
        return pool.real(rows.real(position));
    return rows.text(position, &pool);
}

QString ownText(const SqliteRows& rows, int position, TextPool&)
{
    return rows.text(position);
}

} // namespace dj::dbase
