#pragma once
// The abstract playlist: an ordered list of tracks with a name. Playlist
// objects are built by the track library for one operation, used by one
// thread and deleted by the same caller; they have no parent and send no
// signals.
#include "library/db/track/track.h"

#include <QtCore/QObject>
#include <QtCore/QSharedPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace dj::dbase {

// Named only through PlaylistFile's provider pointer; nothing defines it.
class PlaylistProvider;

class Playlist : public QObject {
    Q_OBJECT
public:
    Playlist() = default;
    ~Playlist() override = default;

    virtual QString name() const = 0;
    virtual QString prettyName() const = 0;
    virtual QString path() const = 0;
    // An empty (null) text.
    virtual QString description() const;
    // Null.
    virtual PlaylistProvider* provider() const;
    // Assigns the name member.
    virtual void setName(const QString& name);
    // -1: the count is not known without reading.
    virtual int trackCount() const;
    virtual TrackList tracks() = 0;
    virtual QStringList GetTracksPaths() = 0;
    // Do nothing here.
    virtual void addTrack(QSharedPointer<Track> track, int index);
    virtual void removeTrack(int index);

protected:
    QString m_name;
};

} // namespace dj::dbase
