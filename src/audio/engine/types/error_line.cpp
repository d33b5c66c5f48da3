/*
 * Formats debug lines for failed calls into the sound layer: one carrying the layer's last error
 * code with file and line, one carrying only the function name.
 */
#include "audio/engine/types/error_line.h"

#include "platform/sound/sound.h"

#include <QtCore/QDebug>

namespace dj::audio {

void PrintBassError(const QString& function, const QString& file, int line)
{
    const int code = snd::lastErrorCode();
    qDebug() << function << "Bass Error " << file << "(" << line << "):" << code;
}

void PrintBassAsioError(const QString& function, const QString& file, int line)
{
    Q_UNUSED(file);
    Q_UNUSED(line);
    qDebug() << function << "Bass Asio Error:";
}

} // namespace dj::audio
