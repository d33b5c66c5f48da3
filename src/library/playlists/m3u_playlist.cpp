/*
 * Reads and writes extended M3U files. GetTracksPaths reads the bound file's text and passes it to
 * loadM3u, which appends resolved entry paths to m_paths; load feeds a caller's stream through
 * loadM3u the same way. save turns the in-memory track list into "#EXTINF" and path lines and
 * writes them in one go with writePlaylistFile.
 */
#include "library/playlists/m3u_playlist.h"

#include "library/db/track/playlist_path.h"

#include "app/base/block.h"
#include "library/models/types/playlist_formats.h"
#include "library/playlists/playlist_io.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>

namespace dj::dbase {

M3UPlaylist::M3UPlaylist()
    : M3UPlaylist(TrackList())
{
}

M3UPlaylist::M3UPlaylist(QList<QSharedPointer<Track>> tracks)
    : m_file(newPlaylistFilePath(QStringLiteral("m3u")))
    , m_tracks(std::move(tracks))
{
    m_name = m_file.fileName();
}

M3UPlaylist::M3UPlaylist(const QFileInfo& file)
    : m_file(file)
{
    m_name = m_file.fileName();
}

QString M3UPlaylist::name() const
{
    // Read from m_file rather than m_name, so it follows setName.
    return m_file.fileName();
}

QString M3UPlaylist::prettyName() const
{
    return m_file.fileName();
}

QString M3UPlaylist::path() const
{
    return m_file.filePath();
}

QString M3UPlaylist::description() const
{
    return QStringLiteral("m3u");
}

void M3UPlaylist::setName(const QString& name)
{
    m_file = QFileInfo(name);
}

int M3UPlaylist::trackCount() const
{
    return -1;
}

TrackList M3UPlaylist::tracks()
{
    return m_tracks;
}

bool M3UPlaylist::isWritable()
{
    m_file.refresh();
    // refresh drops cached details, so a file created or deleted since the last check is seen.
    return m_file.isFile() && QFileInfo(m_file.absolutePath()).isWritable();
}

bool M3UPlaylist::load(QTextStream& stream)
{
    loadM3u(stream);
    return true;
}

QStringList M3UPlaylist::GetTracksPaths()
{
    QString text;
    // If the file cannot be read, text stays empty and only paths gathered by earlier calls are
    // returned.
    readPlaylistText(m_file, text);
    QTextStream stream(&text, QIODevice::ReadOnly);
    loadM3u(stream);
    return m_paths;
}

bool M3UPlaylist::loadM3u(QTextStream& stream)
{
    Block block("bool dj::dbase::M3UPlaylist::loadM3u(QTextStream &)");
    const QString base = m_file.absolutePath();
    for (const QString& line : playlistLines(stream.readAll())) {
        // "#EXTM3U" and "#EXTINF" lines count as comments here, so only path lines are kept.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // For a playlist in /music, the line "b/c.mp3" becomes "/music/b/c.mp3".
        const QString entry = playlistEntryPath(line, base);
        if (!entry.isEmpty())
            m_paths.append(entry);
    }
    return true;
}

bool M3UPlaylist::save(const QFileInfo& file, bool)
{
    // An empty target file name falls back to the playlist's own file name without its folder,
    // which resolves against the current directory.
    const QFileInfo target = file.fileName().isEmpty() ? QFileInfo(name()) : file;
    QByteArray bytes("#EXTM3U\n");
    for (const TrackPtr& track : std::as_const(m_tracks)) {
        if (!track)
            continue;
        const TrackSnapshot values = track->snapshot();
        // A length of "215.6" is written as 215 seconds.
        bytes += extendedM3uEntry(wholeSeconds(values.column(COLUMN_length)), values.column(COLUMN_title),
                                  currentFilePath(values));
    }
    int error = 0;
    if (!writePlaylistFile(target.filePath(), bytes, &error)) {
        qDebug() << "Unable to write to playlist " << target.filePath() << error;
        return false;
    }
    return true;
}

} // namespace dj::dbase

#include "moc_m3u_playlist.cpp"
