#pragma once
// The run's track: a plain 16-bit stereo PCM WAV of a sine, without tags.
#include <QtCore/QString>

namespace orvane::e2e {

// Writes `seconds` of a `hz` sine at `dbfs` (peak) on both channels at
// 44.1 kHz to `path`; false when the file could not be written.
bool writeSineWav(const QString& path, double hz, double dbfs, int seconds);

}  // namespace orvane::e2e
