#pragma once
// One playlist of the iTunes library: its name and the iTunes track ids of
// its items in playlist order. The import fills it; the browser's iTunes node
// reads it.
#include <QtCore/QMetaType>
#include <QtCore/QSharedPointer>
#include <QtCore/QString>
#include <QtCore/QVector>

namespace dj::dbase {

struct ItunesPlaylist {
    QString name;
    QVector<int> trackIds;
};

using TrackIdListPtr = QSharedPointer<ItunesPlaylist>;

// Registers "TrackIdListPtr" and the track record's meta types ("TrackPtr"
// among them) for queued signals. Any number of calls.
void registerItunesMetaTypes();

} // namespace dj::dbase

Q_DECLARE_METATYPE(dj::dbase::TrackIdListPtr)
