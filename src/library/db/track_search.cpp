#include "library/db/track_search.h"

#include <QtCore/QStringView>

#include <cmath>
#include <limits>

namespace dj::dbase {

namespace {

// The column each bit of the mask reads, in bit order.
constexpr std::array<int, SearchFieldCount> kFieldColumns{
    COLUMN_title, COLUMN_artist,  COLUMN_absolute_path, COLUMN_album,       COLUMN_genre, COLUMN_year,
    COLUMN_bpm,   COLUMN_comment, COLUMN_album_artist,  COLUMN_tracknumber, COLUMN_key,
};

constexpr int kAllFields = (1 << SearchFieldCount) - 1;

quint32 columnBitsOf(int mask)
{
    quint32 bits = 1u << COLUMN_length;
    for (int i = 0; i < SearchFieldCount; ++i) {
        if (mask & (1 << i))
            bits |= 1u << kFieldColumns[static_cast<std::size_t>(i)];
    }
    return bits;
}

// The last element of a path with "/" separators.
QStringView fileNameOf(const QString& path) { return QStringView(path).mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

}  // namespace

TrackSearch::TrackSearch(const QString& text, int mask)
    : m_text(text), m_mask(mask & kAllFields), m_columnBits(columnBitsOf(m_mask))
{
    bool ok = false;
    const float bpm = text.toFloat(&ok);
    m_hasBpm = ok;
    m_bpm = std::trunc(double(bpm));
    m_number = text.toInt(&m_hasNumber, 10);
    for (int key = 0; key < KeyCount; ++key)
        m_keys[static_cast<std::size_t>(key)] =
            QString::fromLatin1(key_name[static_cast<std::size_t>(key)]).contains(text, Qt::CaseInsensitive);
}

bool TrackSearch::matches(const TrackFields& fields) const
{
    for (int i = 0; i < SearchFieldCount; ++i) {
        if ((m_mask & (1 << i)) && fieldMatches(1 << i, fields))
            return true;
    }
    return false;
}

bool TrackSearch::matches(const Track& track) const
{
    TrackFields fields;
    track.readFields(m_columnBits, fields);
    return matches(fields);
}

bool TrackSearch::fieldMatches(int bit, const TrackFields& fields) const
{
    const auto column = [&fields](int k) -> const QString& { return fields.columns[static_cast<std::size_t>(k)]; };
    switch (bit) {
    case SEARCHBY_title: return column(COLUMN_title).contains(m_text, Qt::CaseInsensitive);
    case SEARCHBY_artist: return column(COLUMN_artist).contains(m_text, Qt::CaseInsensitive);
    case SEARCHBY_file_name: return fileNameOf(column(COLUMN_absolute_path)).contains(m_text, Qt::CaseInsensitive);
    case SEARCHBY_album: return column(COLUMN_album).contains(m_text, Qt::CaseInsensitive);
    case SEARCHBY_genre: return column(COLUMN_genre).contains(m_text, Qt::CaseInsensitive);
    case SEARCHBY_year: return column(COLUMN_year).startsWith(m_text, Qt::CaseInsensitive);
    case SEARCHBY_bpm:
        // Compared as doubles: a text such as "1e30" has no int value.
        return m_hasBpm && std::trunc(double(column(COLUMN_bpm).toFloat())) == m_bpm;
    case SEARCHBY_comment: return column(COLUMN_comment).contains(m_text, Qt::CaseInsensitive);
    case SEARCHBY_album_artist: return column(COLUMN_album_artist).contains(m_text, Qt::CaseInsensitive);
    case SEARCHBY_track_number: return m_hasNumber && column(COLUMN_tracknumber).toInt() == m_number;
    case SEARCHBY_key: {
        bool ok = false;
        const int key = column(COLUMN_key).toInt(&ok);
        return ok && key >= 0 && key < KeyCount && m_keys[static_cast<std::size_t>(key)];
    }
    default: return false;
    }
}

int addTrackLength(int total, const QString& lengthText)
{
    const double length = double(lengthText.toFloat());
    if (!std::isfinite(length))
        return total;
    const double sum = std::trunc(double(total) + length);
    if (sum >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (sum <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(sum);
}

}  // namespace dj::dbase
