/*
 * Maps a file's suffix to a playlist format and picks a free numbered name for a new playlist in
 * the Playlists folder under the home directory.
 */
#include "library/models/types/playlist_formats.h"

#include <QtCore/QDir>

namespace dj::dbase {

int getFormat(const QFileInfo& file)
{
    const QString suffix = file.suffix();
    if (suffix == QLatin1String("m3u") || suffix == QLatin1String("m3u8"))
        return PLAYLIST_M3U;
    if (suffix == QLatin1String("pls"))
        return PLAYLIST_PLS;
    if (suffix == QLatin1String("xspf"))
        return PLAYLIST_XSPF;
    return PLAYLIST_UNKNOWN;
}

QStringList getFormatStringList()
{
    return {QStringLiteral("m3u"), QStringLiteral("pls"), QStringLiteral("xspf")};
}

QFileInfo newPlaylistFilePath(const QString& suffix)
{
    const QString home = QDir::homePath();
    QString candidate = QStringLiteral("%1/Playlists/Playlist_1.%2").arg(home, suffix);
    // Numbers are tried from 1 upward until one has no file: with Playlist_1.m3u and
    // Playlist_2.m3u present, the result is Playlist_3.m3u.
    for (int number = 2; QFileInfo::exists(candidate); ++number)
        candidate = QStringLiteral("%1/Playlists/Playlist_%2.%3").arg(home, QString::number(number), suffix);
    return QFileInfo(candidate);
}

} // namespace dj::dbase
