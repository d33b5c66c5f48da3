#pragma once
// Audio file suffixes that the library treats as tracks, in the order the tag
// reader uses as its type index.
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace dj::dbase {

// The suffixes, lower case: mp3, ogg, aac, wav, aiff, aif, aifc, m4a, wma.
QStringList getTrackStringList();

// True when `extension`, compared case-sensitively, is one of the suffixes.
bool isSuppordetExtension(const QString& extension);

} // namespace dj::dbase
