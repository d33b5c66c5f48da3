#pragma once
// Where a playlist of the library database is written.
#include <QtCore/QString>

namespace dj::dbase {

// user folder + "/Playlist/" + name + ".m3u", ".pls" or ".xspf" for the
// formats 0, 1 and 2 (no suffix for any other format), "/" separators. The
// name is used as it stands; the file may exist or not.
QString createPlaylistPath(QString name, int format);

} // namespace dj::dbase
