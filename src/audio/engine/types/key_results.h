#pragma once
// Musical key of one track.
#include <QtCore/QMetaType>
#include <QtCore/QString>

namespace dj {

struct AUDIOKeyResults {
    int key = -1;              // -1 none; 0..11 major A..G#, 12..23 minor
    float keyStrength = 0.0f;
    float tuningHz = 0.0f;     // tuning reference frequency
    QString path;
    bool force = false;        // store even when the track has a key

    bool operator==(const AUDIOKeyResults&) const = default;
};

} // namespace dj

Q_DECLARE_METATYPE(dj::AUDIOKeyResults)
