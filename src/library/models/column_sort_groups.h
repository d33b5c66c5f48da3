#pragma once
// The columns that the track tables sort alike: free texts, and dates stored
// as the library writes them.
#include "app/vocabulary/vocabulary.h"

namespace dj::dbase {

inline bool isFreeTextColumn(int column)
{
    switch (column) {
    case COLUMN_title:
    case COLUMN_artist:
    case COLUMN_genre:
    case COLUMN_album:
    case COLUMN_comment:
    case COLUMN_composer:
    case COLUMN_album_artist:
    case COLUMN_drive:
    case COLUMN_file_path:
    case COLUMN_file_name:
    case COLUMN_absolute_path:
    case COLUMN_file_type: return true;
    default: return false;
    }
}

inline bool isDateColumn(int column)
{
    return column == COLUMN_file_date || column == COLUMN_first_played || column == COLUMN_last_played ||
           column == COLUMN_first_seen;
}

}  // namespace dj::dbase
