/*
 * Conversions between TagLib's strings and byte vectors and Qt's strings, byte arrays and images
 * for the tag code, plus a file's type index by suffix; each function stands alone.
 */
#include "library/models/tags/tag_text.h"

#include "library/models/types/supported_files.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QStringDecoder>

#include <cmath>
#include <string>

namespace dj::audio::tags {

int typeIndex(const QString& path)
{
    // Built once, on the first call; the suffix is lowercased first, so "MP3" matches "mp3", and
    // one not in the list gives -1.
    static const QStringList suffixes = dj::dbase::getTrackStringList();
    return int(suffixes.indexOf(QFileInfo(path).suffix().toLower()));
}

QString toQString(const TagLib::String& text)
{
    const std::string utf8 = text.to8Bit(true);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

TagLib::String mp4ComposerKey()
{
    return TagLib::String("\251wrt", TagLib::String::Latin1);
}

TagLib::String toTagString(const QString& text)
{
    return TagLib::String(text.toStdString(), TagLib::String::UTF8);
}

QByteArray latin1Bytes(const TagLib::String& text)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(text.size()));
    for (const wchar_t c : text)
        bytes.append(c >= 0 && c <= 0xFF ? char(c) : '?');
    return bytes;
}

QString decodeLocal8Bit(const QByteArray& bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    const QByteArray text = zero < 0 ? bytes : bytes.left(zero);
    // Stateless: an incomplete sequence at the end counts as invalid, not as pending.
    QStringDecoder decoder(QStringConverter::System, QStringConverter::Flag::Stateless);
    const QString decoded = decoder(text);
    // Any invalid sequence makes the whole text fall back to Latin-1, which never fails; the text
    // ends at the first NUL byte.
    return decoder.hasError() ? QString::fromLatin1(text) : decoded;
}

float parseBpm(const QString& text)
{
    bool ok = false;
    // The system locale first, then the C locale: "128.5" fails in a locale whose decimal sign is
    // a comma and then reads as 128.5; unreadable or infinite input gives 0.
    float bpm = QLocale::system().toFloat(text, &ok);
    if (!ok)
        bpm = QLocale::c().toFloat(text, &ok);
    return ok && std::isfinite(bpm) ? bpm : 0.0f;
}

QImage loadCover(const TagLib::ByteVector& data)
{
    QImage cover;
    // An empty block gives a null image, as does data that does not decode.
    if (!data.isEmpty())
        cover.loadFromData(QByteArrayView(data.data(), qsizetype(data.size())));
    return cover;
}

} // namespace dj::audio::tags
