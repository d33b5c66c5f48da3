#pragma once
// A playlist kept in a file. The file kinds (M3U, PLS, XSPF) derive from it;
// this base writes and reads nothing.
#include "library/playlists/playlist.h"

#include <QtCore/QTextStream>
#include <QtCore/QUrl>

namespace dj::dbase {

class PlaylistFile : public Playlist {
    Q_OBJECT
public:
    PlaylistFile() = default;
    ~PlaylistFile() override = default;

    PlaylistProvider* provider() const override;
    // Does nothing: a file playlist's name comes from its file.
    void setName(const QString& name) override;

    // False.
    virtual bool isWritable();
    // False; writes nothing.
    virtual bool save(const QUrl& location, bool relative);
    // False; reads nothing.
    virtual bool load(QTextStream& stream);
    virtual void setGroups(const QStringList& groups);
    virtual QStringList groups();
    // Stored, not owned.
    virtual void setProvider(PlaylistProvider* provider);

private:
    PlaylistProvider* m_provider = nullptr;
    QStringList m_groups;
};

} // namespace dj::dbase
