#pragma once
// The process-wide audio device lists, the current output device and the
// device services that the engine and the audio settings page share. The page
// derives from this class, so its historical names (settings_audio::GetDevices,
// settings_audio::output_devices, ...) resolve here; the engine calls it
// directly.
//
// Locking: the lists and the selection are touched only under m_mutex (not
// recursive). Code outside a read of the routes copies what it needs under it
// (copyOutputDevices(), getCurrentOutputDevice()). No public entry that takes
// m_mutex calls another that does; the inner forms (…Locked) are for code that
// already holds it. The rate listener never waits for m_mutex: it compares
// against a snapshot of the current output device's name kept under a small
// lock of its own.
#include "audio/engine/io/audio_device.h"
#include "audio/engine/io/audio_element.h"
#include "audio/engine/io/console_detection.h"
#include "audio/engine/io/host_audio_services.h"
#include "audio/engine/types/cfg_sound_params.h"
#include "audio/engine/types/dj_error.h"

#include <QtCore/QSharedPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <mutex>
#include <vector>

namespace dj::audio {

using AudioDeviceList = std::vector<QSharedPointer<AudioDevice>>;

// The host services' listener of the current output device's nominal rate:
// emits sample_changer's samplerateChanged(rate) when `device` is the current
// output device and `property` its nominal rate. Returns 0.
int samplerate_changed(snd::host::ObjectId device, snd::host::Property property, void* user);

class AudioRouting : public HostAudioServices, public ConsoleDetection {
public:
    // Enabled output devices of the layer (from index 1) and recording devices
    // (from index 0), in the layer's order. A listed device keeps its object
    // for as long as it exists; new devices come last.
    static AudioDeviceList output_devices;
    static AudioDeviceList input_devices;
    // Index into output_devices of the current output device; -1 for none.
    // Change it only with selectOutputDeviceLocked().
    static int current_output_device;
    static std::mutex m_mutex;

    // Lists the devices again (under m_mutex); the selection becomes -1.
    static void GetDevices();
    // The current output device, or null.
    static QSharedPointer<AudioDevice> getCurrentOutputDevice();
    static AudioDeviceList copyOutputDevices();
    static AudioDeviceList copyInputDevices();

    // Clears the flag; with a current output device, the parameters' rate and
    // the hub's sound parameters' rate become that device's rate.
    static void readAudioOutputParams(cfg_sound_params& params);
    // Stores "outputs-samplerate".
    static void saveAudioOutputParams(const cfg_sound_params& params);

    // When a controller of `controllerIds` is attached, the first output
    // device whose name contains one of `modelNames` becomes the stored
    // "default-output". True when a device was stored.
    static bool chooseDefaultOutput(const QString& controllerIds = kControllerIds,
                                    const QString& modelNames = kModelNames);

    // The name that the rate listener compares with (null: no current output).
    static QString currentOutputName();

    // The routes of the settings (category audio) that fit the devices listed
    // now, under m_mutex for the whole read: lists the devices again, selects
    // the stored "default-output" (else the first output device), keeps the
    // stored routes on the selected device and on the inputs of the same
    // hardware (none with `defaultsOnly`), builds the default routes when none
    // remain, and publishes the selected device's rate as the sound
    // parameters' rate. Status kind DJERROR_none, or DJERROR_audio_device
    // (list empty, nothing written) when there is no output device.
    static UIDJError readAudioElements(std::vector<AudioElement>& list, bool defaultsOnly);
    // Stores the selected output device and the routes; nothing without a
    // selected output device.
    static void saveAudioElements(std::vector<AudioElement> list);

protected:
    // Inner forms; the caller holds m_mutex.
    static void getDevicesLocked();
    static QSharedPointer<AudioDevice> currentOutputDeviceLocked();
    static void selectOutputDeviceLocked(int index);
    // The "default-output" text of a device: name;driver;kind.
    static QString defaultOutputText(const AudioDevice& device);

private:
    // Equal names, driver texts, kinds and input flags.
    static bool sameDevice(const AudioDevice& a, const AudioDevice& b);
    static int findDefaultOutputLocked(const QStringList& parts);
    static AudioElementList readStoredElementsLocked(const AudioDevice& selected);
    static AudioElementList defaultElementsLocked(const QSharedPointer<AudioDevice>& selected);
    static AudioDeviceList enumerate(bool input);
    static void merge(AudioDeviceList& kept, AudioDeviceList fresh);
};

} // namespace dj::audio
