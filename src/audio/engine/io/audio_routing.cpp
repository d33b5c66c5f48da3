/*
 * Keeps the process-wide device lists current and tracks the selected output device. enumerate
 * reads the enabled devices from the sound layer, and merge folds that fresh list into the kept
 * one: devices still present keep their objects, vanished ones drop out, and new ones are
 * appended. selectOutputDeviceLocked is the only writer of current_output_device and also
 * refreshes a name snapshot under its own lock. samplerate_changed reads that snapshot, so the
 * host listener never waits on m_mutex. The other entries copy lists or the selection under
 * m_mutex, or publish the selected device's rate.
 */
#include "audio/engine/io/audio_routing.h"

#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "audio/engine/io/samplerate_changer.h"
#include "platform/sound/sound.h"
#include "platform/sound/sound_record.h"

#include <QtCore/QDebug>
#include <QtCore/QStringList>

#include <algorithm>

namespace dj::audio {

namespace {

// The snapshot of the current output device's name that the listener reads.
struct OutputNameSnapshot {
    std::mutex mutex;
    QString name;
};

OutputNameSnapshot& outputName()
{
    static OutputNameSnapshot s;
    return s;
}

// The model id without its first ":"-separated part.
QString modelIdOf(const QString& driver)
{
    // A model uid "a:b:c" gives "b:c". A uid without ":" gives an empty text.
    QStringList parts = AudioRouting::GetModelUIDfromDeviceUID(driver).split(QLatin1Char(':'));
    if (parts.size() <= 1)
        return QString();
    parts.removeFirst();
    return parts.join(QLatin1Char(':'));
}

} // namespace

bool AudioRouting::sameDevice(const AudioDevice& a, const AudioDevice& b)
{
    return a.name() == b.name() && a.driver() == b.driver() && a.kind() == b.kind() && a.isInput() == b.isInput();
}

AudioDeviceList AudioRouting::output_devices;
AudioDeviceList AudioRouting::input_devices;
int AudioRouting::current_output_device = -1;
std::mutex AudioRouting::m_mutex;

int samplerate_changed(snd::host::ObjectId device, snd::host::Property property, void* user)
{
    Q_UNUSED(user);
    std::string name;
    if (!snd::host::deviceName(device, name))
        return 0;
    const QString current = AudioRouting::currentOutputName();
    // A null snapshot means no output is selected. Any property other than the nominal rate is
    // ignored, and the host's name is compared as Latin-1 text.
    if (current.isNull() || current != QString::fromLatin1(name) || property != snd::host::Property::NominalRate)
        return 0;
    double rate = 0.0;
    // The signal is emitted only when the rate can be read, and the rate is truncated to an int.
    if (snd::host::nominalRate(device, rate)) {
        qDebug() << "samplerate_changed" << current << rate;
        emit sample_changer.samplerateChanged(int(rate));
    }
    return 0;
}

QString AudioRouting::currentOutputName()
{
    std::lock_guard lock(outputName().mutex);
    return outputName().name;
}

void AudioRouting::selectOutputDeviceLocked(int index)
{
    // Any index out of range, -1 included, clears the selection and stores a null name, which
    // currentOutputName reports as no output.
    const bool valid = index >= 0 && std::size_t(index) < output_devices.size();
    current_output_device = valid ? index : -1;
    const QString name = valid ? output_devices[std::size_t(index)]->name() : QString();
    std::lock_guard lock(outputName().mutex);
    outputName().name = name;
}

QSharedPointer<AudioDevice> AudioRouting::currentOutputDeviceLocked()
{
    if (current_output_device < 0 || std::size_t(current_output_device) >= output_devices.size())
        return {};
    return output_devices[std::size_t(current_output_device)];
}

QSharedPointer<AudioDevice> AudioRouting::getCurrentOutputDevice()
{
    std::lock_guard lock(m_mutex);
    return currentOutputDeviceLocked();
}

AudioDeviceList AudioRouting::copyOutputDevices()
{
    std::lock_guard lock(m_mutex);
    return output_devices;
}

AudioDeviceList AudioRouting::copyInputDevices()
{
    std::lock_guard lock(m_mutex);
    return input_devices;
}

void AudioRouting::GetDevices()
{
    std::lock_guard lock(m_mutex);
    getDevicesLocked();
}

void AudioRouting::getDevicesLocked()
{
    // Merging can shift indices, so the old selection is dropped rather than left pointing at a
    // different device.
    selectOutputDeviceLocked(-1);
    merge(output_devices, enumerate(false));
    merge(input_devices, enumerate(true));
}

AudioDeviceList AudioRouting::enumerate(bool input)
{
    AudioDeviceList fresh;
    const auto read = input ? &snd::recordGetDeviceInfo : &snd::deviceGetInfo;
    snd::DeviceInfo info;
    // Output devices are read from index 1 and recording devices from index 0. The loop ends at
    // the first index the layer does not return.
    for (int i = input ? 0 : 1; read(i, info); ++i) {
        if (!info.enabled)
            continue;
        const QString driver = QString::fromLatin1(info.driver);
        fresh.push_back(QSharedPointer<AudioDevice>::create(QString::fromStdString(info.name),
                                                            QString::fromLatin1(info.name), driver,
                                                            modelIdOf(driver), AudioDeviceTypeEnum::Default, -1,
                                                            input));
    }
    return fresh;
}

void AudioRouting::merge(AudioDeviceList& kept, AudioDeviceList fresh)
{
    if (kept.empty()) {
        kept = std::move(fresh);
        return;
    }
    auto listedIn = [](const AudioDeviceList& list, const AudioDevice& d) {
        return std::any_of(list.begin(), list.end(), [&](const auto& other) { return sameDevice(*other, d); });
    };
    // Works in two passes: kept devices absent from the fresh list are removed, then fresh devices
    // not already kept are appended. Kept [A,B] and fresh [B,C] give [B,C], where B is the old
    // object.
    std::erase_if(kept, [&](const auto& d) { return !listedIn(fresh, *d); });
    for (auto& d : fresh) {
        if (!listedIn(kept, *d))
            kept.push_back(std::move(d));
    }
}

void AudioRouting::readAudioOutputParams(cfg_sound_params& params)
{
    // The flag is cleared even without a current device, in which case the rate is left as it was.
    params.flag = false;
    const QSharedPointer<AudioDevice> current = getCurrentOutputDevice();
    if (!current)
        return;
    const int rate = current->GetSamplingRate();
    params.sample_rate = rate;
    global_settings.sound_params.update([rate](cfg_sound_params& p) { p.sample_rate = rate; });
}

void AudioRouting::saveAudioOutputParams(const cfg_sound_params& params)
{
    settings_manager::instance()->set_property(SETTINGS_audio, QStringLiteral("outputs-samplerate"),
                                               QString::number(params.sample_rate));
}

bool AudioRouting::chooseDefaultOutput(const QString& controllerIds, const QString& modelNames)
{
    // Works on a copy, so the USB check and the settings write run without m_mutex.
    const AudioDeviceList outputs = copyOutputDevices();
    if (outputs.empty() || !isConsolePresent(controllerIds))
        return false;
    const QStringList models = modelNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Devices are tried in list order, and name containment is case-sensitive. With no model
    // names, nothing matches and the result is false.
    for (const auto& device : outputs) {
        const bool carries = std::any_of(models.begin(), models.end(),
                                         [&](const QString& m) { return device->name().contains(m); });
        if (!carries)
            continue;
        settings_manager::instance()->set_property(
            SETTINGS_audio, QStringLiteral("default-output"), defaultOutputText(*device));
        return true;
    }
    return false;
}

} // namespace dj::audio
