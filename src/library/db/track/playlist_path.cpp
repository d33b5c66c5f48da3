#include "library/db/track/playlist_path.h"

#include "app/base/folders.h"
#include "app/base/universal_separators.h"
#include "library/models/types/playlist_formats.h"

namespace dj::dbase {

QString createPlaylistPath(QString name, int format)
{
    const QStringList suffixes = getFormatStringList();
    // A separator in the name would put the file outside the playlist folder.
    QString path = get_user_directory() + QLatin1String("/Playlist/") + playlistFileName(std::move(name));
    if (format >= 0 && format < suffixes.size())
        path += QLatin1Char('.') + suffixes.at(format);
    return toUniversalSeparators(path);
}

QString playlistFileName(QString name)
{
    name.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    return name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
}

QString currentFilePath(const TrackSnapshot& track)
{
    return track.newPath.isEmpty() ? track.column(COLUMN_absolute_path) : track.newPath;
}

QString currentFilePath(const Track& track)
{
    // The pending path first: a save that commits in between has already
    // written it into Absolute Path.
    const QString pending = track.newPath();
    return pending.isEmpty() ? track.column(COLUMN_absolute_path) : pending;
}

}  // namespace dj::dbase
