#pragma once
// The play history as an extended M3U file: "#EXTM3U", then per played
// track an empty line, "#EXTINF:<whole seconds>, <artist> - <title>" and
// the track's absolute path, every line ended by a single line feed, texts
// in UTF-8 without byte-order mark. Artist, title and path are written as
// the playlist writers write them: artist and title on their line (line
// breaks as blanks, other control characters left out), a path that a
// plain line would not give back as its "file:" address. This layout is the
// history's own; the playlist writers use another.
#include "library/db/track/track.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace dj::view {

// The library's tracks whose last-played time lies between 100 years ago
// and now, in the library's own order.
dbase::TrackList historyTracks();

// The whole file for these tracks.
QByteArray historyM3uBytes(const dbase::TrackList& tracks);

// Writes `bytes` as the file `path`, creating missing folders; an earlier
// file is replaced only by a complete one. Empty on success, else what
// went wrong.
QString writeHistoryFile(const QString& path, const QByteArray& bytes);

}  // namespace dj::view
