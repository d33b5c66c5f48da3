#pragma once
// A track of the library's all-tracks table for a file, with some columns set.
#include "library/db/playlist_database.h"

#include <QtCore/QFileInfo>

namespace library_db_test {

inline dj::dbase::TrackPtr tableTrack(const QString& path, const QList<std::pair<int, QString>>& columns = {})
{
    auto track = dj::dbase::TrackPtr::create(QFileInfo(path), false, false);
    track->setColumns(columns);
    dj::dbase::HPlaylistDatabase::getInstance()->m_allTracksInsert(path, track);
    return track;
}

}  // namespace library_db_test
