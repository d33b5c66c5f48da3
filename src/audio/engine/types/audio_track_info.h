#pragma once
// The engine's record of one track as the library hands it to a deck.
#include "audio/engine/types/audio_media_info.h"
#include "audio/engine/types/bpm_results.h"
#include "audio/engine/types/key_results.h"

#include <QtCore/QMetaType>
#include <QtCore/QVector>

namespace dj {

struct AUDIOTrackInfo {
    AudioMediaInfo mediaInfo;     // its path is the track's path
    AUDIOBPMResults bpmResults;
    QVector<double> beats;        // beat times in seconds
    int gridValue = -1;           // time signature; the first grid int of the rebuilt BPM results
    AUDIOKeyResults keyResults;   // sent as AUDIO_key_results when the track opens
    double gridOffset = -1.0;     // seconds
    bool mediaInfoRead = false;   // the library has read the file's media information;
                                  // the first-beat command reads it too
    float loudness = 0.0f;        // LUFS; -9999.0 when not measured

    bool operator==(const AUDIOTrackInfo&) const = default;
};

} // namespace dj

Q_DECLARE_METATYPE(dj::AUDIOTrackInfo)
