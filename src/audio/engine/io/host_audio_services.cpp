/*
 * Finds host audio devices, either by scanning snd::host::devices() or by resolving unique ids,
 * and sets a device's nominal rate. Every function is static and keeps no state between calls. A
 * host query that fails for one device only skips that device; the search goes on, and the first
 * device that answers and matches wins.
 */
#include "audio/engine/io/host_audio_services.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <vector>

namespace dj::audio {

QString toQString(const std::string& s)
{
    // An empty host string becomes a null QString, which Qt still compares as equal to an empty
    // text.
    return s.empty() ? QString() : QString::fromStdString(s);
}

snd::host::ObjectId HostAudioServices::GetMacAudioDeviceFromName(const QString& name)
{
    for (const snd::host::ObjectId device : snd::host::devices()) {
        std::string deviceName;
        // A device whose name cannot be read is passed over, not treated as an error.
        if (snd::host::deviceName(device, deviceName) && QString::fromLatin1(deviceName) == name)
            return device;
    }
    return snd::host::kNoObject;
}

QString HostAudioServices::GetModelUIDfromDeviceUID(const QString& uid)
{
    for (const snd::host::ObjectId device : snd::host::devices()) {
        std::string deviceUid;
        std::string model;
        // Both ids must be readable: a device whose unique id matches but whose model cannot be
        // read is skipped, and the scan goes on.
        if (snd::host::deviceUid(device, deviceUid) && toQString(deviceUid) == uid &&
            snd::host::modelUid(device, model))
            return toQString(model);
    }
    return QString();
}

bool HostAudioServices::are_devices_related(const QString& uid1, const QString& uid2)
{
    const snd::host::ObjectId first = snd::host::deviceForUid(uid1.toStdString());
    const snd::host::ObjectId second = snd::host::deviceForUid(uid2.toStdString());
    std::vector<snd::host::ObjectId> related;
    // An unknown id on either side, or a failed related-device query, answers false, the same as
    // unrelated devices.
    if (first == snd::host::kNoObject || second == snd::host::kNoObject ||
        !snd::host::relatedDevices(first, related))
        return false;
    return std::find(related.begin(), related.end(), second) != related.end();
}

bool HostAudioServices::SetMacDeviceSamplerate(snd::host::ObjectId device, int rate)
{
    if (snd::host::setNominalRate(device, double(rate))) {
        qDebug() << "new samplerate set: " << rate;
        return true;
    }
    qDebug() << "new samplerate not set: " << rate;
    return false;
}

} // namespace dj::audio
