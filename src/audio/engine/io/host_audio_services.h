#pragma once
// The host device services as the audio settings and the engine use them:
// a device by name, a device's model id, whether two devices belong to the
// same hardware, and setting a device's nominal rate. (The names keep their
// historical "Mac" spelling; the services are the sound layer's snd::host.)
#include "platform/sound/host_devices.h"

#include <QtCore/QString>

#include <string>

namespace dj::audio {

// The text of a host string (UTF-8); an empty string gives a null text.
QString toQString(const std::string& s);

class HostAudioServices {
public:
    // The first device whose name, read as Latin-1, equals `name`; 0 if none.
    static snd::host::ObjectId GetMacAudioDeviceFromName(const QString& name);
    // The model id of the device with this unique id; a null text if none.
    static QString GetModelUIDfromDeviceUID(const QString& uid);
    // Whether the second device is among the first one's related devices.
    static bool are_devices_related(const QString& uid1, const QString& uid2);
    // Sets the device's nominal rate; a debug line either way.
    static bool SetMacDeviceSamplerate(snd::host::ObjectId device, int rate);
};

} // namespace dj::audio
