#pragma once
// The process-wide cache of device information: channel counts and latency
// per device, so that listing the devices does not probe each device every
// time. Records live until the program ends; the cache has its own lock.
#include "audio/engine/io/audio_device_type.h"

#include <QtCore/QString>

#include <optional>

namespace dj::audio {

struct Device {
    QString name;
    QString driver;
    QString modelId;
    AudioDeviceTypeEnum kind = AudioDeviceTypeEnum::Default;
    bool input = false;
    int outputChannels = 0;
    int inputChannels = 0;
    int latency = 0;  // milliseconds
};

// The first record of this kind and direction whose driver equals `driver`
// ignoring case; with an empty driver, whose name equals `name` ignoring case.
// A copy: the record itself may be updated by another thread.
std::optional<Device> get_device_cached(AudioDeviceTypeEnum kind, bool input, const QString& name,
                                        const QString& driver);

// Stores the values in the record found as above, or in a new one. Nothing is
// stored when both channel counts are 0.
void cache_device(AudioDeviceTypeEnum kind, bool input, const QString& name, const QString& driver,
                  const QString& modelId, int outputChannels, int inputChannels, int latency);

// Empties the cache (tests start from an empty cache).
void clear_cache_devices();

} // namespace dj::audio
