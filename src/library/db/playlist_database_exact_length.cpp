// The exact length of a track, taken where its file is decoded anyway: the
// tag reader stores the length its headers give, the analysis and a deck's
// load the decoded one.
#include "library/db/media_info_columns.h"
#include "library/db/playlist_database.h"

#include "app/base/universal_separators.h"
#include "audio/deck/probe/media_probe.h"

#include <QtCore/QFileInfo>

namespace dj::dbase {

void HPlaylistDatabase::SetExactLength(const QString& path, double seconds)
{
    if (!(seconds > 0.0) || path.isEmpty())
        return;
    const QString key = toUniversalSeparators(path);
    const TrackPtr track = m_allTracksValue(key);
    if (!track)
        return;
    const QString length = columnNumberText(seconds);
    const QString bitrate = columnNumberText(audio::probe::bitrateKbps(double(QFileInfo(key).size()), seconds));
    track->setLengthExact(true);
    const bool same = track->readLocked([&](const auto& columns, bool, bool) {
        return columns[COLUMN_length] == length && columns[COLUMN_bitrate] == bitrate;
    });
    if (same)
        return;
    track->setColumns({{COLUMN_length, length}, {COLUMN_bitrate, bitrate}});
    UpdateTracksToSave({track});
    emit updateTracksTable(key, false);
}

}  // namespace dj::dbase
