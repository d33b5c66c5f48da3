#pragma once
// Conversions between TagLib's values and Qt's for the tag reader and writer:
// texts, local 8-bit texts, BPM numbers, cover pictures and the type index of
// a file.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <taglib/audioproperties.h>
#include <taglib/tbytevector.h>
#include <taglib/tstring.h>

namespace dj::audio::tags {

// Every file is opened with its audio properties read at this style.
constexpr auto kReadStyle = TagLib::AudioProperties::Average;

// Position of the path's suffix (after the last dot of the file name),
// lower-cased, in the library's list of audio suffixes; -1 outside it.
int typeIndex(const QString& path);

// A TagLib text as a QString, without loss.
QString toQString(const TagLib::String& text);

// The MP4 item name of the composer: the copyright sign followed by "wrt".
TagLib::String mp4ComposerKey();

// A QString as a TagLib text, through UTF-8.
TagLib::String toTagString(const QString& text);

// The text's characters as 8-bit bytes: each Latin-1 character is its byte,
// every other character becomes '?'.
QByteArray latin1Bytes(const TagLib::String& text);

// Bytes of a local 8-bit text, cut at the first zero byte: decoded with the
// system codec when they are valid in it, otherwise as Latin-1 (so a
// Latin-1 text is never turned into replacement characters).
QString decodeLocal8Bit(const QByteArray& bytes);

// A BPM text read with the system locale, then in the C form; 0 for a text
// that is not a finite number.
float parseBpm(const QString& text);

// The picture held by `data` (format detected from the bytes); a null image
// for bytes that do not decode or a picture beyond Qt's image allocation limit.
QImage loadCover(const TagLib::ByteVector& data);

} // namespace dj::audio::tags
