/*
 * Builds iTunes-style property-list XML as text for the tests. PlistEntry and its four helpers
 * describe one key with its value element. LibraryXml appends each added track or playlist as an
 * indented text fragment, in call order. bytes wraps the fragments collected so far in a fixed
 * header and closing tags and encodes the result as UTF-8, so it can be called at any point.
 * generatedLibrary fills a LibraryXml with many tracks and playlists, all derived from their
 * index, for the larger tests.
 */
#pragma once
// iTunes library files for the tests and the benchmark, laid out as iTunes
// writes them: an XML property list whose main dictionary holds "Tracks" (a
// dictionary of track dictionaries) and "Playlists" (an array of playlist
// dictionaries), each key directly followed by its value.
#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

namespace itunes_test {

// One key and its value element; a "true" or "false" kind has no text.
struct PlistEntry {
    // Written unescaped apart from toHtmlEscaped, between the <key> tags.
    QString key;
    // The element name of the value, such as "integer", "string" or "date"; "true" and "false"
    // become empty elements.
    QString kind;
    // The element text; it is left empty for the two flag kinds.
    QString value;
};

// Takes qint64 so that values beyond int, like the Play Date 3600000000 of generatedLibrary, are
// written exactly.
inline PlistEntry integerEntry(const QString& key, qint64 value)
{
    return {key, QStringLiteral("integer"), QString::number(value)};
}

inline PlistEntry stringEntry(const QString& key, const QString& value)
{
    return {key, QStringLiteral("string"), value};
}

inline PlistEntry dateEntry(const QString& key, const QString& value)
{
    // The text goes into the file as given, with no check that it is a valid ISO date.
    return {key, QStringLiteral("date"), value};
}

inline PlistEntry flagEntry(const QString& key, bool value)
{
    // The value itself is carried by the kind, so entryLines writes <true/> or <false/> and the
    // empty text is never used.
    return {key, value ? QStringLiteral("true") : QStringLiteral("false"), QString()};
}

// The "Location" value of a local path: "file://localhost" and the path
// percent-encoded, "/" kept.
inline QString locationOf(const QString& path)
{
    return QStringLiteral("file://localhost") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
}

// Collects track and playlist fragments separately, so tracks and playlists can be added in any
// interleaving and still land in their own sections of bytes.
class LibraryXml {
public:
    // The dictionary key of a track is separate from its Track ID entry. Without dictKey it is the
    // running count, so the first three tracks get "1", "2" and "3" whatever their ids. The count
    // also grows when a dictKey is given.
    void addTrack(const QList<PlistEntry>& entries, const QString& dictKey = QString())
    {
        ++m_trackCount;
        const QString key = dictKey.isEmpty() ? QString::number(m_trackCount) : dictKey;
        m_tracks += QStringLiteral("\t\t<key>%1</key>\n\t\t<dict>\n").arg(key);
        m_tracks += entryLines(entries, 3);
        m_tracks += QStringLiteral("\t\t</dict>\n");
    }

    // A playlist with these keys and, when `items` is not empty, "Playlist
    // Items" with one dictionary per item.
    void addPlaylist(const QList<PlistEntry>& entries, const QList<QList<PlistEntry>>& items = {})
    {
        // The playlist's own keys sit at depth 3, inside the playlist dictionary, which sits
        // inside the Playlists array.
        m_playlists += QStringLiteral("\t\t<dict>\n") + entryLines(entries, 3);
        if (!items.isEmpty()) {
            // With no items, the "Playlist Items" key is not written at all, not written with an
            // empty array.
            m_playlists += QStringLiteral("\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n");
            for (const QList<PlistEntry>& item : items)
                m_playlists += QStringLiteral("\t\t\t\t<dict>\n") + entryLines(item, 5) + QStringLiteral("\t\t\t\t</dict>\n");
            m_playlists += QStringLiteral("\t\t\t</array>\n");
        }
        m_playlists += QStringLiteral("\t\t</dict>\n");
    }

    QByteArray bytes() const
    {
        // The header values are fixed: every library claims the same date and music folder, and
        // the Tracks dictionary is opened here and closed in the next line.
        QString text = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            "<plist version=\"1.0\">\n<dict>\n"
            "\t<key>Major Version</key><integer>1</integer>\n"
            "\t<key>Minor Version</key><integer>1</integer>\n"
            "\t<key>Date</key><date>2024-05-01T08:00:00Z</date>\n"
            "\t<key>Features</key><integer>5</integer>\n"
            "\t<key>Music Folder</key><string>file://localhost/Music/</string>\n"
            "\t<key>Tracks</key>\n\t<dict>\n");
        // Tracks always come before Playlists in the file, whatever order the add calls were made
        // in.
        text += m_tracks + QStringLiteral("\t</dict>\n\t<key>Playlists</key>\n\t<array>\n");
        text += m_playlists + QStringLiteral("\t</array>\n</dict>\n</plist>\n");
        // The XML declaration says UTF-8, so the text is encoded to match; this keeps names such
        // as "Été" readable by the importer.
        return text.toUtf8();
    }

private:
    // Each entry becomes one line: key and value element side by side, indented by depth tabs. For
    // example, stringEntry("Name", "Café 100%") at depth 3 gives three tabs, then
    // <key>Name</key><string>Café 100%</string> and a newline. toHtmlEscaped turns "&", "<", ">"
    // and quotes into entities, while "%" is left as it is.
    static QString entryLines(const QList<PlistEntry>& entries, int depth)
    {
        QString lines;
        const QString indent(depth, QLatin1Char('\t'));
        for (const PlistEntry& entry : entries) {
            lines += indent + QStringLiteral("<key>") + entry.key.toHtmlEscaped() + QStringLiteral("</key>");
            // Flag kinds are self-closing, since a property-list boolean has no text.
            if (entry.kind == QLatin1String("true") || entry.kind == QLatin1String("false"))
                lines += QStringLiteral("<%1/>\n").arg(entry.kind);
            else
                lines += QStringLiteral("<%1>%2</%1>\n").arg(entry.kind, entry.value.toHtmlEscaped());
        }
        return lines;
    }

    // Track fragments in call order, each a key followed by a dictionary.
    QString m_tracks;
    // Playlist fragments in call order, each one dictionary of the Playlists array.
    QString m_playlists;
    // Counts every addTrack call and supplies the default dictionary keys.
    int m_trackCount = 0;
};

// A library of `trackCount` tracks (ids 1000 on, mp3 files below `folder`,
// with the keys iTunes writes for a typical track) and `playlistCount`
// playlists of up to 100 tracks each.
inline QByteArray generatedLibrary(int trackCount, int playlistCount, const QString& folder)
{
    // Everything is derived from the loop index, so two calls with the same arguments give
    // identical bytes. Artists cycle over 97 names and albums over 211.
    LibraryXml library;
    for (int n = 0; n < trackCount; ++n) {
        // Ids start at 1000, and the dictionary key below is the id, so the key and the Track ID
        // agree.
        const int id = 1000 + n;
        const QString artist = QStringLiteral("Artist %1").arg(n % 97);
        const QString album = QStringLiteral("Album %1").arg(n % 211);
        // Example for n = 20: artist "Artist 20", album "Album 20", track number 20 % 14 + 1 = 7,
        // rating (20 % 6) * 20 = 40, and the Location ends in "Artist 20/Album 20/7 Song number
        // 20.mp3", percent-encoded by locationOf.
        library.addTrack({integerEntry(QStringLiteral("Track ID"), id),
                          integerEntry(QStringLiteral("Size"), 5000000 + n),
                          integerEntry(QStringLiteral("Total Time"), 180000 + n * 7),
                          integerEntry(QStringLiteral("Disc Number"), 1),
                          integerEntry(QStringLiteral("Track Number"), n % 14 + 1),
                          integerEntry(QStringLiteral("Year"), 1990 + n % 30),
                          integerEntry(QStringLiteral("BPM"), 120 + n % 10),
                          dateEntry(QStringLiteral("Date Modified"), QStringLiteral("2020-02-03T04:05:06Z")),
                          dateEntry(QStringLiteral("Date Added"), QStringLiteral("2019-03-01T10:00:00Z")),
                          integerEntry(QStringLiteral("Bit Rate"), 320),
                          integerEntry(QStringLiteral("Sample Rate"), 44100),
                          integerEntry(QStringLiteral("Play Count"), n % 40),
                          integerEntry(QStringLiteral("Play Date"), 3600000000LL + n),
                          dateEntry(QStringLiteral("Play Date UTC"), QStringLiteral("2020-01-01T12:00:00Z")),
                          integerEntry(QStringLiteral("Rating"), (n % 6) * 20),
                          stringEntry(QStringLiteral("Persistent ID"), QStringLiteral("%1").arg(id, 16, 16, QLatin1Char('0'))),
                          stringEntry(QStringLiteral("Track Type"), QStringLiteral("File")),
                          stringEntry(QStringLiteral("Name"), QStringLiteral("Song number %1").arg(n)),
                          stringEntry(QStringLiteral("Artist"), artist),
                          stringEntry(QStringLiteral("Album Artist"), artist),
                          stringEntry(QStringLiteral("Album"), album),
                          stringEntry(QStringLiteral("Genre"), QStringLiteral("House")),
                          stringEntry(QStringLiteral("Kind"), QStringLiteral("MPEG audio file")),
                          stringEntry(QStringLiteral("Location"),
                                      locationOf(QStringLiteral("%1/%2/%3/%4 Song number %5.mp3").arg(folder, artist, album).arg(n % 14 + 1).arg(n))),
                          integerEntry(QStringLiteral("File Folder Count"), 5),
                          integerEntry(QStringLiteral("Library Folder Count"), 1)},
                         QString::number(id));
    }
    // Each playlist holds min(100, trackCount) items, and the modulo keeps every id inside the
    // generated range. For example, with trackCount 16, p = 1 and k = 2: (37 + 26) % 16 = 15,
    // which gives 1015.
    for (int p = 0; p < playlistCount; ++p) {
        QList<QList<PlistEntry>> items;
        for (int k = 0; k < 100 && k < trackCount; ++k)
            items.append({integerEntry(QStringLiteral("Track ID"), 1000 + (p * 37 + k * 13) % trackCount)});
        library.addPlaylist({stringEntry(QStringLiteral("Name"), QStringLiteral("Playlist %1").arg(p)),
                             integerEntry(QStringLiteral("Playlist ID"), 50000 + p),
                             stringEntry(QStringLiteral("Playlist Persistent ID"), QStringLiteral("%1").arg(p, 16, 16, QLatin1Char('0'))),
                             flagEntry(QStringLiteral("All Items"), true)},
                            items);
    }
    // With playlistCount 0 the Playlists array is written empty, yet the file stays a complete
    // document.
    return library.bytes();
}

} // namespace itunes_test
