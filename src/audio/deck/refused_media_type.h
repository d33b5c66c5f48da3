#pragma once
// Video and CD-audio files, which the decks, sample slots and sequencer pads
// do not play.
#include <QtCore/QString>

namespace dj::audio {

// True for the suffixes "mpg", "mp4", "m4v", "asf", "wmv", "mov" and "cda",
// compared in lower case.
bool isRefusedMediaType(const QString& path);

}  // namespace dj::audio
