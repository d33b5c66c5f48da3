#pragma once
// The one text form of a track's date columns (Qt's text date of the local
// time, as in "Mon Jan 5 14:03:01 2015") and its numeric form for sorting.
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QString>

namespace dj::dbase {

// The local time of `time` in the text date form; empty for an invalid time.
QString trackDateText(const QDateTime& time);
// The text read in the text date form (invalid when it is not a date).
QDateTime parseTrackDate(const QString& text);
// Milliseconds since 1970-01-01 UTC of the text; for a text that is not a
// date the lowest 64-bit value, below every real date.
qint64 trackDateSortValue(const QString& text);

// trackDateSortValue() of many texts (one load, one selection; one thread).
// A text in the exact form trackDateText() writes is read without Qt's date
// parser: its fields are taken by position, and the local time's offset from
// UTC is asked of Qt once per calendar day. A day on which the offset
// changes (a daylight-saving switch), and every other text, go through
// trackDateSortValue(), each distinct text once. The values are those of
// trackDateSortValue() in the time zone of the cache's first look at a day.
class TrackDateCache {
public:
    qint64 sortValue(const QString& text);

private:
    // Seconds east of UTC of the local time all through the day (by Julian
    // day number), or kOffsetChanges.
    int dayOffset(const QDate& day);

    QHash<qint64, int> m_dayOffsets;
    QHash<QString, qint64> m_values;
};

} // namespace dj::dbase
