/*
 * Fallbacks that derived playlists inherit unless they override them; setName is the only one here
 * that stores anything.
 */
#include "library/playlists/playlist.h"

namespace dj::dbase {

QString Playlist::description() const
{
    return QString();
}

PlaylistProvider* Playlist::provider() const
{
    return nullptr;
}

void Playlist::setName(const QString& name)
{
    m_name = name;
}

int Playlist::trackCount() const
{
    return -1;
}

void Playlist::addTrack(QSharedPointer<Track>, int) {}

void Playlist::removeTrack(int) {}

} // namespace dj::dbase

#include "moc_playlist.cpp"
