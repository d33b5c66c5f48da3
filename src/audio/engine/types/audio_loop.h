#pragma once
// Loop state of a deck, sent with AUDIO_loop.
#include <QtCore/QMetaType>

namespace dj {

struct AUDIOLoop {
    double start = -1.0;   // seconds; -1.0 without a loop
    double length = 0.0;   // seconds
    double beats = 1.0;    // length in beats

    bool operator==(const AUDIOLoop&) const = default;
};

} // namespace dj

Q_DECLARE_METATYPE(dj::AUDIOLoop)
