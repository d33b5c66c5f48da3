#include "library/playlists/playlist_io.h"

#include "app/base/outside_input.h"
#include "app/base/universal_separators.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtCore/QStringDecoder>
#include <QtCore/QUrl>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace dj::dbase {

namespace {

const QLatin1String kFileScheme("file://");
const QLatin1String kFileSchemeOnly("file:");
const QLatin1String kLocalHost("localhost/");

bool hasAddressScheme(const QString& entry)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return scheme.match(entry).hasMatch();
}

// The local path of a "file:" address ("file:///x", "file://localhost/x",
// "file:/x", or "file:x" relative to `baseFolder`); empty when it names
// another host or decodes to a text no path can hold (a NUL).
QString localPathOfAddress(const QString& address, const QString& baseFolder)
{
    QString rest = address.mid(kFileSchemeOnly.size());
    if (rest.startsWith(QLatin1String("//"))) {
        rest.remove(0, 2);
        if (rest.startsWith(kLocalHost, Qt::CaseInsensitive))
            rest.remove(0, kLocalHost.size() - 1);
        if (!rest.startsWith(QLatin1Char('/')))
            return QString();
    }
    QString path = QUrl::fromPercentEncoding(rest.toUtf8());
    if (path.isEmpty() || path.contains(QChar(0)))
        return QString();
    if (!path.startsWith(QLatin1Char('/')))
        path = baseFolder + QLatin1Char('/') + path;
    return path;
}

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

// A path that a plain entry line would not give back: one that a reader
// trims, takes as a comment, cuts or splits, or whose backslashes it turns
// into "/". Addresses are written as they are, "file:" ones too: a reader
// keeps one as text only when it names no local path, and keeps it again.
bool needsAddressForm(const QString& path)
{
    if (path.isEmpty() || hasAddressScheme(path) || path.startsWith(kFileSchemeOnly, Qt::CaseInsensitive))
        return false;
    if (path.front().isSpace() || path.back().isSpace() || path.startsWith(QLatin1Char('#')))
        return true;
    return std::any_of(path.cbegin(), path.cend(),
                       [](QChar c) { return isControl(c) || c == QLatin1Char('\\'); });
}

// `text` with every lone surrogate as U+FFFD, as the UTF-8 decoder gives it.
QString withoutLoneSurrogates(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (text.at(i).isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

} // namespace

QString decodePlaylistBytes(QByteArray bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const auto encoding = bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
        QStringDecoder utf16(encoding, QStringConverter::Flag::Stateless);
        QString text = utf16.decode(QByteArrayView(bytes).sliced(2));
        const qsizetype nul = text.indexOf(QChar(0));
        if (nul >= 0)
            text.truncate(nul);
        return withoutLoneSurrogates(text);
    }
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(QByteArrayView(bytes).sliced(3));
    // Line by line: one line another program wrote in Latin-1 leaves the
    // UTF-8 of the others as it is.
    QString text;
    text.reserve(bytes.size());
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        const QByteArrayView line = QByteArrayView(bytes).sliced(start, end - start);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        const QString decoded = utf8.decode(line);
        text += utf8.hasError() ? QString::fromLatin1(line) : decoded;
        if (end < bytes.size())
            text += QLatin1Char(bytes[end]);
        start = end + 1;
    }
    return text;
}

bool readPlaylistText(const QFileInfo& file, QString& text)
{
    QFile in;
    QString error;
    if (openRegularFile(file.absoluteFilePath(), in, error) != OutsideOpen::Opened) {
        qDebug() << "cannot open file";
        qDebug() << file.absoluteFilePath() << error;
        return false;
    }
    QByteArray bytes;
    if (in.size() > kPlaylistMaxBytes || !readAtMost(in, kPlaylistMaxBytes, bytes)) {
        qDebug() << "playlist file too large, not read:" << file.absoluteFilePath();
        return false;
    }
    text = decodePlaylistBytes(std::move(bytes));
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
    if (entry.isEmpty())
        return QString();
    const QString text = toUniversalSeparators(entry);
    if (text.startsWith(kFileSchemeOnly, Qt::CaseInsensitive)) {
        const QString local = localPathOfAddress(text, baseFolder);
        return local.isEmpty() ? text : local;
    }
    if (hasAddressScheme(text))
        return text;
    // Only "/" starts an absolute path: a leading ":" (a resource path to
    // Qt) is a file name in the playlist's folder like any other.
    if (!text.startsWith(QLatin1Char('/')))
        return baseFolder + QLatin1Char('/') + text;
    return text;
}

QString playlistEntryText(const QString& path)
{
    if (!needsAddressForm(path))
        return path;
    // "file:///x" for an absolute path, "file:x" for one the reader takes
    // relative to the playlist's folder.
    const QLatin1String scheme = path.startsWith(QLatin1Char('/')) ? kFileScheme : kFileSchemeOnly;
    return scheme + QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
}

QString playlistTitleText(const QString& title)
{
    QString text;
    text.reserve(title.size());
    for (const QChar c : title) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            text.append(QLatin1Char(' '));
        else if (!isControl(c))
            text.append(c);
    }
    return text;
}

QByteArray extendedM3uEntry(qint64 seconds, const QString& title, const QString& path)
{
    return "#EXTINF:" + QByteArray::number(seconds) + ',' + playlistTitleText(title).toUtf8() + '\n'
           + playlistEntryText(path).toUtf8() + '\n';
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
    // reports fewer bytes and no error, and a small one fails only in the
    // flush, whose error the commit would not report: either way the new
    // file is given up.
    if (out.write(bytes) != bytes.size() || !out.flush()) {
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
