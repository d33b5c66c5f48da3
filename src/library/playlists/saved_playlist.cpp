/*
 * Builds a playlist object of the requested format from a track list, names it by the path and
 * writes it to that path. The object is handed back only when writing succeeded.
 */
#include "library/playlists/saved_playlist.h"

#include "library/models/types/playlist_formats.h"
#include "library/playlists/m3u_playlist.h"
#include "library/playlists/pls_playlist.h"
#include "library/playlists/xspf_playlist.h"

namespace dj::dbase {

std::unique_ptr<PlaylistFile> savedPlaylist(int format, const TrackList& tracks, const QString& path)
{
    const QFileInfo file(path);
    if (format == PLAYLIST_M3U) {
        auto playlist = std::make_unique<M3UPlaylist>(tracks);
        playlist->setName(path);
        // When the save fails, the object is destroyed here as the unique_ptr goes out of scope.
        return playlist->save(file, false) ? std::move(playlist) : nullptr;
    }
    if (format == PLAYLIST_PLS) {
        auto playlist = std::make_unique<PLSPlaylist>(tracks);
        playlist->setName(path);
        return playlist->save(file, false) ? std::move(playlist) : nullptr;
    }
    if (format == PLAYLIST_XSPF) {
        auto playlist = std::make_unique<XSPFPlaylist>(tracks);
        playlist->setName(path);
        // For XSPF the name becomes the playlist's title element, and writing goes through
        // savePlaylist.
        return playlist->savePlaylist(file, false) ? std::move(playlist) : nullptr;
    }
    // An unknown format returns null without writing anything.
    return nullptr;
}

} // namespace dj::dbase
