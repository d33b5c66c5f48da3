/*
 * Implements AudioDevice over the sound layer's output and recording lists. Free helpers scan a
 * list index by index until the reader fails, and the static lookups turn a name or driver text
 * into a current index. The Init functions open an index while holding m_init_mutex. An instance
 * resolves its index in init(), which sizes the output buffer before opening, and close() frees
 * the device only when the layer still reports it initialised. At construction, channel counts and
 * latency come from the device cache, or else from extractInfo(), which probes a recording device
 * by briefly initialising it.
 */
#include "audio/engine/io/audio_device.h"

#include "app/base/app_settings.h"
#include "audio/engine/io/device_cache.h"
#include "audio/engine/types/error_line.h"
#include "platform/sound/sound.h"
#include "platform/sound/sound_record.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <cstring>

namespace dj::audio {

namespace {

// Returned by GetSamplingRate for non-Default kinds, and whenever the layer gives no positive
// rate.
constexpr int kFallbackRate = 44100;
constexpr int kFallbackLatencyMs = 100;  // when the layer gives no device information
// Update period set before the buffer is sized, both in init() and in SetLatency().
constexpr int kUpdatePeriodMs = 5;

using DeviceInfoReader = bool (*)(int, snd::DeviceInfo&);

// The first enabled device from `first` on whose name (or driver) equals `text`.
int findEnabled(DeviceInfoReader read, int first, const char* text, bool byDriver)
{
    // A null text finds nothing, so GetDeviceIdByName(nullptr) gives -1.
    if (!text)
        return -1;
    snd::DeviceInfo info;
    // The scan ends at the first index the reader rejects, so the list is taken as contiguous from
    // `first`. Output callers start at 1 and recording callers at 0.
    for (int i = first; read(i, info); ++i) {
        // An exact, case-sensitive comparison; disabled devices are skipped even when their text
        // matches.
        if (info.enabled && (byDriver ? info.driver : info.name) == text)
            return i;
    }
    return -1;
}

int lastEnabledDefault(DeviceInfoReader read, int first)
{
    // No enabled default device leaves -1.
    int found = -1;
    snd::DeviceInfo info;
    for (int i = first; read(i, info); ++i) {
        // Later matches overwrite earlier ones, so the last enabled default in the list wins.
        if (info.enabled && info.isDefault)
            found = i;
    }
    return found;
}

QByteArray nameOf(DeviceInfoReader read, int index)
{
    snd::DeviceInfo info;
    // An index the reader rejects, -1 included, yields an empty array.
    return read(index, info) ? QByteArray::fromStdString(info.name) : QByteArray();
}

QSharedPointer<AudioDevice> createDefault(DeviceInfoReader read, int index, bool input)
{
    snd::DeviceInfo info;
    // With no default device, or an unreadable one, the result is an empty device object.
    // Otherwise it gets the layer's name and driver, the Default kind and index -1, so it owns
    // nothing until init().
    if (index == -1 || !read(index, info))
        return QSharedPointer<AudioDevice>::create();
    return QSharedPointer<AudioDevice>::create(QString::fromStdString(info.name), QString::fromLatin1(info.name),
                                               QString::fromLatin1(info.driver), QString(),
                                               AudioDeviceTypeEnum::Default, -1, input);
}

// The engine's sample rate from settings; every output device is opened at this rate.
int engineRate() { return global_settings.sound_params.get().sample_rate; }

} // namespace

std::mutex AudioDevice::m_init_mutex;

AudioDevice::AudioDevice() = default;

AudioDevice::AudioDevice(const QString& displayName, const QString& name, const QString& driver,
                         const QString& modelId, AudioDeviceTypeEnum kind, int index, bool input)
    : m_displayName(displayName), m_name(name), m_driver(driver), m_modelId(modelId), m_kind(kind),
      m_index(index), m_input(input)
{
    // A cache hit skips probing, which for a recording device would initialise it.
    if (const auto cached = get_device_cached(kind, input, name, driver)) {
        m_outputChannels = cached->outputChannels;
        m_inputChannels = cached->inputChannels;
        m_latency = cached->latency;
        return;
    }
    extractInfo();
    // Whatever extractInfo left is cached, including zero counts when the device could not be
    // resolved.
    cache_device(kind, input, name, driver, modelId, m_outputChannels, m_inputChannels, m_latency);
}

AudioDevice::~AudioDevice() { close(); }

QSharedPointer<AudioDevice> AudioDevice::createDefaultOutput()
{
    return createDefault(&snd::deviceGetInfo, GetDefaultOutputDeviceId(), false);
}

QSharedPointer<AudioDevice> AudioDevice::createDefaultInput()
{
    return createDefault(&snd::recordGetDeviceInfo, GetDefaultInputDeviceId(), true);
}

// ------------------------------------------------------------ identification

int AudioDevice::GetDeviceId(const QString& name, const QString& driver)
{
    // A non-empty driver text takes precedence over the name.
    return driver.isEmpty() ? GetDeviceIdByName(name.toLatin1().constData())
                            : GetDeviceIdByDriver(driver.toLatin1().constData());
}

int AudioDevice::GetRecordDeviceId(const QString& name, const QString& driver)
{
    return driver.isEmpty() ? GetRecordDeviceIdByName(name.toLatin1().constData())
                            : GetRecordDeviceIdByDriver(driver.toLatin1().constData());
}

int AudioDevice::GetDeviceIdByName(const char* name) { return findEnabled(&snd::deviceGetInfo, 1, name, false); }

int AudioDevice::GetRecordDeviceIdByName(const char* name)
{
    return findEnabled(&snd::recordGetDeviceInfo, 0, name, false);
}

int AudioDevice::GetDeviceIdByDriver(const char* driver)
{
    return findEnabled(&snd::deviceGetInfo, 1, driver, true);
}

int AudioDevice::GetRecordDeviceIdByDriver(const char* driver)
{
    return findEnabled(&snd::recordGetDeviceInfo, 0, driver, true);
}

QByteArray AudioDevice::GetDeviceName(int index) { return nameOf(&snd::deviceGetInfo, index); }

QByteArray AudioDevice::GetRecordDeviceName(int index) { return nameOf(&snd::recordGetDeviceInfo, index); }

int AudioDevice::GetDefaultOutputDeviceId() { return lastEnabledDefault(&snd::deviceGetInfo, 1); }

int AudioDevice::GetDefaultInputDeviceId() { return lastEnabledDefault(&snd::recordGetDeviceInfo, 0); }

// ------------------------------------------------------------ initialisation

int AudioDevice::InitOutputDevice(int index, bool noLatency)
{
    Q_UNUSED(noLatency);  // the layer measures no latency at init
    // The same mutex guards probes and close(), so initialisations never interleave.
    std::lock_guard lock(m_init_mutex);
    return initOutputDeviceLocked(index);
}

int AudioDevice::initOutputDeviceLocked(int index)
{
    snd::DeviceInfo info;
    if (!snd::deviceGetInfo(index, info) || !info.enabled)
        return 0;
    // The return is 1 for a fresh open and 2 when the layer was already initialised. Callers
    // compare against 0, so 2 also counts as success.
    int result = 1;
    if (!snd::deviceInit(index, engineRate())) {
        if (snd::lastError() == snd::Error::AlreadyInitialised) {
            result = 2;
        } else {
            qDebug() << "error" << "InitOutputDevice" << snd::lastErrorCode();
            result = 0;
        }
    }
    // Reached for every enabled device whatever deviceInit returned, making that index current.
    snd::deviceSet(index);
    return result;
}

int AudioDevice::InitInputDevice(int index)
{
    std::lock_guard lock(m_init_mutex);
    return initInputDeviceLocked(index);
}

int AudioDevice::initInputDeviceLocked(int index)
{
    snd::DeviceInfo info;
    if (!snd::recordGetDeviceInfo(index, info) || !info.enabled)
        return 0;
    // Only the already-initialised path calls recordSet here.
    if (snd::recordInit(index))
        return 1;
    if (snd::lastError() == snd::Error::AlreadyInitialised) {
        snd::recordSet(index);
        return 2;
    }
    return 0;
}

int AudioDevice::InitOutputDevice(const char* name)
{
    const int index = GetDeviceIdByName(name);
    // An unknown name yields 0, the same as a failed initialisation.
    return index == -1 ? 0 : InitOutputDevice(index, false);
}

int AudioDevice::InitInputDevice(const char* name)
{
    const int index = GetRecordDeviceIdByName(name);
    return index == -1 ? 0 : InitInputDevice(index);
}

bool AudioDevice::probeRecordDevice(int index, int& rate, int& inputChannels)
{
    std::lock_guard lock(m_init_mutex);
    // The lock is held across init, read and free, so no other initialisation sees the device
    // while this probe holds it open.
    const int initialised = initInputDeviceLocked(index);
    if (initialised == 0)
        return false;
    snd::RecordInfo info;
    const bool read = snd::recordGetInfo(info);
    // Only a device this probe opened (1) is freed; one already open (2) stays open for its owner.
    if (initialised == 1)
        snd::recordFree(index);
    // The values are copied even when the read failed; callers test the return first.
    rate = info.rate;
    inputChannels = info.inputChannels;
    return read;
}

bool AudioDevice::init(int rate, const QString& name, const QString& driver, AudioDeviceTypeEnum kind, bool input,
                       bool already)
{
    // Routes and lists share this object: taking on another name would make all of them name a card it does not open.
    if (name != m_name || driver != m_driver || kind != m_kind) {
        // Refuses before any state is touched, so a refused call leaves the index as it was.
        qDebug() << "Device" << m_name << "cannot be initialised as" << name;
        return false;
    }
    m_input = input;
    // Stored before the kind check, so a non-Default device records the requested rate and still
    // returns false.
    m_openedRate = rate;
    if (!isDefaultKind())
        return false;
    bool ok = false;
    if (input) {
        const int index = GetRecordDeviceId(m_name, m_driver);
        m_index = index;
        // With `already` set, no layer init runs; a resolved index alone counts as success.
        ok = index != -1 && (already || InitInputDevice(index) != 0);
    } else {
        const int index = GetDeviceId(m_name, m_driver);
        m_index = index;
        // An unresolved output returns before getChans(), with m_index now -1.
        if (index == -1)
            return false;
        // The layer sizes a hardware output's block and buffer when it opens it.
        snd::configSet(snd::Config::UpdatePeriodMs, kUpdatePeriodMs);
        snd::OutputInfo out;
        // Buffer = update period + device minimum + 20 ms, for example 5 + 30 + 20 = 55 ms. An
        // unreadable output info leaves the buffer setting unchanged.
        if (snd::deviceGetOutputInfo(index, out))
            snd::configSet(snd::Config::BufferMs, snd::configGet(snd::Config::UpdatePeriodMs) + out.minBufferMs + 20);
        ok = already || InitOutputDevice(index, false) != 0;
    }
    if (ok)
        qDebug().noquote() << "Device" << (already ? "already " : "") + QStringLiteral("initialized")
                           << '"' + m_name + '"';
    // Counts are refreshed whenever an index was resolved, even if the initialisation failed.
    getChans();
    return ok;
}

void AudioDevice::close()
{
    // exchange() hands the index to exactly one caller, so a second or concurrent close() sees -1
    // and returns.
    const int index = m_index.exchange(-1);
    if (index == -1)
        return;
    qDebug() << "Close device" << m_name;
    std::lock_guard lock(m_init_mutex);
    snd::DeviceInfo info;
    if (m_input) {
        // Frees only if the layer still reports the device initialised. Non-Default outputs are
        // never freed here.
        if (snd::recordGetDeviceInfo(index, info) && info.initialised)
            snd::recordFree(index);
    } else if (isDefaultKind()) {
        if (snd::deviceGetInfo(index, info) && info.initialised)
            snd::deviceFree(index);
    }
}

int AudioDevice::setContext()
{
    const int index = m_index.load();
    if (index == -1)
        return -1;
    // For non-Default kinds the index itself is returned rather than 1 or 0.
    if (!isDefaultKind())
        return index;
    return (m_input ? snd::recordSet(index) : snd::deviceSet(index)) ? 1 : 0;
}

// ------------------------------------------------------------ information

void AudioDevice::extractInfo()
{
    // Non-Default kinds keep their zero counts and latency.
    if (!isDefaultKind())
        return;
    if (m_input) {
        const int index = GetRecordDeviceId(m_name, m_driver);
        int rate = 0;
        int channels = 0;
        // probeRecordDevice may open and free the device just to read its channel count.
        if (index != -1 && probeRecordDevice(index, rate, channels))
            m_inputChannels = channels;
        return;
    }
    const int index = GetDeviceId(m_name, m_driver);
    if (index == -1)
        return;
    snd::OutputInfo out;
    if (snd::deviceGetOutputInfo(index, out)) {
        m_outputChannels = out.outputChannels;
        m_latency = out.latencyMs;
    } else {
        // Latency falls back to 100 ms while the output channel count stays as it was.
        m_latency = kFallbackLatencyMs;
    }
}

int AudioDevice::GetSamplingRate()
{
    if (!isDefaultKind())
        return kFallbackRate;
    if (m_input) {
        const int index = GetRecordDeviceId(m_name, m_driver);
        int rate = 0;
        int channels = 0;
        // Any failure, or a rate of zero or below, gives 44100.
        if (index == -1 || !probeRecordDevice(index, rate, channels) || rate <= 0)
            return kFallbackRate;
        return rate;
    }
    const int index = GetDeviceId(m_name, m_driver);
    snd::OutputInfo out;
    if (index == -1 || !snd::deviceGetOutputInfo(index, out) || out.rate <= 0)
        return kFallbackRate;
    return out.rate;
}

void AudioDevice::getChans()
{
    const int index = m_index.load();
    if (index == -1)
        return;
    if (m_input) {
        snd::RecordInfo info;
        // recordGetInfo takes no index, so the device is made current first.
        if (snd::recordSet(index) && snd::recordGetInfo(info))
            m_inputChannels = info.inputChannels;
    } else if (isDefaultKind()) {
        snd::OutputInfo out;
        if (snd::deviceGetOutputInfo(index, out))
            m_outputChannels = out.outputChannels;
    }
}

bool AudioDevice::isOutputDeviceActive()
{
    if (!isDefaultKind() || m_index.load() == -1)
        return false;
    // Besides an opened index, the name or driver must still resolve in the current list; an
    // unplugged device therefore reads inactive.
    return GetDeviceId(m_name, m_driver) != -1;
}

bool AudioDevice::SetLatency()
{
    const int index = m_index.load();
    // Input devices and non-Default kinds leave the buffer alone and report success.
    if (m_input) {
        snd::recordSet(index);
        return true;
    }
    if (!isDefaultKind())
        return true;
    snd::deviceSet(index);
    snd::configSet(snd::Config::UpdatePeriodMs, kUpdatePeriodMs);
    const cfg_sound_params params = global_settings.sound_params.get();
    int ms = 0;
    if (params.latency > 0) {  // -1 and 0: the device's own
        // Settings latency is in samples: 512 at 44100 Hz is 512 / 44100 × 1000 ≈ 11.6, truncated
        // to 11 ms, with no update period added.
        ms = int(float(params.latency) / float(params.sample_rate) * 1000.0);
        qDebug() << "Set Latency:" << params.latency << "(" << ms << "ms)";
    } else {
        snd::OutputInfo out;
        // Without a settings latency, the buffer is minimum + 20 + update period. If output info
        // is unreadable it is 520 + 5 = 525 ms.
        ms = (snd::deviceGetOutputInfo(index, out) ? out.minBufferMs + 20 : 520) +
             snd::configGet(snd::Config::UpdatePeriodMs);
    }
    const bool set = snd::configSet(snd::Config::BufferMs, ms);
    if (!set)
        PrintBassError(QStringLiteral("SetLatency"), QStringLiteral("audiodevice"), __LINE__);
    // Stored even when configSet failed.
    m_latency = ms;
    return set;
}

// ------------------------------------------------------------ volumes

int AudioDevice::findMicInput()
{
    // The first Mic-type input of the current recording device, or -1 when it has none.
    snd::RecordInput input;
    for (int i = 0; snd::recordGetInput(i, input); ++i) {
        if (input.type == snd::InputType::Mic)
            return i;
    }
    return -1;
}

bool AudioDevice::setDeviceVolume(float v)
{
    const int index = m_index.load();
    if (index == -1 || !isDefaultKind())
        return false;
    // Clamped into 0..1, so 1.3 becomes 1.
    v = std::clamp(v, 0.0f, 1.0f);
    if (m_input) {
        snd::recordSet(index);
        const int mic = findMicInput();
        if (snd::recordSetInput(mic, 0, v))
            return true;
        // A failed mic set, including mic index -1, falls back to the master input.
        return snd::recordSetInput(snd::kMasterInput, 0, v);
    }
    return snd::deviceSetVolume(index, v);
}

float AudioDevice::getDeviceVolume()
{
    const int index = m_index.load();
    // 0 for an unresolved device, -1 for non-Default kinds or when no volume can be read.
    if (index == -1)
        return 0.0f;
    if (!isDefaultKind())
        return -1.0f;
    if (m_input) {
        snd::recordSet(index);
        snd::RecordInput input;
        // A reading of -1 counts as unreadable and falls through to the master input.
        if (snd::recordGetInput(findMicInput(), input) && input.volume != -1.0f)
            return input.volume;
        PrintBassError(QStringLiteral("getDeviceVolume"), QStringLiteral("audiodevice"), __LINE__);
        if (snd::recordGetInput(snd::kMasterInput, input))
            return input.volume;
        PrintBassError(QStringLiteral("getDeviceVolume"), QStringLiteral("audiodevice"), __LINE__);
        return -1.0f;
    }
    const float volume = snd::deviceGetVolume(index);
    if (volume == -1.0f)
        PrintBassError(QStringLiteral("getDeviceVolume"), QStringLiteral("audiodevice"), __LINE__);
    return volume;
}

} // namespace dj::audio
