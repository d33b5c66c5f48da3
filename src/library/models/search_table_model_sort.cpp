// Sorting of the track table by one column. Each track's key is read once,
// in one locked look at the record, so a record that another thread changes
// during the sort cannot make the order inconsistent. Tracks without a key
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

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace dj::dbase {

namespace {

// A key and the record it belongs to; `at` is the track's place in the list
// being sorted.
template <typename Key>
struct Keyed {
    Key key;
    const Track* record;
    qsizetype at;
};

// A text folded the way QString::compare with Qt::CaseInsensitive folds it:
// one value per code unit, the unit's case-folded code point, where a low
// surrogate after a high one stands for its whole pair. Comparing folded
// texts value by value, shorter first on a common start, gives that
// compare's order.
using FoldedText = std::u32string;

FoldedText foldedForCompare(const QString& text)
{
    FoldedText folded(std::size_t(text.size()), U'\0');
    char32_t last = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        char32_t point = unit;
        if (QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(last))
            point = QChar::surrogateToUcs4(char16_t(last), unit);
        last = unit;
        folded[std::size_t(i)] = QChar::toCaseFolded(point);
    }
    return folded;
}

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

// Splits `tracks` into the keyed ones and, in their order, those whose key
// `read` (a track to an optional key) finds empty; sorts the keyed ones and
// returns them followed by the set-aside ones.
template <typename Key, typename Read>
TrackList sortedBy(const TrackList& tracks, Qt::SortOrder order, Read&& read)
{
    std::vector<Keyed<Key>> keyed;
    keyed.reserve(std::size_t(tracks.size()));
    TrackList setAside;
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        const TrackPtr& track = tracks.at(i);
        std::optional<Key> key = track ? read(*track) : std::nullopt;
        if (key)
            keyed.push_back({std::move(*key), track.data(), i});
        else
            setAside.append(track);
    }
    const auto ascending = [](const Keyed<Key>& a, const Keyed<Key>& b) {
        if (a.key != b.key)
            return a.key < b.key;
        return std::less<const Track*>()(a.record, b.record);
    };
    const auto descending = [](const Keyed<Key>& a, const Keyed<Key>& b) {
        if (a.key != b.key)
            return b.key < a.key;
        return std::less<const Track*>()(b.record, a.record);
    };
    if (order == Qt::AscendingOrder)
        std::sort(keyed.begin(), keyed.end(), ascending);
    else
        std::sort(keyed.begin(), keyed.end(), descending);
    TrackList sorted;
    sorted.reserve(tracks.size());
    for (const Keyed<Key>& entry : keyed)
        sorted.append(tracks.at(entry.at));
    sorted.append(setAside);
    return sorted;
}

// The key of one column text of a track, read under the track's lock.
template <typename Key, typename Convert>
std::optional<Key> columnKey(const Track& track, int column, Convert&& convert)
{
    return track.readLocked([&](const auto& columns, bool, bool) { return convert(columns[std::size_t(column)]); });
}

std::optional<FoldedText> textKey(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return foldedForCompare(text);
}

// A text read as QString::toInt (base 10) reads it; `ok` tells whether it
// is a whole number. Texts of one to nine plain digits, the usual counts and
// ratings of a library, are read without the locale machinery.
int wholeNumber(const QString& text, bool* ok)
{
    constexpr qsizetype kPlainDigits = 9;  // no int overflow
    const qsizetype size = text.size();
    if (size == 0 || size > kPlainDigits)
        return text.toInt(ok);
    int value = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return text.toInt(ok);
        value = value * 10 + int(c - u'0');
    }
    *ok = true;
    return value;
}

// Whole numbers; 0 (also for a text that is no number) counts as no key.
std::optional<int> wholeKey(const QString& text)
{
    bool ok = false;
    const int value = wholeNumber(text, &ok);
    return value == 0 ? std::nullopt : std::optional<int>(value);
}

// A key index counts as no key only when the text is no whole number: key 0
// is A major.
std::optional<int> keyIndexKey(const QString& text)
{
    bool ok = false;
    const int value = wholeNumber(text, &ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// File sizes are 64-bit, as their cell reads them.
std::optional<qint64> fileSizeKey(const QString& text)
{
    const qint64 value = text.toLongLong();
    return value == 0 ? std::nullopt : std::optional<qint64>(value);
}

// Decimals as QString::toFloat reads them; 0 and NaN (no order) count as no
// key.
std::optional<float> decimalKey(const QString& text)
{
    const float value = lengthFloat(text);
    return value == 0.0f || std::isnan(value) ? std::nullopt : std::optional<float>(value);
}

TrackList sortedTracks(const TrackList& tracks, int column, Qt::SortOrder order)
{
    switch (familyOf(column)) {
    case KeyFamily::Text:
        return sortedBy<FoldedText>(
            tracks, order, [column](const Track& track) { return columnKey<FoldedText>(track, column, textKey); });
    case KeyFamily::Cover: {
        CoverImageManager* covers = CoverImageManager::getInstance();
        return sortedBy<FoldedText>(tracks, order, [covers](const Track& track) -> std::optional<FoldedText> {
            const auto [cover, path, album] = track.readLocked([](const auto& columns, bool, bool) {
                return std::tuple(columns[COLUMN_coverimage], columns[COLUMN_absolute_path], columns[COLUMN_album]);
            });
            if (!covers->ContainsCover(cover, path))
                return std::nullopt;
            return foldedForCompare(album);
        });
    }
    case KeyFamily::Int:
        return sortedBy<int>(tracks, order,
                             [column](const Track& track) { return columnKey<int>(track, column, wholeKey); });
    case KeyFamily::Key:
        return sortedBy<int>(tracks, order,
                             [column](const Track& track) { return columnKey<int>(track, column, keyIndexKey); });
    case KeyFamily::FileSize:
        return sortedBy<qint64>(tracks, order,
                                [column](const Track& track) { return columnKey<qint64>(track, column, fileSizeKey); });
    case KeyFamily::Decimal:
        return sortedBy<float>(tracks, order,
                               [column](const Track& track) { return columnKey<float>(track, column, decimalKey); });
    case KeyFamily::Date:
        return sortedBy<qint64>(
            tracks, order, [column](const Track& track) { return std::optional<qint64>(track.sortValue(column)); });
    case KeyFamily::None: break;
    }
    return tracks;
}

}  // namespace

void SearchTableModel::SortTable(int column, Qt::SortOrder order)
{
    if (column == COLUMN_id || (column == m_sortColumn && order == m_sortOrder))
        return;
    // The search list has the size it had: it is replaced just ahead of the
    // reset that shows it.
    if (searching())
        m_searchTracks = sortedTracks(m_searchTracks, column, order);
    SortChannelTracks(column, order);
    m_sortColumn = column;
    m_sortOrder = order;
    announceLayout();
}

void SearchTableModel::SortChannelTracks(int column, Qt::SortOrder order)
{
    showList(sortedTracks(HPlaylistDatabase::getInstance()->trackList(0), column, order));
}

}  // namespace dj::dbase
