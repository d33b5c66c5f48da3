#pragma once
// Whether a file holds audio the program can play and analyse: it opens as a
// decoding stream of the sound layer and has a length. A text file under an
// audio suffix, a damaged file or a WAV without samples does not.
#include <QtCore/QString>

namespace dj::dbase {

// Any thread; opens and frees a decoding stream of its own.
bool decodesAsAudio(const QString& path);

}  // namespace dj::dbase
