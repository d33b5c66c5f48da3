#pragma once
// Short display texts for durations, sizes and bit rates, and clean-ups of
// texts used as file paths. No state that changes; callable from any thread.
#include <QtCore/QString>

namespace dj::dbase {

// "m:ss" below an hour, "h:mm:ss" from an hour on (75 gives 1:15, 3725 gives
// 1:02:05); a negative duration gives "-" and the text of its magnitude.
QString secToPrettyTime(int seconds);
// The text of ms / 1000 whole seconds (truncated toward zero).
QString msToPrettyTime(long long ms);
// "%.2fGB", "%.2fMB", "%.2fKB" above 2^30, 2^20 and 1024 bytes, else "N bytes".
QString prettyFilesize(unsigned long long bytes);
// "?" for 0, else the decimal text.
QString prettyBitrate(int kbps);

// Umlauts, sharp s and the Nordic letters spelled out in ASCII, then every
// other accent removed (Ångström gives Angstroem).
QString cleanPath(const QString& text);
// Every code unit that is U+0000 or above U+007F becomes "_"; the length in
// code units stays.
QString asciiPath(const QString& text);
// "%", "'", "\"", "#" and "?" percent-escaped.
QString escapeHTMLAttr(const QString& text);
// The escapes of escapeHTMLAttr decoded, then "%20" as a blank.
QString unescapeHTMLAttr(const QString& text);
// A relative path valid on a FAT file system: the other separator, control
// and reserved characters become "_", brackets become parentheses, reserved
// device names get a "_" in front, at most 255 code units, no blank at the
// end, before the suffix's dot or before a separator.
QString vfatPath(const QString& path);

} // namespace dj::dbase
