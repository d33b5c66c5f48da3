#pragma once
// User-facing failures: their kinds and the record that travels with them.
#include <QtCore/QMetaType>
#include <QtCore/QString>

namespace dj {

enum DJErrorEnum : int {
    DJERROR_audio_device = 0,
    DJERROR_message = 1,
    DJERROR_sample = 5,
    DJERROR_loop_sample = 6,
    DJERROR_recording = 7,
    DJERROR_track_load = 8,
    DJERROR_none = 9,      // only as a kind: clears the alert display
    DJERROR_automix = 10,
};

struct UIDJError {
    int kind = 0;       // a DJErrorEnum value
    QString text;       // the message shown
    int priority = 0;   // a smaller number is more important
    int channel = 0;

    bool operator==(const UIDJError&) const = default;
};

// Registers "DJErrorEnum" and "dj::UIDJError" for queued signals.
void registerErrorMetaTypes();

} // namespace dj

Q_DECLARE_METATYPE(dj::DJErrorEnum)
Q_DECLARE_METATYPE(dj::UIDJError)
