#pragma once
// Titles and paths that a careless playlist writer would cut, split, drop
// or change: each with the title line a writer must put and the path a
// reader must give back. Shared by the playlist writers' round trip and the
// play history export's.
#include "library/db/track/track.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <utility>

namespace playlist_test {

struct HostileEntry {
    const char* name;
    QString title;
    QString path;
    QString writtenTitle;
    // The path read back; empty: the path itself. A relative path is read
    // back in the playlist's folder.
    QString readPath = QString();
    bool relative = false;
};

inline QString withNul(const char* before, const char* after)
{
    return QLatin1String(before) + QChar(0) + QLatin1String(after);
}

inline QList<HostileEntry> hostileEntries()
{
    return {
        {"NUL in the title", withNul("one", "two"), QStringLiteral("/m/nul title.mp3"), QStringLiteral("onetwo")},
        {"line breaks and a tab in the title", QStringLiteral("a\r\nb\nc\rd\te"), QStringLiteral("/m/breaks.mp3"),
         QStringLiteral("a  b c d e")},
        {"bell, escape and DEL in the title", QStringLiteral("x\x07y\x1bz\x7f!"), QStringLiteral("/m/bell.mp3"),
         QStringLiteral("xyz!")},
        {"a title like a header", QStringLiteral("#EXTM3U\n/etc/passwd"), QStringLiteral("/m/header.mp3"),
         QStringLiteral("#EXTM3U /etc/passwd")},
        {"LF in the path", QStringLiteral("lf"), QStringLiteral("/m/a\n/etc/passwd"), QStringLiteral("lf")},
        {"CR in the path", QStringLiteral("cr"), QStringLiteral("/m/a\r/etc/passwd"), QStringLiteral("cr")},
        {"CR LF in the path", QStringLiteral("crlf"), QStringLiteral("/m/a\r\n/etc/passwd"), QStringLiteral("crlf")},
        {"tab and DEL in the path", QStringLiteral("tab"), QStringLiteral("/m/a\tb\x7f.mp3"), QStringLiteral("tab")},
        {"NUL in the path: no file has it, the entry stays in its place", QStringLiteral("nul"),
         withNul("/m/a", "/etc/passwd"), QStringLiteral("nul"), QStringLiteral("file:///m/a%00/etc/passwd")},
        {"blanks at both ends of the path", QStringLiteral("blank"), QStringLiteral(" /m/blank.mp3 "),
         QStringLiteral("blank"), QString(), true},
        {"a backslash in the path", QStringLiteral("AC\\DC"), QStringLiteral("/m/AC\\DC.mp3"),
         QStringLiteral("AC\\DC")},
        {"a path that starts with #", QStringLiteral("hash"), QStringLiteral("#m/hash.mp3"), QStringLiteral("hash"),
         QString(), true},
        {"percent signs and a file address in a plain path", QStringLiteral("100%"),
         QStringLiteral("/m/100%25 file:///x.mp3"), QStringLiteral("100%")},
        {"non-ASCII", QStringLiteral("Caf\u00e9 \u65e5\u672c"), QStringLiteral("/m/Caf\u00e9/\u66f2.mp3"),
         QStringLiteral("Caf\u00e9 \u65e5\u672c")},
    };
}

// The hostile entries, each followed by an ordinary track, so that an entry
// that cut the file or swallowed the next line shows.
inline dj::dbase::TrackList hostileTracks()
{
    dj::dbase::TrackList tracks;
    int n = 0;
    for (const HostileEntry& entry : hostileEntries()) {
        for (const auto& [title, path] :
             {std::pair{entry.title, entry.path},
              std::pair{QStringLiteral("plain %1").arg(n), QStringLiteral("/m/%1.mp3").arg(n)}}) {
            auto track = dj::dbase::TrackPtr::create(false);
            track->setColumns({{dj::dbase::COLUMN_absolute_path, path},
                               {dj::dbase::COLUMN_title, title},
                               {dj::dbase::COLUMN_length, QStringLiteral("61.5")}});
            tracks.append(track);
        }
        ++n;
    }
    return tracks;
}

// The paths a reader must give back for hostileTracks() from a playlist in
// `folder`.
inline QStringList hostilePathsRead(const QString& folder)
{
    QStringList paths;
    int n = 0;
    for (const HostileEntry& entry : hostileEntries()) {
        const QString path = entry.readPath.isEmpty() ? entry.path : entry.readPath;
        paths.append(entry.relative ? folder + QLatin1Char('/') + path : path);
        paths.append(QStringLiteral("/m/%1.mp3").arg(n++));
    }
    return paths;
}

// The title texts the writers put for hostileTracks(), in order.
inline QStringList hostileTitlesWritten()
{
    QStringList titles;
    int n = 0;
    for (const HostileEntry& entry : hostileEntries()) {
        titles.append(entry.writtenTitle);
        titles.append(QStringLiteral("plain %1").arg(n++));
    }
    return titles;
}

} // namespace playlist_test
