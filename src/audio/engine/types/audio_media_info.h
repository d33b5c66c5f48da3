#pragma once
// The media information (tags and format) of one audio file.
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtGui/QImage>

namespace dj {

struct AudioMediaInfo {
    int id = 0;  // set by its producer (the deck keeps its id here)
    QString path;
    QString fileName;
    QString artist;
    QString title;
    QString album;
    QString genre;
    QString year;         // decimal year
    QString comment;
    QString trackNumber;  // decimal
    QString composer;
    QString albumArtist;
    float bpm = 0.0f;
    double length = 0.0;  // seconds
    double bitrate = 0.0; // kbit/s
    float sampleRate = 0.0f;
    QImage cover;         // embedded picture

    // Equal when texts, numbers and covers are; `id` and `comment` are not compared.
    bool operator==(const AudioMediaInfo& other) const;
};

} // namespace dj

Q_DECLARE_METATYPE(dj::AudioMediaInfo)
