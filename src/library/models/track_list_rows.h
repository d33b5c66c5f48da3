#pragma once
// Row edits shared by the models that show a list of library tracks: taking
// out listed rows, and dropping repeated records.
#include "library/db/track/track.h"

#include <QtCore/QList>

#include <vector>

namespace dj::dbase {

// The rows of `rows` that lie inside a list of `count` entries, marked.
std::vector<bool> markedRows(const QList<int>& rows, qsizetype count);

// The entries of `list` whose positions are not marked.
TrackList unmarked(const TrackList& list, const std::vector<bool>& marked);

// The list without the entries at the listed rows, each row counted at its
// position before the removal, whatever the order of the rows; rows outside
// the list are ignored.
TrackList withoutRows(const TrackList& list, const QList<int>& rows);

// The first entry of each track record (the same object, not an equal one),
// in order; null entries stay where they are.
TrackList firstOfEachRecord(const TrackList& list);

}  // namespace dj::dbase
