/*
 * Turns AudioMediaInfo into (column, text) pairs: tag texts pass through unchanged, and numbers go
 * through columnNumberText.
 */
#include "library/db/media_info_columns.h"

#include "library/db/track/track.h"

namespace dj::dbase {

// Six significant digits: 123.4567 gives "123.457", and 1234567 switches to exponent form,
// "1.23457e+06".
QString columnNumberText(double value) { return QString::number(value, 'g', 6); }

QList<std::pair<int, QString>> mediaInfoColumns(const AudioMediaInfo& info)
{
    return {
        {COLUMN_artist, info.artist},
        {COLUMN_title, info.title},
        {COLUMN_album, info.album},
        {COLUMN_genre, info.genre},
        {COLUMN_year, info.year},
        {COLUMN_comment, info.comment},
        {COLUMN_tracknumber, info.trackNumber},
        {COLUMN_composer, info.composer},
        {COLUMN_album_artist, info.albumArtist},
        {COLUMN_bpm, columnNumberText(double(info.bpm))},
        {COLUMN_length, columnNumberText(info.length)},
        {COLUMN_bitrate, columnNumberText(info.bitrate)},
    };
}

}  // namespace dj::dbase
