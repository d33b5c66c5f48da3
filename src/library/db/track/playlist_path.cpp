#include "library/db/track/playlist_path.h"

#include "app/base/folders.h"
#include "app/base/universal_separators.h"
#include "library/models/types/playlist_formats.h"

namespace dj::dbase {

QString createPlaylistPath(QString name, int format)
{
    const QStringList suffixes = getFormatStringList();
    QString path = get_user_directory() + QLatin1String("/Playlist/") + name;
    if (format >= 0 && format < suffixes.size())
        path += QLatin1Char('.') + suffixes.at(format);
    return toUniversalSeparators(path);
}

} // namespace dj::dbase
