/*
 * Reads tracks out of the track table for the menu actions. Each row's TrackRole data is converted
 * to a TrackPtr, and selectedTracks skips rows that give a null one. removeFirstOf matches by the
 * very object, not by equal contents, and stops at the first match.
 */
#include "ui/browser/browser_track_rows.h"

#include "ui/browser/track_list_view.h"

#include "library/models/search_table_model.h"

namespace dj::view::track_rows {

using dj::dbase::SearchTableModel;
using dj::dbase::TrackPtr;

TrackPtr currentTrack(const TrackListView& table)
{
    return table.currentIndex().data(SearchTableModel::TrackRole).value<TrackPtr>();
}

dj::dbase::TrackList selectedTracks(const TrackListView& table)
{
    dj::dbase::TrackList tracks;
    for (const QModelIndex& index : table.GetSelectedIndexes()) {
        if (const TrackPtr track = index.data(SearchTableModel::TrackRole).value<TrackPtr>())
            tracks.append(track);
    }
    return tracks;
}

bool removeFirstOf(dj::dbase::TrackList& list, const TrackPtr& track)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i) == track) {
            list.removeAt(i);
            return true;
        }
    }
    return false;
}

}  // namespace dj::view::track_rows
