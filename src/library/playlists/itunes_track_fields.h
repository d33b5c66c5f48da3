#pragma once
// The fields of one track of the iTunes library, collected key by key from
// the track's dictionary and turned into a library record at its end.
#include "library/db/track/track.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <utility>

namespace dj::dbase {

// A text of the library file with its percent escapes decoded: the escaped
// bytes and the UTF-8 bytes of the other characters read together as UTF-8.
// A text without "%" stays as it is; a "%" not followed by two hexadecimal
// digits stays a "%".
QString decodeItunesText(const QString& value);

// The local path of a "Location" value: "file://localhost" taken off the
// front, the escapes decoded, every "file://" left removed, "/" separators.
QString itunesLocationPath(const QString& location);

class ItunesTrackFields {
public:
    // Takes the value of one key of the track's dictionary; unknown keys are
    // ignored.
    void addKey(const QString& key, const QString& value);
    // The iTunes id: -1 until a "Track ID" key, 0 for one that is no number.
    int id() const { return m_id; }
    // The record (not in the database) with every column the keys gave, File
    // Path, File Name and File date derived from the location, and the
    // location's escapes of escapeHTMLAttr decoded; null when the File Type
    // is not a supported audio suffix.
    TrackPtr toTrack() const;

private:
    void setLocation(const QString& location);

    int m_id = -1;
    QList<std::pair<int, QString>> m_columns;
    QString m_absolutePath;
    QString m_fileType;
};

} // namespace dj::dbase
