// Editing the track table's rows from its menus: removing rows, dropping
// repeated tracks and shuffling. Each edit replaces the lists as a whole
// within one reset and then lets the automix walk follow the new main list.
#include "library/models/search_table_model.h"

#include "library/db/playlist_database.h"
#include "library/db/track_search.h"
#include "library/models/track_list_rows.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QScopedValueRollback>
#include <QtCore/QSet>
#include <QtCore/QTime>

#include <algorithm>
#include <utility>
#include <vector>

namespace dj::dbase {

namespace {

std::optional<quint32> s_shuffleSeed;

// The milliseconds of the clock (0 to 999), or the seed set by a test.
quint32 shuffleSeed()
{
    return s_shuffleSeed ? *s_shuffleSeed : quint32(QTime::currentTime().msec());
}

// The generator of shuffle (seeded again by each shuffle) and randomize.
QRandomGenerator& shuffleGenerator()
{
    static QRandomGenerator random(shuffleSeed());
    return random;
}

// A draw from 0 to `count` - 1: modulo `count` + 1, drawing again on `count`.
quint32 drawBelow(QRandomGenerator& random, quint32 count)
{
    for (;;) {
        const quint32 drawn = random.generate() % (count + 1);
        if (drawn != count)
            return drawn;
    }
}

// The positions still to be taken, in order, with the i-th of them found in
// logarithmic time (a binary indexed tree of ones).
class RemainingPositions {
public:
    explicit RemainingPositions(int count) : m_tree(std::size_t(count) + 1, 0)
    {
        for (int i = 1; i <= count; ++i) {
            m_tree[std::size_t(i)] += 1;
            const int parent = i + (i & -i);
            if (parent <= count)
                m_tree[std::size_t(parent)] += m_tree[std::size_t(i)];
        }
        m_top = 1;
        while (m_top * 2 <= count)
            m_top *= 2;
    }
    // Takes the position that is `i`-th (from 0) among those left.
    int take(int i)
    {
        int position = 0;
        int left = i + 1;
        for (int step = m_top; step > 0; step /= 2) {
            const int next = position + step;
            if (next < int(m_tree.size()) && m_tree[std::size_t(next)] < left) {
                position = next;
                left -= m_tree[std::size_t(next)];
            }
        }
        for (int j = position + 1; j < int(m_tree.size()); j += j & -j)
            --m_tree[std::size_t(j)];
        return position;
    }

private:
    std::vector<int> m_tree;
    int m_top = 0;
};

int searchListSeconds(const TrackList& tracks)
{
    int total = 0;
    for (const TrackPtr& track : tracks) {
        if (track)
            total = addTrackLength(total, track->column(COLUMN_length));
    }
    return total;
}

// Whether an Absolute Path occurs twice among the entries.
bool pathRepeats(const TrackList& list)
{
    QSet<QString> paths;
    paths.reserve(list.size());
    for (const TrackPtr& track : list) {
        if (!track)
            continue;
        const qsizetype before = paths.size();
        paths.insert(track->column(COLUMN_absolute_path));
        if (paths.size() == before)
            return true;
    }
    return false;
}

}  // namespace

void SearchTableModel::setShuffleSeed(std::optional<quint32> seed) { s_shuffleSeed = seed; }

void SearchTableModel::showSearchResult(TrackList tracks, QString text)
{
    beginResetModel();
    m_searchText = std::move(text);
    m_searchTotalSeconds = searchListSeconds(tracks);
    m_searchTracks = std::move(tracks);
    endResetModel();
}

void SearchTableModel::showLists(TrackList main, TrackList search)
{
    beginResetModel();
    {
        const QScopedValueRollback writing(m_writing, true);
        HPlaylistDatabase::getInstance()->setTrackList(0, main);
    }
    m_list = std::move(main);
    m_totalStale = true;
    if (!search.isSharedWith(m_searchTracks)) {
        m_searchTotalSeconds = searchListSeconds(search);
        m_searchTracks = std::move(search);
    }
    endResetModel();
}

void SearchTableModel::RemoveItem(QList<int> rows, bool)
{
    if (searching()) {
        // Every entry of a removed search row's track leaves the main list.
        const std::vector<bool> marked = markedRows(rows, m_searchTracks.size());
        QSet<const Track*> removed;
        for (qsizetype i = 0; i < m_searchTracks.size(); ++i) {
            if (marked[std::size_t(i)])
                removed.insert(m_searchTracks.at(i).data());
        }
        TrackList main;
        main.reserve(m_list.size());
        for (const TrackPtr& track : std::as_const(m_list)) {
            if (!removed.contains(track.data()))
                main.append(track);
        }
        showLists(std::move(main), unmarked(m_searchTracks, marked));
    } else {
        showLists(withoutRows(m_list, rows), m_searchTracks);
    }
    announceLayout();
    HPlaylistDatabase::getInstance()->UpdateAutomixTracks(0);
}

void SearchTableModel::RemoveDuplicateItems()
{
    TrackList kept = firstOfEachRecord(m_list);
    // Without a repeated path the list stays as it is; the views are still
    // reset.
    if (kept.size() == m_list.size() && !pathRepeats(m_list)) {
        reloadList();
        return;
    }
    showLists(std::move(kept), m_searchTracks);
    announceLayout();
    HPlaylistDatabase::getInstance()->UpdateAutomixTracks(0);
}

void SearchTableModel::shuffle()
{
    QRandomGenerator& random = shuffleGenerator();
    random.seed(shuffleSeed());
    // The entries are moved out of a copy of their own, so that no track's
    // reference count is touched in the random order.
    TrackList source = m_list;
    source.detach();
    RemainingPositions remaining(int(source.size()));
    TrackList result;
    result.reserve(source.size());
    for (int left = int(source.size()); left > 0; --left)
        result.append(std::move(source[remaining.take(int(drawBelow(random, quint32(left))))]));
    showLists(std::move(result), m_searchTracks);
    announceLayout();
    HPlaylistDatabase::getInstance()->UpdateAutomixTracks(0);
}

int SearchTableModel::randomize(int low, int high)
{
    const qint64 lower = std::min(low, high);
    const quint64 span = quint64(qint64(std::max(low, high)) - lower) + 1;
    return int(lower + qint64(shuffleGenerator().generate64() % span));
}

}  // namespace dj::dbase
