#include "library/db/track/track_dates.h"

#include <limits>

namespace dj::dbase {

QString trackDateText(const QDateTime& time)
{
    return time.toLocalTime().toString(Qt::TextDate);
}

QDateTime parseTrackDate(const QString& text)
{
    return QDateTime::fromString(text, Qt::TextDate);
}

qint64 trackDateSortValue(const QString& text)
{
    const QDateTime time = parseTrackDate(text);
    return time.isValid() ? time.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

qint64 TrackDateCache::sortValue(const QString& text)
{
    const auto it = m_values.constFind(text);
    if (it != m_values.cend())
        return *it;
    const qint64 value = trackDateSortValue(text);
    m_values.insert(text, value);
    return value;
}

} // namespace dj::dbase
