// Sorting of the temporary playlist panel by one column. Each track's value
// is read once; a stable sort keeps tracks with equal values in their
// previous order. Values that order with nothing (a Bpm or Length that is
// not a number, a null entry) are set aside in their order and follow the
// sorted ones in both directions.
#include "library/models/playlist_table_model.h"

#include "library/db/track/track_dates.h"
#include "library/models/column_sort_groups.h"

#include <QtCore/QStringView>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace dj::dbase {

namespace {

enum class SortFamily { None, Text, Int, Bpm, Length, Date };

SortFamily sortFamilyOf(int column)
{
    if (isFreeTextColumn(column))
        return SortFamily::Text;
    if (isDateColumn(column))
        return SortFamily::Date;
    switch (column) {
    case COLUMN_bitrate:
    case COLUMN_tracknumber:
    case COLUMN_file_size:
    case COLUMN_rating:
    case COLUMN_year:
    case COLUMN_play_count: return SortFamily::Int;
    case COLUMN_bpm: return SortFamily::Bpm;
    case COLUMN_length: return SortFamily::Length;
    default: return SortFamily::None;  // Id, Match, Key, Coverimage, others
    }
}

// Texts by UTF-16 code units: case-sensitive, not locale-aware.
struct CodeUnitLess {
    bool operator()(const QString& a, const QString& b) const
    {
        const QStringView left(a);
        const QStringView right(b);
        return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
                                            [](QChar x, QChar y) { return x.unicode() < y.unicode(); });
    }
};

template <typename Key>
struct KeyedTrack {
    Key key;
    TrackPtr track;
};

// The list sorted by the keys `keyOf` gives (std::nullopt: no key); equal
// keys keep their order, tracks without a key follow in theirs.
template <typename Key, typename KeyOf, typename Less = std::less<Key>>
TrackList stableSorted(const TrackList& list, Qt::SortOrder order, KeyOf keyOf, Less less = Less())
{
    std::vector<KeyedTrack<Key>> keyed;
    keyed.reserve(std::size_t(list.size()));
    TrackList unkeyed;
    for (const TrackPtr& track : list) {
        std::optional<Key> key = track ? keyOf(*track) : std::nullopt;
        if (key)
            keyed.push_back({std::move(*key), track});
        else
            unkeyed.append(track);
    }
    if (order == Qt::DescendingOrder)
        std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) { return less(b.key, a.key); });
    else
        std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) { return less(a.key, b.key); });
    TrackList sorted;
    sorted.reserve(list.size());
    for (KeyedTrack<Key>& entry : keyed)
        sorted.append(std::move(entry.track));
    sorted.append(unkeyed);
    return sorted;
}

// A number that is not one (NaN) has no key.
template <typename Number>
std::optional<Number> numberKey(Number value)
{
    if (std::isnan(value))
        return std::nullopt;
    return value;
}

TrackList sortedBy(const TrackList& list, int column, Qt::SortOrder order)
{
    switch (sortFamilyOf(column)) {
    case SortFamily::Text:
        return stableSorted<QString>(
            list, order, [column](const Track& t) { return std::optional(t.column(column)); }, CodeUnitLess());
    case SortFamily::Int:
        // Qt's reading gives 0 for a text that is not a base-10 int.
        return stableSorted<int>(list, order, [column](const Track& t) { return std::optional(t.column(column).toInt()); });
    case SortFamily::Bpm:
        return stableSorted<float>(list, order, [](const Track& t) { return numberKey(t.getFloatBpm()); });
    case SortFamily::Length:
        return stableSorted<double>(list, order,
                                    [](const Track& t) { return numberKey(t.column(COLUMN_length).toDouble()); });
    case SortFamily::Date:
        // A text that is not a date sorts before every date.
        return stableSorted<qint64>(
            list, order, [column](const Track& t) { return std::optional(trackDateSortValue(t.column(column))); });
    case SortFamily::None: break;
    }
    return list;
}

}  // namespace

void PlaylistTableModel::SortTable(int column, Qt::SortOrder order)
{
    if (sortFamilyOf(column) == SortFamily::None)
        return;
    replaceTracks(sortedBy(m_tracks, column, order), true);
}

}  // namespace dj::dbase
