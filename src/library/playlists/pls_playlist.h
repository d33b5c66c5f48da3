#pragma once
// The PLS playlist file: a "[playlist]" section with numbered "File",
// "Title" and "Length" keys. The reader builds a track for every accepted
// entry and reports what it finds odd as warnings; it never fails.
#include "library/playlists/playlist_file.h"

#include <QtCore/QFileInfo>

namespace dj::dbase {

class PLSPlaylist : public PlaylistFile {
    Q_OBJECT
public:
    // The file is a new default file ("Playlist_N.pls" in ~/Playlists).
    PLSPlaylist();
    explicit PLSPlaylist(QList<QSharedPointer<Track>> tracks);
    // Bound to an existing file; nothing is read yet.
    explicit PLSPlaylist(const QFileInfo& file);

    QString name() const override;
    QString prettyName() const override;
    QString path() const override;
    QString description() const override;
    int trackCount() const override;
    // The tracks given at construction, or those read once from the file.
    TrackList tracks() override;
    // The paths of the tracks read once from the file.
    QStringList GetTracksPaths() override;
    // The folder holding the file is writable, whether the file exists or not.
    bool isWritable() override;
    bool load(QTextStream& stream) override;

    // `file` becomes the playlist's file and the track list is written to
    // it. The flag is not used. False when the file could not be written;
    // the old file then stays as it was.
    bool save(const QFileInfo& file, bool relative);
    using PlaylistFile::save;
    // Appends the tracks and paths of PLS text. Always true.
    bool loadPls(QTextStream& stream);
    // The entry number of a key line ("File12=..." gives 12); 0 when none.
    unsigned int loadPls_extractIndex(const QString& line) const;

private:
    void readOnce();
    // The number of an entry line when 1 <= number <= count, else 0.
    unsigned int acceptedIndex(const QString& line, unsigned int count) const;
    void addEntry(const QString& value, const QString& baseFolder);

    TrackList m_tracks;
    QFileInfo m_file;
    bool m_tracksRead = false;
    QStringList m_paths;
};

} // namespace dj::dbase
