#pragma once
// Meter readings sent with AUDIO_visuals.
#include <QtCore/QMetaType>

namespace dj {

struct VisualsSource {
    float unused = 0.0f;           // stays 0
    float cpuLoad = 0.0f;          // 0..1
    float battery = 0.0f;          // 0..1
    float leftLevels[2] = {};      // output level of deck 1, deck 2 (index = channel - 1)
    float rightLevels[2] = {};
    float reserved[2] = {};        // always 0

    bool operator==(const VisualsSource&) const = default;
};

} // namespace dj

Q_DECLARE_METATYPE(dj::VisualsSource)
