/*
 * Registers the playlist pointer type and the track record types for queued signals.
 */
#include "library/playlists/itunes_playlist.h"

#include "library/db/track/track.h"

namespace dj::dbase {

void registerItunesMetaTypes()
{
    qRegisterMetaType<TrackIdListPtr>("TrackIdListPtr");
    registerTrackMetaTypes();
}

} // namespace dj::dbase
