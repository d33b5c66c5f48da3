#pragma once
// The library of the browser tree benchmarks: HOME pointed at a folder of
// its own and the library holding `tracks` tracks by `artists` artists,
// scattered so that sorting them has work to do.
#include "library/db/playlist_database.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace orvane::bench {

inline dj::dbase::HPlaylistDatabase* libraryWithArtists(const QString& home, int tracks, int artists)
{
    using namespace dj::dbase;
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    HPlaylistDatabase* db = HPlaylistDatabase::getInstance();
    for (int i = 0; i < tracks; ++i) {
        const QString path = QStringLiteral("/music/%1/track %2.mp3").arg(i % 97).arg(i);
        TrackPtr track(new Track(QFileInfo(path), false, false));
        track->setColumn(COLUMN_artist, QStringLiteral("Artist %1").arg((i * 7919) % artists));
        db->m_allTracksInsert(path, track);
    }
    return db;
}

}  // namespace orvane::bench
