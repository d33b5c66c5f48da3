/*
 * Builds and drives one input route's stream chain. open() initialises the recording device, fixes
 * which channels to read, makes the conversion buffer, feed ring, decoding push stream and input
 * mixer, then attaches the mixer to its target. start_default() begins a paused recording whose
 * callback scales the route's channels into the ring, and readFeed drains the ring on the mixing
 * thread. For a WASAPI device, open() keeps whatever chain it already holds, only re-initialises
 * the device and attaches to the target.
 */
#include "audio/engine/io/input_stream.h"

#include "app/base/app_settings.h"
#include "audio/engine/io/audio_mixer.h"
#include "audio/engine/types/error_line.h"
#include "platform/sound/sound_mixer.h"
#include "platform/sound/sound_record.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <array>

namespace dj::audio {

const float g_gain_ratio = 2.3004088f;
// Raised by each constructor and lowered by each destructor; read only for debug output.
std::atomic<int> BassMicStream_instance_count{0};

namespace {

const QString kInputStreamFile = QStringLiteral("bassmicstream");
// Lower bound on the rate used to size the conversion buffer and the feed, so a low device rate
// still gets room for 44100 frames.
constexpr int kMinBufferRate = 44100;
constexpr int kFeedSeconds = 2;  // what the feed holds while nobody reads the input

// The 2 x 1 placement of a mono feed on the input mixer's two sides.
std::array<float, 2> monoMatrix(int monoType)
{
    // Gains for the mixer's left and right sides; MonoType_mono gives 0.5 to each side, so the two
    // together add up to the input's level.
    switch (monoType) {
    case MonoType_left:
        return {1.0f, 0.0f};
    case MonoType_right:
        return {0.0f, 1.0f};
    case MonoType_mono:
        return {0.5f, 0.5f};
    default:
        return {0.0f, 0.0f};  // an unknown placement stays silent
    }
}

// The buffer of outputs opened next: the update period and the current
// device's minimum buffer (kept as it was when that cannot be read).
void setBufferOfCurrentDevice()
{
    snd::OutputInfo info;
    // Example: an update period of 10 ms and a minimum buffer of 20 ms give a 30 ms buffer.
    if (snd::deviceGetOutputInfo(snd::deviceCurrent(), info))
        snd::configSet(snd::Config::BufferMs, snd::configGet(snd::Config::UpdatePeriodMs) + info.minBufferMs);
}

} // namespace

BassMicStream::BassMicStream(AudioElement route, QObject* parent)
    : SplitterManager(parent), m_route(std::move(route))
{
    ++BassMicStream_instance_count;
}

BassMicStream::~BassMicStream()
{
    close();
    qDebug() << --BassMicStream_instance_count << "~BassMicStream" << "instances left running";
}

bool BassMicStream::isDefaultKind() const
{
    // False when the route has no device.
    return m_route.device && m_route.device->kind() == AudioDeviceTypeEnum::Default;
}

bool BassMicStream::isWasapi() const
{
    return m_route.device && m_route.device->kind() == AudioDeviceTypeEnum::WASAPI;
}

bool BassMicStream::open(int rate)
{
    m_rate = rate;
    // Other kinds start from nothing, so calling open() again frees the previous streams instead
    // of leaking them.
    if (!isWasapi())
        releaseChain();
    qDebug() << "open" << rate << " Hz";
    if (!m_route.device)
        return false;
    AudioDevice& device = *m_route.device;
    if (!device.init(rate, device.name(), device.driver(), device.kind(), true, false)) {
        const QString text = tr("Cannot init device: %1").arg(device.name());
        emit mic_error(DJERROR_audio_device, 0, QVariant::fromValue(UIDJError{DJERROR_audio_device, text, 10, 0}));
        qDebug() << text;
        return false;
    }
    if (!isWasapi()) {
        resolveChannels(device.inputChannels());
        // The push stream is created at the settings' sample rate, while the input mixer runs at
        // the recording rate `rate`.
        if (!buildChain(global_settings.sound_params.get().sample_rate))
            return false;
    }
    return addToTarget();
}

// A route channel outside the device reads channel 0 instead, as an output
// route does; a stereo route on the last channel reads it for both sides.
void BassMicStream::resolveChannels(int deviceChannels)
{
    m_channels = deviceChannels;
    if (m_route.channel < 0 || m_route.channel >= deviceChannels) {
        qDebug() << "Invalid config: input channel" << m_route.channel << ". Souncard" << m_route.device->name()
                 << "has only" << deviceChannels << "channels";
        m_route.channel = 0;
    }
    m_first = m_route.channel;
    // Example: on a 2-channel device, stereo route channel 0 gives 0 and 1; channel 1 gives 1 and
    // 1, since 2 is not below 2; channel 5 falls back to 0 and 1.
    m_second = m_route.mono || m_first + 1 >= deviceChannels ? m_first : m_first + 1;
}

bool BassMicStream::buildChain(int outputRate)
{
    // Example: 2 channels at 48000 Hz hold 96000 floats; convertAndPush never converts more frames
    // than this buffer holds per feed channel.
    if (m_channels > 0)
        m_conversion.assign(std::size_t(m_channels) * std::size_t(std::max(m_rate, kMinBufferRate)), 0.0f);
    // Example: stereo at 48000 Hz holds 2 * 48000 * 2 = 192000 samples.
    m_feed = std::make_unique<rt::SpscRing<float>>(feedChannels() * std::size_t(std::max(outputRate, kMinBufferRate)) *
                                                   kFeedSeconds);
    snd::deviceSet(snd::kNoSoundDevice);
    m_pushStream = snd::streamCreate(outputRate, int(feedChannels()), snd::kDecode | snd::kFloat, &readFeed, this);
    // On failure, the objects already made stay in place; releaseChain frees them on the next
    // open() or on close().
    if (!m_pushStream)
        return false;
    setBufferOfCurrentDevice();
    m_inputMixer = snd::mixerCreate(m_rate, 2, snd::kDecode | snd::kNonStop | snd::kFloat);
    if (!m_inputMixer)
        return false;
    // A stereo feed goes in as it is; a mono feed needs a matrix to place its one channel on the
    // two mixer sides.
    if (!m_route.mono)
        return snd::mixerAddChannel(m_inputMixer, m_pushStream, 0);
    const std::array<float, 2> matrix = monoMatrix(m_route.mono_type);
    return snd::mixerAddChannel(m_inputMixer, m_pushStream, snd::kMixerMatrix) &&
           snd::mixerSetMatrix(m_pushStream, matrix.data(), 2, 1);
}

bool BassMicStream::addToTarget()
{
    // Output mixers take precedence over a deck mixer; with neither target set, open() succeeds
    // with an unattached input mixer.
    if (m_outputMixers) {
        CreateSplitters(m_inputMixer, *m_outputMixers, AudioElement_Master);
        PlaySplitters();
        return true;
    }
    if (m_deckInputMixer && !snd::mixerAddChannel(m_deckInputMixer, m_inputMixer, 0)) {
        PrintBassError(QStringLiteral("open"), kInputStreamFile, 245);
        return false;
    }
    return true;
}

bool BassMicStream::start()
{
    // Only the Default device kind records; the ASIO and WASAPI starts return false.
    return isDefaultKind() ? start_default() : false;
}

bool BassMicStream::start_default()
{
    // A second start only resumes the recording that already exists.
    if (m_recording)
        return play();
    if (!m_route.device)
        return false;
    m_route.device->setContext();
    qDebug() << "start_default" << m_rate << " Hz";
    // The recording is created paused, so the state emitted next is normally false until play().
    m_recording = snd::recordStart(m_rate, m_channels, snd::kFloat | snd::kRecordPause, &RecordingCallback, this);
    emit mic_property_changed(AUDIO_mic, 0, isRecording());
    return m_recording != 0;
}

bool BassMicStream::play()
{
    if (!isDefaultKind())
        return false;
    // Already playing counts as success and emits no change.
    if (isRecording())
        return true;
    const bool played = snd::recordPlay(m_recording);
    emit mic_property_changed(AUDIO_mic, 0, isRecording());
    return played;
}

bool BassMicStream::pause()
{
    if (!isDefaultKind())
        return false;
    if (!isRecording())
        return true;
    const bool paused = snd::recordPause(m_recording);
    emit mic_property_changed(AUDIO_mic, 0, isRecording());
    return paused;
}

bool BassMicStream::isRecording() const
{
    // Handle 0 means no recording; any state other than Playing, paused included, reads as not
    // recording.
    return m_recording && snd::recordIsActive(m_recording) == snd::ActiveState::Playing;
}

void BassMicStream::close()
{
    releaseChain();
}

// The recording ends first: no callback runs once its stop returns.
void BassMicStream::releaseChain()
{
    if (m_recording)
        snd::recordStop(m_recording);
    m_recording = 0;
    // The splitters were created from the input mixer, so they are destroyed before it is freed.
    DestroySplitters();
    if (m_pushStream)
        snd::streamFree(m_pushStream);
    if (m_inputMixer)
        snd::streamFree(m_inputMixer);
    m_pushStream = 0;
    m_inputMixer = 0;
}

std::size_t BassMicStream::queuedFrames() const
{
    // available() counts samples, so dividing by the feed's channels gives frames: 960 stereo
    // samples are 480 frames.
    return m_feed ? m_feed->available() / feedChannels() : 0;
}

bool BassMicStream::reportPushFailure()
{
    // exchange clears the flag as it reads it, so each failure set by the callback is reported
    // once.
    if (!m_pushFailed.exchange(false))
        return false;
    qDebug() << "RecordingCallback" << "Bass Error" << kInputStreamFile << "(" << 67 << "):"
             << "the input's feed is full; the recording ends";
    return true;
}

bool BassMicStream::RecordingCallback(snd::Handle, const void* buffer, std::uint32_t length, void* user)
{
    return static_cast<BassMicStream*>(user)->convertAndPush(static_cast<const float*>(buffer), length);
}

bool BassMicStream::convertAndPush(const float* in, std::uint32_t length)
{
    const auto c = std::size_t(m_channels);
    // Returning true keeps the recording running while no chain is built yet.
    if (c == 0 || !m_feed)
        return true;
    // length is in bytes of 4-byte floats: 1920 bytes from a 2-channel device are 240 frames,
    // capped by the conversion buffer.
    const std::size_t frames = std::min(length / (c * 4), m_conversion.size() / feedChannels());
    const auto first = std::size_t(m_first);
    float* out = m_conversion.data();
    if (m_route.mono) {
        for (std::size_t i = 0; i < frames; ++i)
            out[i] = in[i * c + first] * g_gain_ratio;
        m_feed->push(out, frames);  // a mono input that cannot keep up loses the block
        return true;
    }
    const auto second = std::size_t(m_second);
    for (std::size_t i = 0; i < frames; ++i) {
        out[2 * i] = in[i * c + first] * g_gain_ratio;
        out[2 * i + 1] = in[i * c + second] * g_gain_ratio;
    }
    // A stereo block that does not fit sets the flag and returns false, which ends the recording,
    // as the reported line says.
    if (m_feed->push(out, 2 * frames))
        return true;
    m_pushFailed.store(true);
    return false;
}

snd::ProcResult BassMicStream::readFeed(snd::Handle, void* buffer, std::uint32_t bytes, void* user)
{
    auto* self = static_cast<BassMicStream*>(user);
    const std::size_t channels = self->feedChannels();
    // The request is rounded down to whole frames: 4100 bytes for stereo are 1025 samples, trimmed
    // to 1024.
    const std::size_t samples = bytes / 4 / channels * channels;
    const std::size_t got = self->m_feed->pop(static_cast<float*>(buffer), samples);
    // When the ring holds less than was asked, only the bytes actually popped are returned.
    return {std::uint32_t(got * 4), false};
}

} // namespace dj::audio

#include "moc_input_stream.cpp"
