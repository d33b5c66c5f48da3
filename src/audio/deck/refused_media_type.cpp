/*
 * Decides from the path's suffix alone, ignoring case, whether a file is refused; the file itself
 * is never opened.
 */
#include "audio/deck/refused_media_type.h"

#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

namespace dj::audio {

bool isRefusedMediaType(const QString& path)
{
    static const QStringList refused{QStringLiteral("mpg"), QStringLiteral("mp4"), QStringLiteral("m4v"),
                                     QStringLiteral("asf"), QStringLiteral("wmv"), QStringLiteral("mov"),
                                     QStringLiteral("cda")};
    // A path with no suffix gives an empty string, which is not refused.
    return refused.contains(QFileInfo(path).suffix().toLower());
}

}  // namespace dj::audio
