#pragma once
// Output parameters of the audio outputs: sample rate and latency.
#include <QtCore/QMetaType>

namespace dj {

struct cfg_sound_params {
    int sample_rate = 44100;  // Hz ("outputs-samplerate")
    int reserved = 0;         // kept for the record layout; nothing reads it
    int latency = -1;         // -1: the device's own latency
    bool flag = false;        // cleared when the parameters are read from the device

    bool operator==(const cfg_sound_params&) const = default;
};

} // namespace dj

Q_DECLARE_METATYPE(dj::cfg_sound_params)
