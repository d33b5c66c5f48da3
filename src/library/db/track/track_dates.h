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

// trackDateSortValue() of each distinct text computed once, for the many
// tracks of one load (one thread).
class TrackDateCache {
public:
    qint64 sortValue(const QString& text);

private:
    QHash<QString, qint64> m_values;
};

} // namespace dj::dbase
