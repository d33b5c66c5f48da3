#pragma once
// The column texts of a track that a file's media information fills: nine
// tag texts as they are, and BPM, length and bitrate in the general number
// format with 6 significant digits.
#include "audio/engine/types/audio_media_info.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <utility>

namespace dj::dbase {

// A number as a track's column holds it (128.0 gives "128", 127.5 "127.5").
QString columnNumberText(double value);

// (column, text) pairs for Track::setColumns, in column order of the tags.
QList<std::pair<int, QString>> mediaInfoColumns(const AudioMediaInfo& info);

}  // namespace dj::dbase
