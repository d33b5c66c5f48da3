// The read-only queries of the all-tracks table: the search, the date,
// genre, artist and all-songs selections, the distinct genres and artists,
// and the removable-drive test of a path.
#include "library/db/playlist_database.h"
#include "library/db/track/track_dates.h"
#include "library/db/track_search.h"

#include <QtCore/QMutexLocker>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace dj::dbase {

namespace {

// How many tracks ahead of the one being read a walk prefetches.
constexpr int kPrefetchDistance = 8;

// Calls `visit(track)` for each track of a snapshot, in its order, with the
// tracks a few places ahead being fetched into the cache meanwhile.
template <typename F>
void walk(const QHash<QString, TrackPtr>& tracks, F&& visit)
{
    auto ahead = tracks.cbegin();
    for (int i = 0; i < kPrefetchDistance && ahead != tracks.cend(); ++i)
        ++ahead;
    for (const TrackPtr& track : tracks) {
        if (ahead != tracks.cend())
            (*ahead++)->prefetch();
        visit(track);
    }
}

// Seconds since 1970 of a First Seen text as an unsigned 32-bit number; the
// largest value for a text that is not a date.
qint64 firstSeenSeconds(TrackDateCache& dates, const QString& firstSeen)
{
    const qint64 ms = dates.sortValue(firstSeen);
    if (ms == std::numeric_limits<qint64>::min())
        return std::numeric_limits<quint32>::max();
    return qint64(quint32(ms / 1000));
}

// A copy of the track table for a walk without the table's lock, dropped
// under that lock: an insertion that then finds the table unshared changes it
// in place, and only the lock orders that after the walk (the share count is
// read without ordering).
class TableCopy {
public:
    TableCopy(QMutex& mutex, QHash<QString, TrackPtr> tracks) : tracks(std::move(tracks)), m_mutex(mutex) {}
    ~TableCopy()
    {
        const QMutexLocker lock(&m_mutex);
        tracks = QHash<QString, TrackPtr>();
    }
    TableCopy(const TableCopy&) = delete;
    TableCopy& operator=(const TableCopy&) = delete;

    QHash<QString, TrackPtr> tracks;

private:
    QMutex& m_mutex;
};

// Whether `list` holds the tracks of `tracks` in its order.
bool inOrder(const QHash<QString, TrackPtr>& tracks, const TrackList& list)
{
    return tracks.size() == list.size() && std::equal(tracks.cbegin(), tracks.cend(), list.cbegin());
}

}  // namespace

int HPlaylistDatabase::SearchTrack(TrackList& list, QString text, int mask)
{
    const TableCopy copy(m_allTracksMutex, m_allTracksSnapshot());
    const QMutexLocker indexLock(&m_searchIndexMutex);
    if (inOrder(copy.tracks, m_searchIndex.tracks())) {
        m_searchIndex.refresh();
    } else {
        const TrackList tracks(copy.tracks.cbegin(), copy.tracks.cend());
        if (std::optional<TrackSearchIndex> prepared = m_searchPreparer.take(tracks))
            m_searchIndex = std::move(*prepared);
        m_searchIndex.follow(tracks);
    }
    int total = 0;
    std::vector<int> rows;
    if (m_searchIndex.search(text, mask, &rows)) {
        list.reserve(list.size() + qsizetype(rows.size()));
        for (const int row : rows) {
            list.append(m_searchIndex.tracks().at(row));
            total = addTrackSeconds(total, m_searchIndex.lengthSeconds(row));
        }
        return total;
    }
    const TrackSearch search(text, mask);
    walk(copy.tracks, [&](const TrackPtr& track) {
        QString length;
        if (search.matches(*track, &length)) {
            list.append(track);
            total = addTrackLength(total, length);
        }
    });
    return total;
}

void HPlaylistDatabase::prepareSearch()
{
    const TableCopy copy(m_allTracksMutex, m_allTracksSnapshot());
    const QMutexLocker indexLock(&m_searchIndexMutex);
    if (!inOrder(copy.tracks, m_searchIndex.tracks()))
        m_searchPreparer.prepare(TrackList(copy.tracks.cbegin(), copy.tracks.cend()));
}

QHash<QString, TrackPtr> HPlaylistDatabase::m_allTracksSnapshot()
{
    const QMutexLocker lock(&m_allTracksMutex);
    return m_allTracks;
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
    if (type < SEARCH_PLAYED || type > SEARCH_ARTIST)
        return 0;
    const qint64 fromMs = from.toMSecsSinceEpoch();
    const qint64 toMs = to.toMSecsSinceEpoch();
    const qint64 fromSeconds = from.toSecsSinceEpoch();
    const qint64 toSeconds = to.toSecsSinceEpoch();
    const bool rangeValid = from.isValid() && to.isValid();
    TrackDateCache dates;
    std::vector<std::pair<qint64, TrackPtr>> added;  // seconds before `to`, track
    const TableCopy copy(m_allTracksMutex, m_allTracksSnapshot());
    int selected = 0;
    walk(copy.tracks, [&](const TrackPtr& track) {
        // One look at the track: whether it is taken by its texts (the date
        // is copied out to be read after), and its Length.
        QString date;
        QString length;
        const bool candidate = track->readLocked([&](const TrackColumns& columns, bool isSample, bool isRecording) {
            bool take = false;
            switch (type) {
            case SEARCH_PLAYED:
                date = columns[COLUMN_last_played];
                take = true;
                break;
            case SEARCH_ADDED:
                date = columns[COLUMN_first_seen];
                take = true;
                break;
            case SEARCH_ALL: take = !isSample && !isRecording; break;
            case SEARCH_GENRE: take = columns[COLUMN_genre].contains(text, Qt::CaseInsensitive); break;
            case SEARCH_ARTIST: take = columns[COLUMN_artist].compare(text, Qt::CaseInsensitive) == 0; break;
            }
            if (take)
                length = columns[COLUMN_length];
            return take;
        });
        if (!candidate)
            return;
        if (type == SEARCH_PLAYED) {
            const qint64 played = dates.sortValue(date);
            if (!rangeValid || played == std::numeric_limits<qint64>::min() || played < fromMs || played > toMs)
                return;
        } else if (type == SEARCH_ADDED) {
            const qint64 seen = firstSeenSeconds(dates, date);
            if (!rangeValid || seen >= toSeconds || seen <= fromSeconds)
                return;
            added.emplace_back(toSeconds - seen, track);
            total = addTrackLength(total, length);
            ++selected;
            return;
        }
        list.append(track);
        total = addTrackLength(total, length);
        ++selected;
    });
    if (type == SEARCH_ADDED) {
        std::stable_sort(added.begin(), added.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        list.reserve(list.size() + qsizetype(added.size()));
        for (auto& entry : added)
            list.append(std::move(entry.second));
    }
    return selected;
}

void HPlaylistDatabase::m_allTrackGetGenres(QSet<QString>& genres) { insertDistinct(COLUMN_genre, genres); }

QStringList HPlaylistDatabase::GetArtists()
{
    QSet<QString> artists;
    insertDistinct(COLUMN_artist, artists);
    return artists.values();
}

void HPlaylistDatabase::insertDistinct(int column, QSet<QString>& texts)
{
    const TableCopy copy(m_allTracksMutex, m_allTracksSnapshot());
    walk(copy.tracks, [column, &texts](const TrackPtr& track) {
        track->readLocked([column, &texts](const TrackColumns& columns, bool, bool) {
            const QString& text = columns[static_cast<std::size_t>(column)];
            if (!text.isEmpty())
                texts.insert(text);
        });
    });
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
