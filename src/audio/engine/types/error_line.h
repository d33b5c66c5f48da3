#pragma once
// Debug lines for failed calls into the sound layer.
#include <QtCore/QString>

namespace dj::audio {

// Reads the calling thread's last sound layer error first, then writes
// `"function" Bass Error  "file" ( line ): code` on the debug stream.
void PrintBassError(const QString& function, const QString& file, int line);

// Writes `"function" Bass Asio Error:` on the debug stream; file and line are not written.
void PrintBassAsioError(const QString& function, const QString& file, int line);

} // namespace dj::audio
