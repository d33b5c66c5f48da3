/*
 * Defaults for file playlists: saving, loading and writability report failure until a file kind
 * overrides them, while the group list and provider pointer are only stored and handed back.
 */
#include "library/playlists/playlist_file.h"

namespace dj::dbase {

PlaylistProvider* PlaylistFile::provider() const
{
    return m_provider;
}

// This override means m_name is not changed by setName on file playlists.
void PlaylistFile::setName(const QString&) {}

bool PlaylistFile::isWritable()
{
    return false;
}

bool PlaylistFile::save(const QUrl&, bool)
{
    return false;
}

bool PlaylistFile::load(QTextStream&)
{
    return false;
}

void PlaylistFile::setGroups(const QStringList& groups)
{
    m_groups = groups;
}

QStringList PlaylistFile::groups()
{
    return m_groups;
}

void PlaylistFile::setProvider(PlaylistProvider* provider)
{
    m_provider = provider;
}

} // namespace dj::dbase

#include "moc_playlist_file.cpp"
