#pragma once
// Progress or result of the re-encoding of a recording, sent with AUDIO_encode_progress.
#include "audio/engine/types/dj_error.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>

namespace dj {

struct AudioEncodeData {
    int status = 0;         // 1 in progress, 2 finished, 3 failed
    UIDJError error;        // filled for status 3
    QString file;           // the encoded file's path
    float progress = 0.0f;  // percent

    bool operator==(const AudioEncodeData&) const = default;
};

} // namespace dj

Q_DECLARE_METATYPE(dj::AudioEncodeData)
