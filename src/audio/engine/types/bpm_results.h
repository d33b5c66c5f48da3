#pragma once
// Tempo and beat grid of one track.
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVector>

namespace dj {

struct BeatInfo {
    double time = 0.0;        // seconds from the start of the track
    float tempo = 0.0f;       // local tempo in BPM
    float confidence = 0.0f;  // 0..1

    bool operator==(const BeatInfo&) const = default;
};

struct AUDIOBPMResults {
    double bpm = 90.0;
    double gridOffset = 0.0;  // seconds, from manual grid moves
    QVector<BeatInfo> beats;  // in time order
    int timeSignature = -1;   // beats per bar
    int firstDownbeat = -1;   // index of the first downbeat, modulo the bar
    QString path;
    bool force = false;       // store even where the library keeps its own values

    bool operator==(const AUDIOBPMResults&) const = default;
};

} // namespace dj

Q_DECLARE_METATYPE(dj::BeatInfo)
Q_DECLARE_METATYPE(dj::AUDIOBPMResults)
