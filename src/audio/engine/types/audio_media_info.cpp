/*
 * Compares two AudioMediaInfo records field by field: texts first, then numbers, then the cover
 * image; id and comment never take part.
 */
#include "audio/engine/types/audio_media_info.h"

namespace dj {

namespace {

bool sameTexts(const AudioMediaInfo& a, const AudioMediaInfo& b)
{
    return a.path == b.path && a.fileName == b.fileName && a.artist == b.artist
        && a.title == b.title && a.album == b.album && a.genre == b.genre && a.year == b.year
        && a.trackNumber == b.trackNumber && a.composer == b.composer
        && a.albumArtist == b.albumArtist;
}

bool sameNumbers(const AudioMediaInfo& a, const AudioMediaInfo& b)
{
    // Floats compare exactly, so a bpm of 120.0 against 120.01 makes the records unequal.
    return a.bpm == b.bpm && a.length == b.length && a.bitrate == b.bitrate
        && a.sampleRate == b.sampleRate;
}

} // namespace

bool AudioMediaInfo::operator==(const AudioMediaInfo& other) const
{
    return sameTexts(*this, other) && sameNumbers(*this, other) && cover == other.cover;
}

} // namespace dj
