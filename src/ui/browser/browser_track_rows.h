#pragma once
// The tracks behind the track table's rows, as the track menu's actions
// take them, and where a track's file is now.
#include "library/db/track/track.h"

#include <QtCore/QString>

namespace dj::view {

class TrackListView;

namespace track_rows {

// The track of the table's current row; null when there is none.
dj::dbase::TrackPtr currentTrack(const TrackListView& table);
// The tracks of the selected rows, in selection order (rows without a
// track left out).
dj::dbase::TrackList selectedTracks(const TrackListView& table);
// Takes the first entry that is this very track object out of the list;
// false when the list has none.
bool removeFirstOf(dj::dbase::TrackList& list, const dj::dbase::TrackPtr& track);

}  // namespace track_rows
}  // namespace dj::view
