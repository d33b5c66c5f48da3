#include "library/playlists/playlist_io.h"

#include "app/base/universal_separators.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtCore/QStringDecoder>
#include <QtCore/QUrl>

#include <cmath>
#include <limits>

namespace dj::dbase {

namespace {

constexpr qint64 kPlaylistReadChunk = 64 * 1024;
const QLatin1String kFileScheme("file://");
const QLatin1String kLocalHost("localhost/");

bool hasAddressScheme(const QString& entry)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return scheme.match(entry).hasMatch();
}

// The local path of a "file://" address; empty when it names another host
// or decodes to a text no path can hold.
QString localPathOfAddress(const QString& address)
{
    QString rest = address.mid(kFileScheme.size());
    if (rest.startsWith(kLocalHost, Qt::CaseInsensitive))
        rest.remove(0, kLocalHost.size() - 1);
    if (!rest.startsWith(QLatin1Char('/')))
        return QString();
    const QString path = QUrl::fromPercentEncoding(rest.toUtf8());
    if (path.contains(QChar(0)) || path.contains(QLatin1Char('\r')))
        return QString();
    return path;
}

bool needsAddressForm(const QString& path)
{
    if (path.isEmpty() || !path.startsWith(QLatin1Char('/')))
        return false;
    if (path.front().isSpace() || path.back().isSpace())
        return true;
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

} // namespace

QString decodePlaylistBytes(QByteArray bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

bool readPlaylistText(const QFileInfo& file, QString& text)
{
    QFile in(file.absoluteFilePath());
    if (!in.open(QIODevice::ReadOnly)) {
        qDebug() << "cannot open file";
        return false;
    }
    // A regular file is refused by its size; what has no size (a pipe) or
    // keeps growing is refused by what it gives.
    QByteArray bytes;
    bool tooLarge = !in.isSequential() && in.size() > kPlaylistMaxBytes;
    qint64 chunk = in.isSequential() ? kPlaylistReadChunk : in.size() + 1;
    while (!tooLarge && !in.atEnd()) {
        const QByteArray part = in.read(chunk);
        if (part.isEmpty())
            break;
        bytes += part;
        tooLarge = bytes.size() > kPlaylistMaxBytes;
        chunk = kPlaylistReadChunk;
    }
    in.close();
    if (tooLarge) {
        qDebug() << "playlist file too large, not read:" << file.absoluteFilePath();
        return false;
    }
    text = decodePlaylistBytes(bytes);
    return true;
}

QStringList playlistLines(const QString& text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineEnd);
    // A final line end closes the last line rather than opening an empty one.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

QString playlistEntryPath(const QString& entry, const QString& baseFolder)
{
    const QString text = toUniversalSeparators(entry);
    if (text.startsWith(kFileScheme, Qt::CaseInsensitive)) {
        const QString local = localPathOfAddress(text);
        return local.isEmpty() ? text : local;
    }
    if (hasAddressScheme(text))
        return text;
    if (QFileInfo(text).isRelative())
        return baseFolder + QLatin1Char('/') + text;
    return text;
}

QString playlistEntryText(const QString& path)
{
    if (!needsAddressForm(path))
        return path;
    return kFileScheme + QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
}

QString singleLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

qint64 wholeSeconds(const QString& text)
{
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds))
        return 0;
    constexpr double limit = double(std::numeric_limits<int>::max());
    if (seconds >= limit || seconds <= -limit)
        return 0;
    return qint64(seconds);
}

bool writePlaylistFile(const QString& path, const QByteArray& bytes, int* error)
{
    if (error)
        *error = QFileDevice::OpenError;
    if (path.isEmpty())
        return false;
    const QFileInfo target(path);
    if (target.exists() && (!target.isFile() || !target.isWritable()))
        return false;
    QDir().mkpath(target.absolutePath());
    QSaveFile out(path);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = out.error();
        return false;
    }
    // A write stopped part of the way (a full disk, a file-size limit)
    // reports fewer bytes and no error: the new file is then given up.
    if (out.write(bytes) != bytes.size()) {
        if (error)
            *error = QFileDevice::WriteError;
        out.cancelWriting();
        return false;
    }
    const bool committed = out.commit();
    if (error)
        *error = out.error();
    return committed;
}

} // namespace dj::dbase
