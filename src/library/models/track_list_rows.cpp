/*
 * Removes rows from a track list by turning the row numbers into one mark per position and then
 * copying the unmarked entries, so row order and repeated rows do not matter. firstOfEachRecord
 * drops later pointers to an object it has already seen.
 */
#include "library/models/track_list_rows.h"

#include <QtCore/QSet>

namespace dj::dbase {

std::vector<bool> markedRows(const QList<int>& rows, qsizetype count)
{
    std::vector<bool> marked(std::size_t(count), false);
    for (const int row : rows) {
        if (row >= 0 && row < count)
            marked[std::size_t(row)] = true;
    }
    return marked;
}

TrackList unmarked(const TrackList& list, const std::vector<bool>& marked)
{
    TrackList kept;
    kept.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        // marked must have at least list.size() entries, which markedRows(rows, list.size())
        // gives.
        if (!marked[std::size_t(i)])
            kept.append(list.at(i));
    }
    return kept;
}

TrackList withoutRows(const TrackList& list, const QList<int>& rows)
{
    return unmarked(list, markedRows(rows, list.size()));
}

TrackList firstOfEachRecord(const TrackList& list)
{
    QSet<const Track*> seen;
    seen.reserve(list.size());
    TrackList kept;
    kept.reserve(list.size());
    for (const TrackPtr& track : list) {
        // Null entries skip the check and are always kept.
        if (!track || !std::as_const(seen).contains(track.data())) {
            seen.insert(track.data());
            kept.append(track);
        }
    }
    return kept;
}

}  // namespace dj::dbase
