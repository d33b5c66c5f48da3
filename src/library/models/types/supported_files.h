#pragma once
// Audio file suffixes that the library treats as tracks, in the order the tag
// reader uses as its type index.
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace dj::dbase {

// Fills the suffix list. The list is built once, on first use, safely against
// concurrent first calls; this call only makes that first use early.
void initSupportedExtentions();

// The suffixes, lower case: mp3, ogg, aac, wav, aiff, aif, aifc, m4a, wma.
QStringList getTrackStringList();

// True when `extension`, compared case-sensitively, is one of the suffixes.
bool isSuppordetExtension(const QString& extension);

// True when the suffix of the file name in `path` (the text after its last
// dot), lower-cased, is one of the suffixes.
bool isTrack(const QString& path);

} // namespace dj::dbase
