#pragma once
// The extended M3U playlist file: an "#EXTINF" line and a path line per
// track. The library's main playlist format.
#include "library/playlists/playlist_file.h"

#include <QtCore/QFileInfo>

namespace dj::dbase {

class M3UPlaylist : public PlaylistFile {
    Q_OBJECT
public:
    // The file is a new default file ("Playlist_N.m3u" in ~/Playlists).
    M3UPlaylist();
    explicit M3UPlaylist(QList<QSharedPointer<Track>> tracks);
    // Bound to an existing file; nothing is read yet.
    explicit M3UPlaylist(const QFileInfo& file);

    QString name() const override;
    QString prettyName() const override;
    QString path() const override;
    QString description() const override;
    // The file becomes that of `name`, a file path.
    void setName(const QString& name) override;
    int trackCount() const override;
    // The tracks given at construction; never filled from the file.
    TrackList tracks() override;
    // Reads the file and returns the path list (each call appends again).
    QStringList GetTracksPaths() override;
    // An existing regular file in a writable folder.
    bool isWritable() override;
    bool load(QTextStream& stream) override;

    // Writes the track list to `file` (the playlist's own file stays). The
    // flag changes nothing. False when the file could not be written; the
    // old file then stays as it was.
    bool save(const QFileInfo& file, bool relative);
    using PlaylistFile::save;
    // Appends the entry paths of M3U text, resolved against the folder of the
    // playlist's file. Always true.
    bool loadM3u(QTextStream& stream);

private:
    QFileInfo m_file;
    TrackList m_tracks;
    QStringList m_paths;
};

} // namespace dj::dbase
