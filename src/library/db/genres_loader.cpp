/*
 * Collects the genres through the library singleton into a set, which drops repeats, and returns
 * them as a list.
 */
#include "library/db/genres_loader.h"

#include "library/db/playlist_database.h"

#include <QtCore/QSet>

namespace dj::dbase {

QStringList GenresLoader::GetGenres() const
{
    QSet<QString> genres;
    HPlaylistDatabase::getInstance()->m_allTrackGetGenres(genres);
    return QStringList(genres.begin(), genres.end());
}

}  // namespace dj::dbase
