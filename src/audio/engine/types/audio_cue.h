#pragma once
// A cue point, sent with AUDIO_cue_set and AUDIO_cue_deleted.
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace dj {

struct AudioCue {
    QString file;          // the track's path
    int number = 0;
    double seconds = 0.0;
    qint64 position = 0;   // sample frames
    QString name;

    bool operator==(const AudioCue&) const = default;
};

} // namespace dj

Q_DECLARE_METATYPE(dj::AudioCue)
