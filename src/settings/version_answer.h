#pragma once
// The update server's version answer: a small text of white-space separated
// words. The first word is ignored, the second is the offered version
// (decimal parts separated by "."; empty parts do not count) and the rest,
// joined with single blanks, is the installer's file name (may be empty).
//
// The answer is read in memory only. It is refused when it is larger than
// kMaxVersionAnswerBytes, is not UTF-8 text, has a word longer than
// kMaxVersionWordLength characters, has fewer than two words, ends right after
// the version (not even a line end follows it), offers an installer name that
// is not a plain file name, or when a version part that decides the
// comparison is not a number.
#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace dj::common {

inline constexpr qsizetype kMaxVersionAnswerBytes = 4096;
inline constexpr qsizetype kMaxVersionWordLength = 99;
inline constexpr qsizetype kMaxFileNameBytes = 255;

struct VersionAnswer {
    enum Outcome { UpToDate, Newer, Unreadable };
    Outcome outcome = Unreadable;
    QString version;          // the offered version (word 2)
    QString setupName;        // the installer's file name, trimmed
    QString reason;           // why the answer was refused (Unreadable only)
    bool notANumber = false;  // refused because a version part that decides is not a number
};

// Compares the offered version with `ownVersion` (whose "build" counts as a
// "."): the lists of parts are padded with "0" parts to the same length and
// the first differing position decides; parts after it are never read, so
// "3.0.x" is newer than "2.0.99".
VersionAnswer read_version_answer(const QString& ownVersion, const QByteArray& answer);

// A name that names a file inside a folder and nothing else: not empty, not
// "." or "..", no "/" (nor "\\" or a NUL), at most kMaxFileNameBytes bytes of
// UTF-8.
bool is_plain_file_name(const QString& name);

}  // namespace dj::common
