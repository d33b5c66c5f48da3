// Sorting of the track table by one column. Each track's key is read once,
// so a record that another thread changes during the sort cannot make the
// order inconsistent: a text in one locked look at the record, a number as
// the record keeps it beside its texts (without the lock). Tracks without a key
// are set aside in their order (a stable partition) and put back at the end
// in both directions; the others are sorted by key, equal keys by the
// address of their record (ascending: lower first; descending: higher
// first), which makes every order strict and repeatable.
#include "library/models/search_table_model.h"

#include "library/db/covers/cover_image_manager.h"
#include "library/db/playlist_database.h"
#include "library/db/track_search.h"
#include "library/models/column_sort_groups.h"

#include <QtCore/QChar>
#include <QtCore/QScopedValueRollback>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace dj::dbase {

namespace {

// A key, the track's place in the list being sorted and its record (the
// tie-break); 16 bytes for the 32-bit keys.
template <typename Key>
struct Keyed {
    Key key;
    quint32 at;
    const Track* record;
};

template <typename Key>
int compareNumbers(const Key& a, const Key& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The folded texts of a sort, one after another in one buffer. A text is
// folded the way QString::compare with Qt::CaseInsensitive folds it: one
// value per code unit, the unit's case-folded code point, where a low
// surrogate after a high one stands for its whole pair. Comparing folded
// texts value by value, shorter first on a common start, gives that
// compare's order.
class FoldedTexts {
public:
    // A text's place in the buffer and its first three values packed, each
    // plus one in 21 bits, so that most comparisons end on the packed start.
    struct Key {
        quint64 head;
        quint32 start;
        quint32 size;
    };

    Key add(const QString& text)
    {
        const auto start = quint32(m_values.size());
        char32_t last = 0;
        const QChar* units = text.constData();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t unit = units[i].unicode();
            if (unit < 0x80) {
                m_values.push_back(unit >= u'A' && unit <= u'Z' ? char32_t(unit + (u'a' - u'A')) : char32_t(unit));
            } else {
                char32_t point = unit;
                if (QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(last))
                    point = QChar::surrogateToUcs4(char16_t(last), unit);
                m_values.push_back(QChar::toCaseFolded(point));
            }
            last = unit;
        }
        const auto size = quint32(m_values.size() - start);
        quint64 head = 0;
        for (quint32 i = 0; i < kHeadValues; ++i)
            head = (head << kHeadBits) | (i < size ? quint64(m_values[start + i]) + 1 : 0);
        return {head, start, size};
    }

    int compare(const Key& a, const Key& b) const
    {
        if (a.head != b.head)
            return a.head < b.head ? -1 : 1;
        const std::u32string_view x(m_values.data() + a.start, a.size);
        const std::u32string_view y(m_values.data() + b.start, b.size);
        return x.compare(y);
    }

private:
    static constexpr quint32 kHeadValues = 3;
    static constexpr int kHeadBits = 21;  // code points plus one stay below 2^21
    std::vector<char32_t> m_values;
};

enum class KeyFamily { None, Text, Cover, Int, FileSize, Key, Decimal, Date };

KeyFamily familyOf(int column)
{
    if (isFreeTextColumn(column))
        return KeyFamily::Text;
    if (isDateColumn(column))
        return KeyFamily::Date;
    switch (column) {
    case COLUMN_coverimage: return KeyFamily::Cover;
    case COLUMN_match:
    case COLUMN_bitrate:
    case COLUMN_tracknumber:
    case COLUMN_rating:
    case COLUMN_year:
    case COLUMN_play_count: return KeyFamily::Int;
    case COLUMN_key: return KeyFamily::Key;
    case COLUMN_file_size: return KeyFamily::FileSize;
    case COLUMN_bpm:
    case COLUMN_length: return KeyFamily::Decimal;
    default: return KeyFamily::None;
    }
}

// How many tracks ahead a walk over the list asks for the records.
constexpr qsizetype kPrefetchAhead = 8;

// The places in `tracks` in sorted order: the keyed ones sorted by
// `compare` (a three-way comparison of two keys), then, in their order,
// those whose key `read` (a track to an optional key) finds empty.
template <typename Key, typename Read, typename Compare>
std::vector<quint32> sortedBy(const TrackList& tracks, Qt::SortOrder order, Read&& read, Compare&& compare)
{
    std::vector<Keyed<Key>> keyed;
    keyed.reserve(std::size_t(tracks.size()));
    std::vector<quint32> setAside;
    const TrackPtr* list = tracks.constData();
    const auto count = quint32(tracks.size());
    for (quint32 i = 0; i < count; ++i) {
        if (i + kPrefetchAhead < count && list[i + kPrefetchAhead])
            list[i + kPrefetchAhead]->prefetch();
        const Track* track = list[i].data();
        std::optional<Key> key = track ? read(*track) : std::nullopt;
        if (key)
            keyed.push_back({std::move(*key), i, track});
        else
            setAside.push_back(i);
    }
    const auto ascending = [&compare](const Keyed<Key>& a, const Keyed<Key>& b) {
        const int c = compare(a.key, b.key);
        return c != 0 ? c < 0 : std::less<const Track*>()(a.record, b.record);
    };
    const auto descending = [&compare](const Keyed<Key>& a, const Keyed<Key>& b) {
        const int c = compare(a.key, b.key);
        return c != 0 ? c > 0 : std::less<const Track*>()(b.record, a.record);
    };
    if (order == Qt::AscendingOrder)
        std::sort(keyed.begin(), keyed.end(), ascending);
    else
        std::sort(keyed.begin(), keyed.end(), descending);
    std::vector<quint32> places;
    places.reserve(count);
    for (const Keyed<Key>& entry : keyed)
        places.push_back(entry.at);
    places.insert(places.end(), setAside.cbegin(), setAside.cend());
    return places;
}

template <typename Key, typename Read>
std::vector<quint32> sortedByNumber(const TrackList& tracks, Qt::SortOrder order, Read&& read)
{
    return sortedBy<Key>(tracks, order, std::forward<Read>(read), compareNumbers<Key>);
}

// Free texts: each read under its track's lock and folded; the empty text
// is no key.
std::vector<quint32> sortedByText(const TrackList& tracks, int column, Qt::SortOrder order)
{
    FoldedTexts texts;
    return sortedBy<FoldedTexts::Key>(
        tracks, order,
        [&texts, column](const Track& track) {
            return track.readLocked([&](const TrackColumns& columns, bool, bool) -> std::optional<FoldedTexts::Key> {
                const QString& text = columns[std::size_t(column)];
                if (text.isEmpty())
                    return std::nullopt;
                return texts.add(text);
            });
        },
        [&texts](const FoldedTexts::Key& a, const FoldedTexts::Key& b) { return texts.compare(a, b); });
}

// Tracks with a cached cover by their folded Album; the others have no key.
std::vector<quint32> sortedByCover(const TrackList& tracks, Qt::SortOrder order)
{
    CoverImageManager* covers = CoverImageManager::getInstance();
    FoldedTexts texts;
    return sortedBy<FoldedTexts::Key>(
        tracks, order,
        [&texts, covers](const Track& track) -> std::optional<FoldedTexts::Key> {
            const auto [cover, path, album] = track.readLocked([](const TrackColumns& columns, bool, bool) {
                return std::tuple(columns[COLUMN_coverimage], columns[COLUMN_absolute_path], columns[COLUMN_album]);
            });
            if (!covers->ContainsCover(cover, path))
                return std::nullopt;
            return texts.add(album);
        },
        [&texts](const FoldedTexts::Key& a, const FoldedTexts::Key& b) { return texts.compare(a, b); });
}

// Whole numbers; 0 (also for a text that is no number) counts as no key.
std::optional<int> wholeKey(const Track& track, int column)
{
    const std::optional<qint64> value = track.keptWholeNumber(column);
    return value && *value != 0 ? std::optional<int>(int(*value)) : std::nullopt;
}

// A key index counts as no key only when the text is no whole number: key 0
// is A major.
std::optional<int> keyIndexKey(const Track& track, int column)
{
    const std::optional<qint64> value = track.keptWholeNumber(column);
    return value ? std::optional<int>(int(*value)) : std::nullopt;
}

// File sizes are 64-bit, as their cell reads them; 0 is no key.
std::optional<qint64> fileSizeKey(const Track& track, int column)
{
    const std::optional<qint64> value = track.keptWholeNumber(column);
    return value && *value != 0 ? value : std::nullopt;
}

// Decimals as QString::toFloat reads them; 0 and NaN (no order) count as no
// key.
std::optional<float> decimalKey(const Track& track, int column)
{
    const float value = track.keptDecimal(column);
    return value == 0.0f || std::isnan(value) ? std::nullopt : std::optional<float>(value);
}

// The places of `tracks` in their order by `column`; the order they have
// for a column that has no order.
std::vector<quint32> sortedPlaces(const TrackList& tracks, int column, Qt::SortOrder order)
{
    const auto by = [column](auto key) { return [column, key](const Track& track) { return key(track, column); }; };
    switch (familyOf(column)) {
    case KeyFamily::Text: return sortedByText(tracks, column, order);
    case KeyFamily::Cover: return sortedByCover(tracks, order);
    case KeyFamily::Int: return sortedByNumber<int>(tracks, order, by(wholeKey));
    case KeyFamily::Key: return sortedByNumber<int>(tracks, order, by(keyIndexKey));
    case KeyFamily::FileSize: return sortedByNumber<qint64>(tracks, order, by(fileSizeKey));
    case KeyFamily::Decimal: return sortedByNumber<float>(tracks, order, by(decimalKey));
    case KeyFamily::Date:
        return sortedByNumber<qint64>(tracks, order, [column](const Track& track) {
            return std::optional<qint64>(track.sortValue(column));
        });
    case KeyFamily::None: break;
    }
    std::vector<quint32> places(std::size_t(tracks.size()));
    std::iota(places.begin(), places.end(), quint32(0));
    return places;
}

// `tracks` in the order of `places`. A list no one else holds gives its
// records up by moving, without touching their reference counts.
TrackList permuted(TrackList tracks, const std::vector<quint32>& places)
{
    TrackList sorted;
    sorted.reserve(qsizetype(places.size()));
    if (tracks.isDetached()) {
        TrackPtr* list = tracks.data();
        for (const quint32 at : places)
            sorted.append(std::move(list[at]));
    } else {
        for (const quint32 at : places)
            sorted.append(tracks.at(at));
    }
    return sorted;
}

}  // namespace

void SearchTableModel::SortTable(int column, Qt::SortOrder order)
{
    if (column == COLUMN_id || (column == m_sortColumn && order == m_sortOrder))
        return;
    // The search list has the size it had: it is replaced just ahead of the
    // reset that shows it.
    if (searching()) {
        const std::vector<quint32> places = sortedPlaces(m_searchTracks, column, order);
        m_searchTracks = permuted(std::exchange(m_searchTracks, TrackList()), places);
    }
    SortChannelTracks(column, order);
    m_sortColumn = column;
    m_sortOrder = order;
    announceLayout();
}

// The main list is reordered where the library keeps it: with the model's
// and this sort's hold on it let go, the records move to their places
// without a reference count changing. When another thread replaced the list
// meanwhile, the new one is sorted and shown.
void SearchTableModel::SortChannelTracks(int column, Qt::SortOrder order)
{
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    TrackList tracks = library->trackList(0);
    const std::vector<quint32> places = sortedPlaces(tracks, column, order);
    beginResetModel();
    m_list = TrackList();
    bool reordered = false;
    {
        const QScopedValueRollback writing(m_writing, true);
        reordered = library->replaceTrackList(0, std::move(tracks), [&places](TrackList list) {
            return permuted(std::move(list), places);
        });
    }
    m_list = library->trackList(0);
    m_totalStale = true;
    endResetModel();
    if (!reordered)
        showList(permuted(m_list, sortedPlaces(m_list, column, order)));
}

}  // namespace dj::dbase
