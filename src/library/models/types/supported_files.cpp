/*
 * Holds the fixed list of audio suffixes the library accepts and answers whether a suffix, or a
 * path's suffix, is on it; every function reads the same list.
 */
#include "library/models/types/supported_files.h"

#include <QtCore/QFileInfo>

namespace dj::dbase {

namespace {

const QStringList& supportedExtensions()
{
    // Built once, on first use, by a thread-safe static initialisation.
    static const QStringList list{
        QStringLiteral("mp3"), QStringLiteral("ogg"), QStringLiteral("aac"),
        QStringLiteral("wav"), QStringLiteral("aiff"), QStringLiteral("aif"),
        QStringLiteral("aifc"), QStringLiteral("m4a"), QStringLiteral("wma")};
    return list;
}

} // namespace

void initSupportedExtentions()
{
    supportedExtensions();
}

QStringList getTrackStringList()
{
    return supportedExtensions();
}

bool isSuppordetExtension(const QString& extension)
{
    return supportedExtensions().contains(extension, Qt::CaseSensitive);
}

bool isTrack(const QString& path)
{
    // Lower-casing first lets "Song.MP3" match, while isSuppordetExtension alone rejects "MP3".
    return isSuppordetExtension(QFileInfo(path).suffix().toLower());
}

} // namespace dj::dbase
