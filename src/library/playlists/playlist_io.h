#pragma once
// What the playlist file kinds share: reading a playlist file's text,
// turning an entry into a path, and writing a file without ever leaving a
// half-written playlist behind.
#include <QtCore/QByteArray>
#include <QtCore/QFileInfo>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace dj::dbase {

// Files above this size are not read as playlists (a misnamed video).
inline constexpr qint64 kPlaylistMaxBytes = 64 * 1024 * 1024;

// The text of playlist bytes, up to the first NUL character: UTF-16 after a
// UTF-16 byte-order mark (a lone surrogate read as U+FFFD), UTF-8 after a UTF-8 one, and otherwise decided
// line by line (a line that is valid UTF-8 is read as UTF-8, any other as
// Latin-1). Line ends are kept.
QString decodePlaylistBytes(QByteArray bytes);

// Reads and decodes the file at the absolute path of `file`. False (with a
// debug line) when it cannot be opened, is no regular file (a pipe, a
// device: never opened for reading, so never waited on) or is larger than
// kPlaylistMaxBytes.
bool readPlaylistText(const QFileInfo& file, QString& text);

// The lines of a text; a line ends at LF, CR LF or a lone CR.
QStringList playlistLines(const QString& text);

// The path an entry of a playlist names, with "/" separators: "file:"
// addresses ("file:///x", "file://localhost/x", "file:/x", "file:x") become
// their percent-decoded local path, other addresses ("http://...") stay as
// they are, a relative path is resolved against `baseFolder`, and a plain
// path is never percent-decoded. An address of another host, or one whose
// decoded path would hold a NUL, stays an address. An empty entry names
// nothing: the result is empty.
QString playlistEntryPath(const QString& entry, const QString& baseFolder);

// The text that a writer puts for `path`: the path itself, or, when a
// reader would not give the path back from it (white space at either end, a
// leading "#", a control character, a backslash), its "file:" address,
// percent-encoded ("file:///x" for an absolute path, "file:x" for a relative
// one). Addresses ("http://...", a "file:" address a reader kept because it
// names no local path) are written as they are.
QString playlistEntryText(const QString& path);

// A title as the writers put it on its line: CR, LF and tab become blanks,
// every other control character (NUL included) is left out.
QString playlistTitleText(const QString& title);

// One entry of an extended M3U file: "#EXTINF:", the seconds, ",", the
// title as playlistTitleText gives it, LF, the path as playlistEntryText
// gives it, LF; UTF-8.
QByteArray extendedM3uEntry(qint64 seconds, const QString& title, const QString& path);

// The whole seconds of a decimal text of seconds, truncated toward zero; 0
// when the text is no finite number.
qint64 wholeSeconds(const QString& text);

// Writes `bytes` as the whole new content of `path` through a temporary file
// that replaces the old one only once everything is written; creates the
// missing folders first. False (the old file untouched) when the path is
// empty, an existing file is not writable, or anything fails; `error` then
// holds the file error code.
bool writePlaylistFile(const QString& path, const QByteArray& bytes, int* error = nullptr);

} // namespace dj::dbase
