#include "library/playlists/itunes_track_fields.h"

#include "app/base/universal_separators.h"
#include "library/db/track/track_dates.h"
#include "library/models/types/supported_files.h"
#include "library/models/types/text_formatting.h"

#include <QtCore/QByteArray>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>

namespace dj::dbase {

namespace {

struct ItunesColumnKey {
    int column;
    bool decoded;
};

// The keys whose value goes into one column as it stands or decoded.
const QHash<QString, ItunesColumnKey>& itunesColumnKeys()
{
    static const QHash<QString, ItunesColumnKey> keys{
        {QStringLiteral("Name"), {COLUMN_title, true}},
        {QStringLiteral("Artist"), {COLUMN_artist, true}},
        {QStringLiteral("Album Artist"), {COLUMN_album_artist, true}},
        {QStringLiteral("Album"), {COLUMN_album, true}},
        {QStringLiteral("Genre"), {COLUMN_genre, true}},
        {QStringLiteral("Comments"), {COLUMN_comment, true}},
        {QStringLiteral("Year"), {COLUMN_year, false}},
        {QStringLiteral("BPM"), {COLUMN_bpm, false}},
        {QStringLiteral("Play Count"), {COLUMN_play_count, false}},
        {QStringLiteral("Play Date"), {COLUMN_last_played, false}},
        {QStringLiteral("Size"), {COLUMN_file_size, false}},
        {QStringLiteral("Bit Rate"), {COLUMN_bitrate, false}},
    };
    return keys;
}

// "Date Added" in the library's own date text, so that the First Seen
// column sorts by it: the file writes ISO 8601 ("2019-03-01T10:00:00Z"); a
// value already in the library's form is kept, any other text as it stands.
QString itunesFirstSeenText(const QString& value)
{
    if (parseTrackDate(value).isValid())
        return value;
    const QDateTime added = QDateTime::fromString(value, Qt::ISODate);
    return added.isValid() ? trackDateText(added) : value;
}

// The suffix of the path, lower case: the whole path when it has no ".",
// nothing (a null text) when it ends with ".".
QString itunesSuffixOf(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return path.toLower();
    if (dot == path.size() - 1)
        return QString();
    return path.mid(dot + 1).toLower();
}

int itunesHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

QString decodeItunesText(const QString& value)
{
    if (!value.contains(QLatin1Char('%')))
        return value;
    // Byte by byte: Qt's own percent decoding takes any two characters
    // after a "%" as digits. The value's UTF-8 bytes, not its Latin-1 ones:
    // a letter beside an escape ("é", or one beyond Latin-1) would come out
    // as a replacement character.
    const QByteArray bytes = value.toUtf8();
    QByteArray decoded;
    decoded.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int high = bytes[i] == '%' && i + 2 < bytes.size() ? itunesHexDigit(bytes[i + 1]) : -1;
        const int low = high >= 0 ? itunesHexDigit(bytes[i + 2]) : -1;
        if (low >= 0) {
            decoded.append(char(high * 16 + low));
            i += 2;
        } else {
            decoded.append(bytes[i]);
        }
    }
    return QString::fromUtf8(decoded);
}

QString itunesLocationPath(const QString& location)
{
    static const QString localhost = QStringLiteral("file://localhost");
    QString path = location.startsWith(localhost) ? location.mid(localhost.size()) : location;
    path = decodeItunesText(path);
    path.remove(QStringLiteral("file://"));
    return toUniversalSeparators(path);
}

void ItunesTrackFields::addKey(const QString& key, const QString& value)
{
    const auto simple = itunesColumnKeys().constFind(key);
    if (simple != itunesColumnKeys().constEnd()) {
        m_columns.append({simple->column, simple->decoded ? decodeItunesText(value) : value});
    } else if (key == QLatin1String("Track ID")) {
        m_id = value.toInt();
    } else if (key == QLatin1String("Total Time")) {
        m_columns.append({COLUMN_length, QString::number(double(value.toLongLong() / 1000), 'g', 6)});
    } else if (key == QLatin1String("Rating")) {
        m_columns.append({COLUMN_rating, QString::number(value.toInt() / 10)});
    } else if (key == QLatin1String("Date Added")) {
        m_columns.append({COLUMN_first_seen, itunesFirstSeenText(value)});
    } else if (key == QLatin1String("Location")) {
        setLocation(value);
    }
}

void ItunesTrackFields::setLocation(const QString& location)
{
    m_absolutePath = itunesLocationPath(location);
    const QString suffix = itunesSuffixOf(m_absolutePath);
    if (!suffix.isNull())
        m_fileType = suffix;
}

TrackPtr ItunesTrackFields::toTrack() const
{
    if (!isSuppordetExtension(m_fileType))
        return TrackPtr();
    QList<std::pair<int, QString>> columns = m_columns;
    const qsizetype slash = m_absolutePath.lastIndexOf(QLatin1Char('/'));
    if (slash > 0) {
        columns.append({COLUMN_file_path, m_absolutePath.left(slash)});
        columns.append({COLUMN_file_name, m_absolutePath.mid(slash + 1)});
    }
    columns.append({COLUMN_file_date, trackDateText(QFileInfo(m_absolutePath).lastModified())});
    columns.append({COLUMN_absolute_path, unescapeHTMLAttr(m_absolutePath)});
    columns.append({COLUMN_file_type, m_fileType});
    auto track = TrackPtr::create(false);
    track->setColumns(columns);
    track->SetDates();
    return track;
}

} // namespace dj::dbase
