#pragma once
// Progress or outcome of one track analysis; also the automix position.
#include "audio/engine/types/dj_error.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>

namespace dj {

struct AudioAnalyzeData {
    int state = 0;          // 1 under way, 2 finished, 3 failed
    UIDJError error;        // filled with state 3
    QString path;
    float percent = 0.0f;   // 0..99 under way, 100 finished
    float bpm = 0.0f;       // with state 2; -1.0 when beat tracking failed
    int key = 0;            // with state 2
    bool force = false;     // with state 2
    int trackNumber = 0;    // from 1
    int trackCount = 0;
    float loudness = 0.0f;  // with state 2, LUFS
    double length = 0.0;    // with state 2, seconds of audio decoded (exact)

    bool operator==(const AudioAnalyzeData&) const = default;
};

} // namespace dj

Q_DECLARE_METATYPE(dj::AudioAnalyzeData)
