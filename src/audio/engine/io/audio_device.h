#pragma once
// One sound card direction of the engine: an output device or a recording
// device of the sound layer. It is identified across runs by its name and
// driver text (the device's unique id), finds its current index in the
// layer's lists, initialises and releases it, and knows its channel counts,
// latency (milliseconds) and rate.
//
// Held only through QSharedPointer and never copied: destroying the object
// closes the device. Names, driver, model id and kind never change after
// construction; the rest are atomics, since the engine thread initialises
// and closes a device while the settings page reads the same object.
#include "audio/engine/io/audio_device_type.h"

#include <QtCore/QSharedPointer>
#include <QtCore/QString>

#include <atomic>
#include <mutex>

namespace dj::audio {

class AudioDevice {
public:
    AudioDevice();
    // Fills channel counts and latency from the cache, or from the device
    // itself on a miss (and caches them).
    AudioDevice(const QString& displayName, const QString& name, const QString& driver, const QString& modelId,
                AudioDeviceTypeEnum kind, int index, bool input);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // New device objects for the layer's default output or recording device
    // (the last enabled device flagged default); an empty device without one.
    // The index stays -1 until `init`: an object that did not open the
    // device never frees it.
    static QSharedPointer<AudioDevice> createDefaultOutput();
    static QSharedPointer<AudioDevice> createDefaultInput();

    const QString& displayName() const { return m_displayName; }
    const QString& name() const { return m_name; }
    const QString& driver() const { return m_driver; }
    const QString& modelId() const { return m_modelId; }
    AudioDeviceTypeEnum kind() const { return m_kind; }
    int index() const { return m_index.load(); }
    bool isInput() const { return m_input.load(); }
    void setInput(bool input) { m_input.store(input); }
    int inputChannels() const { return m_inputChannels.load(); }
    int outputChannels() const { return m_outputChannels.load(); }
    int openedRate() const { return m_openedRate.load(); }

    // Resolves and initialises the device. `name`, `driver` and `kind` must be
    // this device's own (they identify it); another identity is refused.
    bool init(int rate, const QString& name, const QString& driver, AudioDeviceTypeEnum kind, bool input,
              bool already);
    void close();
    // Makes the device current for the calling thread: 1 done, 0 failed, -1
    // not resolved.
    int setContext();

    int GetLatency() const { return m_latency.load(); }  // milliseconds
    bool SetLatency();
    int GetSamplingRate();
    bool CanSampleRate(int) const { return true; }
    bool SetSamplingRate(int) { return false; }
    void getChans();
    bool isOutputDeviceActive();
    bool setDeviceVolume(float v);
    float getDeviceVolume();

    static int GetDeviceId(const QString& name, const QString& driver);
    static int GetRecordDeviceId(const QString& name, const QString& driver);
    static int GetDeviceIdByName(const char* name);
    static int GetRecordDeviceIdByName(const char* name);
    static int GetDeviceIdByDriver(const char* driver);
    static int GetRecordDeviceIdByDriver(const char* driver);
    // The layer's name of that index, or an empty text.
    static QByteArray GetDeviceName(int index);
    static QByteArray GetRecordDeviceName(int index);
    static int GetDefaultOutputDeviceId();
    static int GetDefaultInputDeviceId();
    // 0 failed, 1 initialised now, 2 was already initialised.
    static int InitOutputDevice(int index, bool noLatency);
    static int InitInputDevice(int index);
    static int InitOutputDevice(const char* name);
    static int InitInputDevice(const char* name);

    // The ASIO and WASAPI kinds do not exist on this platform.
    static bool InitASIODevice(int) { return false; }
    static bool InitASIODevice(const char*) { return false; }
    static bool InitWASAPIDevice(int) { return false; }
    static int GetASIODeviceId(const char*) { return -1; }
    static int GetWASAPIOutputDeviceId(const char*) { return -1; }
    static int GetWASAPIInputDeviceId(const char*) { return -1; }
    static int GetFirstAsioDeviceId() { return -1; }
    static const char* GetASIODeviceName(int) { return nullptr; }
    static void create_talmonde_device(int) {}

    // Held around every initialisation of a device by the layer; a probe
    // that initialises a recording device holds it until it has freed it.
    static std::mutex m_init_mutex;

private:
    bool isDefaultKind() const { return m_kind == AudioDeviceTypeEnum::Default; }
    void extractInfo();
    static int initInputDeviceLocked(int index);
    static int initOutputDeviceLocked(int index);
    // Rate and input channels of a recording device, initialising it for the
    // read when nobody has; under m_init_mutex.
    static bool probeRecordDevice(int index, int& rate, int& inputChannels);
    static int findMicInput();

    const QString m_displayName;
    const QString m_name;
    const QString m_driver;
    const QString m_modelId;
    const AudioDeviceTypeEnum m_kind = AudioDeviceTypeEnum::Default;
    std::atomic<int> m_index{-1};
    std::atomic<bool> m_input{false};
    std::atomic<int> m_inputChannels{0};
    std::atomic<int> m_outputChannels{0};
    std::atomic<int> m_latency{0};
    std::atomic<int> m_openedRate{0};
};

} // namespace dj::audio
