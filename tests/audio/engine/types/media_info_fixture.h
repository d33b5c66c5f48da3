/*
 * Builds a media record whose members all differ from their defaults and from the values the
 * equality rows write. For example, year is 2004 against 2005 and sample rate is 48000 against
 * 44100, so each row's change really alters its member.
 */
#pragma once
// A media record with every member set and a small cover.
#include "audio/engine/types/audio_media_info.h"

#include <QtGui/QColor>

namespace orvane::test::engine {

inline dj::AudioMediaInfo filledMediaInfo()
{
    dj::AudioMediaInfo info;
    info.id = 1;
    info.path = QStringLiteral("/music/track.mp3");
    info.fileName = QStringLiteral("track.mp3");
    info.artist = QStringLiteral("Artist");
    info.title = QStringLiteral("Title");
    info.album = QStringLiteral("Album");
    info.genre = QStringLiteral("Techno");
    info.year = QStringLiteral("2004");
    info.comment = QStringLiteral("great");
    info.trackNumber = QStringLiteral("3");
    info.composer = QStringLiteral("Composer");
    info.albumArtist = QStringLiteral("Album Artist");
    info.bpm = 130.0f;
    info.length = 240.5;
    info.bitrate = 192.0;
    info.sampleRate = 48000.0f;
    // A 2×2 image, so that the pixel at (1, 1) repainted by the equality test exists.
    info.cover = QImage(2, 2, QImage::Format_RGB32);
    info.cover.fill(QColor(Qt::blue));
    return info;
}

} // namespace orvane::test::engine
