#pragma once
// Where a playlist of the library database is written.
#include <QtCore/QString>

namespace dj::dbase {

// user folder + "/Playlist/" + name + ".m3u", ".pls" or ".xspf" for the
// formats 0, 1 and 2 (no suffix for any other format), "/" separators. Every
// "/" and "\" of the name becomes "_", so the file stays in the playlist
// folder; the file may exist or not.
QString createPlaylistPath(QString name, int format);

// The name with every "/" and "\" as "_": a file name that names no folder.
QString withoutPathSeparators(QString name);

} // namespace dj::dbase
