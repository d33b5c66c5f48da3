/*
 * Gives a snapshot's columns by number and the stored forms of its four path columns, each passing
 * through storedPathForm with the snapshot's own Drive and relative flag.
 */
#include "library/db/track/track_snapshot.h"

namespace dj::dbase {

QString storedPathForm(const QString& text, const QString& drive, bool pathIsRelative)
{
    if (!pathIsRelative || drive.isEmpty())
        return text;
    QString stored = text;
    // replace() works on the copy, so `text` is untouched; for Drive "E:" the text
    // "E:/music/a.mp3" becomes "#/music/a.mp3".
    return stored.replace(drive, QStringLiteral("#"), Qt::CaseSensitive);
}

QString TrackSnapshot::column(int k) const
{
    // An out-of-range number gives a null QString rather than reading past the array.
    if (k < 0 || k >= ColumnCount)
        return {};
    return columns[static_cast<std::size_t>(k)];
}

QString TrackSnapshot::storedColumn(int k) const
{
    return storedPathForm(column(k), column(COLUMN_drive), pathIsRelative);
}

QString TrackSnapshot::absolutepath_2_db() const
{
    return storedColumn(COLUMN_absolute_path);
}

QString TrackSnapshot::filepath_2_db() const
{
    return storedColumn(COLUMN_file_path);
}

QString TrackSnapshot::drive_2_db() const
{
    // For a relative track the Drive column itself turns into "#", since the drive replaces
    // itself.
    return storedColumn(COLUMN_drive);
}

QString TrackSnapshot::coverimage_2_db() const
{
    return storedColumn(COLUMN_coverimage);
}

} // namespace dj::dbase
