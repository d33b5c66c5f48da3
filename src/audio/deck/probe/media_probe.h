#pragma once
// Stream properties of audio files and of open sound-layer streams: length,
// size, bitrate and sample rate. Free functions, safe to call from any thread
// (each file call opens and frees its own decoding stream).
#include "audio/engine/types/audio_media_info.h"
#include "platform/sound/sound.h"

#include <QtCore/QString>

namespace dj::audio::probe {

// Decoded length of a stream in bytes of its own sample format; 0 when the
// handle is unknown or the stream has no length.
double getSize(snd::Handle stream);

// Decoded length of a stream in seconds; 0 when it cannot be read.
double getLength(snd::Handle stream);

// Average bitrate of a file stream in kbit/s: its file size over its length
// (see bitrateKbps); 0 when either cannot be read.
double getBitrate(snd::Handle stream);

// Sample rate of a stream in Hz; 0 when it cannot be read.
double getSamplerate(snd::Handle stream);

// The bitrate rule: (int)(fileBytes / (seconds * 125) + 0.5) kbit/s, and 0
// for a length that is not positive (an empty or unreadable stream); a rate
// beyond the int range (a file of a few frames) is held at its largest value.
int bitrateKbps(double fileBytes, double seconds);

// Opens `path` as a decoding stream (exact length by a pre-scan) and fills
// length, bitrate and sample rate of `info`. Returns false and changes nothing
// when the file cannot be decoded (missing, not audio) or `info` is null.
bool updateMediaInfo(const QString& path, AudioMediaInfo* info);

} // namespace dj::audio::probe
