/*
 * Holds one search's readings of the text, made once at construction: the text, the mask cut to
 * the eleven field bits, the text as a BPM and as a track number, and which keys' names contain
 * it. matches() tries the mask's bits in turn through fieldMatches(), either on column texts or
 * under the track's own lock. The length helpers add a track's Length to a running int total
 * without leaving int's range.
 */
#include "library/db/track_search.h"

#include <QtCore/QStringView>

#include <cmath>
#include <limits>

namespace dj::dbase {

namespace {

// All eleven bits, 0x7FF; any other bits of a given mask are dropped.
constexpr int kAllFields = (1 << SearchFieldCount) - 1;

}  // namespace

// With no "/" lastIndexOf gives -1 and mid(0) is the whole path; "music/a.mp3" gives "a.mp3".
QStringView fileNameOf(const QString& path) { return QStringView(path).mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

TrackSearch::TrackSearch(const QString& text, int mask) : m_text(text), m_mask(mask & kAllFields)
{
    bool ok = false;
    const float bpm = text.toFloat(&ok);
    m_hasBpm = ok;
    // Truncated toward zero: "128.9" gives 128.0 and "-3.7" gives -3.0.
    m_bpm = std::trunc(double(bpm));
    m_number = text.toInt(&m_hasNumber, 10);
    // An empty text is contained in every name, so then every key is marked.
    for (int key = 0; key < KeyCount; ++key)
        m_keys[static_cast<std::size_t>(key)] =
            QString::fromLatin1(key_name[static_cast<std::size_t>(key)]).contains(text, Qt::CaseInsensitive);
}

bool TrackSearch::matches(const TrackColumns& columns) const
{
    for (int i = 0; i < SearchFieldCount; ++i) {
        // Stops at the first masked field that matches; a mask of 0 never matches.
        if ((m_mask & (1 << i)) && fieldMatches(1 << i, columns))
            return true;
    }
    return false;
}

bool TrackSearch::matches(const Track& track) const
{
    // The two flags readLocked passes are unused; only the columns decide.
    return track.readLocked([this](const TrackColumns& columns, bool, bool) { return matches(columns); });
}

bool TrackSearch::matches(const Track& track, QString* length) const
{
    return track.readLocked([this, length](const TrackColumns& columns, bool, bool) {
        if (!matches(columns))
            return false;
        *length = columns[COLUMN_length];
        return true;
    });
}

bool TrackSearch::fieldMatches(int bit, const TrackColumns& columns) const
{
    const auto column = [&columns](int k) -> const QString& { return columns[static_cast<std::size_t>(k)]; };
    switch (bit) {
    case SEARCHBY_title: return column(COLUMN_title).contains(m_text, Qt::CaseInsensitive);
    case SEARCHBY_artist: return column(COLUMN_artist).contains(m_text, Qt::CaseInsensitive);
    case SEARCHBY_file_name: return fileNameOf(column(COLUMN_absolute_path)).contains(m_text, Qt::CaseInsensitive);
    case SEARCHBY_album: return column(COLUMN_album).contains(m_text, Qt::CaseInsensitive);
    case SEARCHBY_genre: return column(COLUMN_genre).contains(m_text, Qt::CaseInsensitive);
    case SEARCHBY_year: return column(COLUMN_year).startsWith(m_text, Qt::CaseInsensitive);
    case SEARCHBY_bpm:
        // Compared as doubles: a text such as "1e30" has no int value.
        return bpmMatches(column(COLUMN_bpm).toFloat());
    case SEARCHBY_comment: return column(COLUMN_comment).contains(m_text, Qt::CaseInsensitive);
    case SEARCHBY_album_artist: return column(COLUMN_album_artist).contains(m_text, Qt::CaseInsensitive);
    case SEARCHBY_track_number: return numberMatches(column(COLUMN_tracknumber).toInt());
    case SEARCHBY_key: return keyMatches(keyOfText(column(COLUMN_key)));
    default: return false;
    }
}

int keyOfText(const QString& text)
{
    bool ok = false;
    const int key = text.toInt(&ok);
    // -1 lies outside 0..KeyCount-1, so keyMatches rejects it.
    return ok ? key : -1;
}

int addTrackLength(int total, const QString& lengthText) { return addTrackSeconds(total, lengthFloat(lengthText)); }

int addTrackSeconds(int total, float seconds)
{
    const double length = double(seconds);
    if (!std::isfinite(length))
        return total;
    // Total 100 plus Length 3.9 gives 103.9, truncated to 103.
    const double sum = std::trunc(double(total) + length);
    // A sum beyond int's range stays at its nearest end instead of overflowing.
    if (sum >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (sum <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(sum);
}

}  // namespace dj::dbase
