#pragma once
// The XSPF playlist file (XML Shareable Playlist Format, version 1). The
// object is at the same time the playlist's XML document: it keeps the
// document in memory and writes it to its file on savePlaylist().
#include "library/playlists/playlist_file.h"
#include "library/playlists/xspf_track.h"

#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtXml/QDomDocument>

namespace dj::dbase {

class XSPFPlaylist : public PlaylistFile, public QDomDocument {
    Q_OBJECT
public:
    // The document skeleton, no tracks, no file.
    XSPFPlaylist();
    // Bound to an existing file, which is opened and closed again without
    // being parsed: the document stays empty (no root element).
    XSPFPlaylist(const QFileInfo& file, bool flag);
    // The skeleton and the tracks to write.
    explicit XSPFPlaylist(TrackList tracks);
    ~XSPFPlaylist() override;

    // The playlist-level "title".
    QString name() const override;
    QString prettyName() const override;
    // The file's path as it was set.
    QString path() const override;
    // The annotation, or "xspf" when there is none.
    QString description() const override;
    // setTitle().
    void setName(const QString& name) override;
    TrackList tracks() override;
    // Always empty: nothing reads entry paths out of an XSPF file.
    QStringList GetTracksPaths() override;
    // Inserts at `index` (-1 or past the end appends); does not save.
    void addTrack(QSharedPointer<Track> track, int index) override;
    // Removes the track at `index` when there is one; does not save.
    void removeTrack(int index) override;
    // False for an existing writable file; else whether its folder is.
    bool isWritable() override;
    bool load(QTextStream& stream) override;

    // Rebuilds the track entries, binds the playlist to `file` and writes the
    // document. False when nothing could be written, also for a document
    // without root element; the old file then stays as it was.
    bool savePlaylist(const QFileInfo& file, bool flag);
    // Replaces the "trackList" element by one built from `tracks`; with
    // `append` the new track elements follow the existing ones instead.
    void setTrackList(TrackList tracks, bool append);

    // Replaces the document by the XML of the stream; false on a parse error.
    bool loadXSPF(QTextStream& stream);
    // One record per child node of "trackList".
    XSPFTrackList trackList();

    // Playlist-level elements. A setter on a playlist whose file is not an
    // existing writable file saves at once.
    void setTitle(const QString& title);
    QString title() const;
    void setCreator(const QString& creator);
    QString creator() const;
    void setAnnotation(const QString& annotation);
    QString annotation() const;
    void setInfo(const QFileInfo& info);
    QFileInfo info() const;
    void setLocation(const QFileInfo& location);
    QFileInfo location() const;
    void setIdentifier(const QString& identifier);
    QString identifier() const;
    void setImage(const QFileInfo& image);
    QFileInfo image() const;
    void setDate(const QDateTime& date);
    QDateTime date() const;
    void setLicense(const QFileInfo& license);
    QFileInfo license() const;
    // Adds (`append`, newest first) or replaces the attribution's locations.
    void setAttribution(const QFileInfo& location, bool append);
    void setLink(const QFileInfo& link);
    QFileInfo link() const;

private:
    void buildSkeleton();
    QDomElement trackElement(const TrackPtr& track);
    QDomElement textElement(const QString& name, const QString& text);
    void setPlaylistElement(const QString& name, const QString& text);
    QString playlistElementText(const QString& name) const;
    void saveIfNotWritable();

    bool m_tracksCurrent = false;
    TrackList m_tracks;
    QStringList m_trackPaths;
    QFileInfo m_file;
    bool m_fileFlag = false;
};

// `text` with every character that XML 1.0 cannot hold (control characters
// other than tab, LF and CR; unpaired surrogates; U+FFFE and U+FFFF) as
// U+FFFD, so that the written document stays well-formed.
QString xmlSafeText(const QString& text);

} // namespace dj::dbase
