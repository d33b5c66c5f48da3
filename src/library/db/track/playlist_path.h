#pragma once
// Where a playlist of the library database is written, and the file it
// names for a track.
#include <QtCore/QString>

#include "library/db/track/track.h"

namespace dj::dbase {

// user folder + "/Playlist/" + name + ".m3u", ".pls" or ".xspf" for the
// formats 0, 1 and 2 (no suffix for any other format), "/" separators. The
// name is taken as playlistFileName gives it, so the file stays in the
// playlist folder; the file may exist or not.
QString createPlaylistPath(QString name, int format);

// The name as a file name that names no folder: every "/" and "\" as "_",
// control characters (a NUL, line breaks) left out.
QString playlistFileName(QString name);

// The file a playlist (and every other user of the file) names for a track: its pending new path while a
// rename or move of the file waits for the save, else its Absolute Path.
QString currentFilePath(const TrackSnapshot& track);
QString currentFilePath(const Track& track);

} // namespace dj::dbase
