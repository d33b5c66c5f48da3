// The read-only queries of the all-tracks table: the search, the date,
// genre, artist and all-songs selections, the distinct genres and artists,
// and the removable-drive test of a path.
#include "library/db/playlist_database.h"
#include "library/db/track/track_dates.h"
#include "library/db/track_search.h"

#include <QtCore/QMutexLocker>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace dj::dbase {

namespace {

constexpr quint32 bit(int column) { return 1u << column; }

const QString& text(const TrackFields& fields, int column) { return fields.columns[static_cast<std::size_t>(column)]; }

// Seconds since 1970 of a First Seen text as an unsigned 32-bit number; the
// largest value for a text that is not a date.
qint64 firstSeenSeconds(TrackDateCache& dates, const QString& firstSeen)
{
    const qint64 ms = dates.sortValue(firstSeen);
    if (ms == std::numeric_limits<qint64>::min())
        return std::numeric_limits<quint32>::max();
    return qint64(quint32(ms / 1000));
}

}  // namespace

int HPlaylistDatabase::SearchTrack(TrackList& list, QString text, int mask)
{
    const TrackSearch search(text, mask);
    const TrackList tracks = m_allTracksValues();
    TrackFields fields;
    int total = 0;
    for (const TrackPtr& track : tracks) {
        track->readFields(search.columnBits(), fields);
        if (search.matches(fields)) {
            list.append(track);
            total = addTrackLength(total, dj::dbase::text(fields, COLUMN_length));
        }
    }
    return total;
}

bool HPlaylistDatabase::m_allTracksContainsKey(QString path) { return m_allTracksContains(path); }

int HPlaylistDatabase::m_allTracksSize()
{
    const QMutexLocker lock(&m_allTracksMutex);
    return int(m_allTracks.size());
}

int HPlaylistDatabase::m_allTracksSelectAccordingToDate(TrackList& list, int& total, QDateTime from, QDateTime to,
                                                        searchType type, QString text)
{
    total = 0;
    quint32 columns = bit(COLUMN_length);
    switch (type) {
    case SEARCH_PLAYED: columns |= bit(COLUMN_last_played); break;
    case SEARCH_ADDED: columns |= bit(COLUMN_first_seen); break;
    case SEARCH_ALL: break;
    case SEARCH_GENRE: columns |= bit(COLUMN_genre); break;
    case SEARCH_ARTIST: columns |= bit(COLUMN_artist); break;
    default: return 0;
    }
    const qint64 fromMs = from.toMSecsSinceEpoch();
    const qint64 toMs = to.toMSecsSinceEpoch();
    const qint64 fromSeconds = from.toSecsSinceEpoch();
    const qint64 toSeconds = to.toSecsSinceEpoch();
    const bool rangeValid = from.isValid() && to.isValid();
    TrackDateCache dates;
    std::vector<std::pair<qint64, TrackPtr>> added;  // seconds before `to`, track
    const TrackList tracks = m_allTracksValues();
    TrackFields fields;
    int selected = 0;
    for (const TrackPtr& track : tracks) {
        track->readFields(columns, fields);
        bool take = false;
        switch (type) {
        case SEARCH_PLAYED: {
            const qint64 played = dates.sortValue(dj::dbase::text(fields, COLUMN_last_played));
            take = rangeValid && played != std::numeric_limits<qint64>::min() && played >= fromMs && played <= toMs;
            break;
        }
        case SEARCH_ADDED: {
            const qint64 seen = firstSeenSeconds(dates, dj::dbase::text(fields, COLUMN_first_seen));
            if (rangeValid && seen < toSeconds && seen > fromSeconds) {
                added.emplace_back(toSeconds - seen, track);
                total = addTrackLength(total, dj::dbase::text(fields, COLUMN_length));
                ++selected;
            }
            continue;
        }
        case SEARCH_ALL: take = !fields.isSample && !fields.isRecording; break;
        case SEARCH_GENRE: take = dj::dbase::text(fields, COLUMN_genre).contains(text, Qt::CaseInsensitive); break;
        case SEARCH_ARTIST:
            take = dj::dbase::text(fields, COLUMN_artist).compare(text, Qt::CaseInsensitive) == 0;
            break;
        }
        if (take) {
            list.append(track);
            total = addTrackLength(total, dj::dbase::text(fields, COLUMN_length));
            ++selected;
        }
    }
    if (type == SEARCH_ADDED) {
        std::stable_sort(added.begin(), added.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        list.reserve(list.size() + qsizetype(added.size()));
        for (auto& entry : added)
            list.append(std::move(entry.second));
    }
    return selected;
}

void HPlaylistDatabase::m_allTrackGetGenres(QSet<QString>& genres)
{
    const TrackList tracks = m_allTracksValues();
    for (const TrackPtr& track : tracks) {
        const QString genre = track->getGenre();
        if (!genre.isEmpty())
            genres.insert(genre);
    }
}

QStringList HPlaylistDatabase::GetArtists()
{
    QSet<QString> artists;
    const TrackList tracks = m_allTracksValues();
    for (const TrackPtr& track : tracks) {
        const QString artist = track->getArtist();
        if (!artist.isEmpty())
            artists.insert(artist);
    }
    return artists.values();
}

bool HPlaylistDatabase::IsPathOnRemovableDrive(const QString& path)
{
    const QMutexLocker lock(&m_connectionsMutex);
    for (auto it = m_databases.cbegin(); it != m_databases.cend(); ++it) {
        if (!it.key().isEmpty() && path.contains(it.key()) && m_databaseDriveTypes.value(it.value()) == 1)
            return true;
    }
    return false;
}

}  // namespace dj::dbase
