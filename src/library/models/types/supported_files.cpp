#include "library/models/types/supported_files.h"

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

QStringList getTrackStringList()
{
    return supportedExtensions();
}

bool isSuppordetExtension(const QString& extension)
{
    return supportedExtensions().contains(extension, Qt::CaseSensitive);
}

} // namespace dj::dbase
