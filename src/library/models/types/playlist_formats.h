#pragma once
// Playlist file formats by suffix, and the default path of a new playlist file.
#include <QtCore/QFileInfo>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace dj::dbase {

// Playlist formats; the value is the index of the format's suffix in
// getFormatStringList().
enum PlaylistFormat : int {
    PLAYLIST_M3U = 0,
    PLAYLIST_PLS = 1,
    PLAYLIST_XSPF = 2,
    PLAYLIST_UNKNOWN = 3,
};

// The format of the file's suffix, compared case-sensitively: "m3u" and
// "m3u8" give 0, "pls" 1, "xspf" 2, anything else 3.
int getFormat(const QFileInfo& file);

// "m3u", "pls", "xspf": the suffix written for formats 0, 1 and 2.
QStringList getFormatStringList();

// The first of <home>/Playlists/Playlist_1.<suffix>, Playlist_2.<suffix>, ...
// at which no file exists. The folder is neither tested nor created.
QFileInfo newPlaylistFilePath(const QString& suffix);

} // namespace dj::dbase
