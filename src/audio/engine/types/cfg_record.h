#pragma once
// Recording options: where and how the master mix is recorded, and the
// live-input recording buffer of the decks (keys of category "audio").
#include <QtCore/QMetaType>
#include <QtCore/QString>

namespace dj {

struct cfg_record {
    double file_size = 0.0;   // split size in kilobytes ("record-file-size")
    QString directory;        // recording folder ("record-directory")
    QString filename;         // base file name ("record-filename")
    bool direct_mode = true;  // live-input direct recording ("record-direct-mode")
    int buffer_size = 200;    // live-input buffer in megabytes ("record-buffer-size")
    QString encoder;          // external MP3 encoder ("record-encoder")
    int format = 0;           // 0 wave, 1 mp3 ("record-format")
    int bitrate = 0;          // kbit/s ("record-bitrate")
    int quality = 0;          // Ogg Vorbis quality 1..10 ("encoding-quality")

    bool operator==(const cfg_record&) const = default;
};

} // namespace dj

Q_DECLARE_METATYPE(dj::cfg_record)
