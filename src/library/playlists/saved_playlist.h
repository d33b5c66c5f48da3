#pragma once
// A new playlist file written from a track list in one of the library's
// formats.
#include "library/playlists/playlist_file.h"

#include <memory>

namespace dj::dbase {

// Writes `tracks` to `path` as an M3U, PLS or XSPF file (formats 0, 1, 2)
// through the kind's object, whose name becomes `path`. The written object,
// or null when the file could not be written or the format is none of them.
std::unique_ptr<PlaylistFile> savedPlaylist(int format, const TrackList& tracks, const QString& path);

} // namespace dj::dbase
