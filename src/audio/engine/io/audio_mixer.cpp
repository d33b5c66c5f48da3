/*
 * Each mixer opens its own float mixer stream on its route's device, or joins a shared one. It
 * then fills a matrix that places its stereo source on the route's device channels. Master and
 * deck routes with their own stream also get a volume DSP and a limiter. A process-wide list of
 * live mixers lets close() release the device only when no other mixer with a stream holds the
 * same device object. The stall sync only counts on the layer's thread; reportStall() drains and
 * logs the count.
 */
#include "audio/engine/io/audio_mixer.h"

#include "audio/effects/c_audio_effect_chain.h"
#include "audio/effects/config_document.h"
#include "audio/engine/types/error_line.h"
#include "platform/sound/sound_mixer.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace dj::audio {

// Count of live mixers, logged on each construction and destruction.
std::atomic<int> g_autio_mixer_count{0};

namespace {

// With 100 samples, a volume change from 0.5 to 1.0 steps by 0.005 per sample.
constexpr int kMixerVolumeRampSamples = 100;
constexpr float kMixerVolumeSnap = 0.001f;

// Every live mixer, so that a mixer closes its device only when no other
// mixer still plays on that device object.
std::mutex& liveMixersMutex()
{
    static std::mutex m;
    return m;
}
std::vector<const AudioMixer*>& liveMixers()
{
    static std::vector<const AudioMixer*> list;
    return list;
}

} // namespace

void MasterVolumeDSP(snd::Handle, snd::Handle, float* buffer, std::uint32_t length, void* user)
{
    auto* state = static_cast<MasterVolumeState*>(user);
    // A null source plays at unity volume.
    const float target = state->source ? state->source->load(std::memory_order_relaxed) : 1.0f;
    // `length` is in bytes, so dividing by 4 gives the float count across all channels, not
    // frames.
    const std::uint32_t samples = length / 4;
    std::uint32_t i = 0;
    if (std::fabs(target - state->current) > kMixerVolumeSnap) {
        // A block shorter than the ramp ramps over its own samples; the next
        // block goes on from where this one ended.
        const float step = (target - state->current) / float(kMixerVolumeRampSamples);
        // In a 60-sample block the whole block ramps, say from 0.5 to 0.8. The next block
        // recomputes its step from 0.8.
        const std::uint32_t ramp = std::min<std::uint32_t>(kMixerVolumeRampSamples, samples);
        for (; i < ramp; ++i) {
            state->current += step;
            // kPlusThreeDb is applied together with the volume on every sample, ramped or not.
            buffer[i] = buffer[i] * state->current * AudioMixer::kPlusThreeDb;
        }
        if (ramp == std::uint32_t(kMixerVolumeRampSamples))
            state->current = target;
    } else {
        // A difference within 0.001 snaps straight to the target.
        state->current = target;
    }
    for (; i < samples; ++i)
        buffer[i] = buffer[i] * target * AudioMixer::kPlusThreeDb;
}

void StallSyncProc(snd::Handle, snd::Handle, std::uint32_t, void* user)
{
    // Only a tally; relaxed ordering suffices since nothing else is published with it.
    static_cast<AudioMixer*>(user)->m_stallReports.fetch_add(1, std::memory_order_relaxed);
}

AudioMixer::AudioMixer(AudioElement route, QObject* parent) : QObject(parent), m_route(std::move(route))
{
    {
        std::lock_guard lock(liveMixersMutex());
        // Registered here and removed in the destructor, so deviceUsedByOtherMixer sees every live
        // mixer.
        liveMixers().push_back(this);
    }
    qDebug() << "AudioMixer" << ++g_autio_mixer_count << "mixer instances";
}

AudioMixer::AudioMixer(QObject* parent) : AudioMixer(AudioElement(), parent) {}

AudioMixer::~AudioMixer()
{
    close();
    // The limiter goes only after close() has freed the stream it was bound to.
    m_limiter.reset();
    {
        std::lock_guard lock(liveMixersMutex());
        auto& list = liveMixers();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    qDebug() << "~AudioMixer" << --g_autio_mixer_count << "mixer instances left running";
}

bool AudioMixer::init(int rate, unsigned int sharedStream, std::atomic<float>* volume)
{
    m_rate = rate;
    qDebug() << "init" << rate << " Hz";
    if (!m_route.device)
        return false;
    AudioDevice& device = *m_route.device;
    int channels = 0;
    if (sharedStream) {
        // The shared stream keeps the volume stage, limiter and stall sync
        // of the mixer that made it.
        device.init(rate, device.name(), device.driver(), device.kind(), false, true);
        channels = device.outputChannels();
        device.setContext();
        m_stream = sharedStream;
        // A borrowed stream is never freed by close(), and neither the sync nor play is set on it
        // here.
        m_ownsStream = false;
    } else if (!openOwnStream(volume, channels)) {
        return false;
    }
    if (!routeFits(channels)) {
        qDebug() << "Invalid config: channel" << m_route.channel << ". Souncard" << device.name() << "has only"
                 << channels << "channels";
        // An out-of-range channel falls back to 0 rather than failing: stereo on channel 6 of a
        // four-channel card plays on 0 and 1.
        m_route.channel = 0;
    }
    if (!buildMatrix(channels))
        return false;
    if (m_ownsStream) {
        snd::channelSetSync(m_stream, snd::SyncType::Stall, 0, StallSyncProc, this);
        snd::channelPlay(m_stream);
    }
    return true;
}

bool AudioMixer::openOwnStream(std::atomic<float>* volume, int& channels)
{
    AudioDevice& device = *m_route.device;
    if (!device.init(m_rate, device.name(), device.driver(), device.kind(), false, false)) {
        const QString text = tr("Cannot init device: %1").arg(device.name());
        emit mixer_property_changed(DJERROR_audio_device, 0,
                                    QVariant::fromValue(UIDJError{DJERROR_audio_device, text, 10, 0}));
        qDebug() << text;
        return false;
    }
    channels = device.outputChannels();
    device.setContext();
    // The layer plays a stream at its own rate: the stream runs at the card's
    // rate and converts its sources from the engine's.
    snd::OutputInfo info;
    // The card's own rate when readable and positive, otherwise the engine rate.
    const int streamRate = snd::deviceGetOutputInfo(device.index(), info) && info.rate > 0 ? info.rate : m_rate;
    m_stream = snd::mixerCreate(streamRate, channels, snd::kNonStop | snd::kFloat | snd::kSoftware);
    if (!m_stream) {
        PrintBassError(QStringLiteral("init"), QStringLiteral("audiomixer"), 194);
        return false;
    }
    m_ownsStream = true;
    const int type = m_route.type;
    // Headphone routes get neither the volume stage nor the limiter.
    if (type == AudioElement_Master || type == AudioElement_DeckA || type == AudioElement_DeckB) {
        installVolumeStage(volume);
        installLimiter(streamRate);
    }
    return true;
}

void AudioMixer::installVolumeStage(std::atomic<float>* volume)
{
    m_volume.source = volume;
    // Starting at the current volume means the first block does not ramp.
    m_volume.current = volume ? volume->load() : 1.0f;
    m_volumeStage = snd::channelSetDSP(m_stream, MasterVolumeDSP, &m_volume, kVolumePriority);
}

void AudioMixer::installLimiter(int rate)
{
    // An existing limiter is rebound to the new stream and rate instead of being recreated.
    if (m_limiter) {
        m_limiter->SetSampleRate(rate);
        m_limiter->SetChannel(m_stream);
        return;
    }
    m_limiter.reset(createEffectFromDocument(QString::fromLatin1(kMasterLimiterDocument),
                                             QStringLiteral("PostFiltering"), kLimiterPriority,
                                             kPostFilteringXmlFailure));
    if (!m_limiter)
        return;
    m_limiter->SetSampleRate(rate);
    m_limiter->SetChannel(m_stream);
}

bool AudioMixer::routeFits(int channels) const
{
    // Written so that a hand-edited channel can neither be negative nor overflow.
    const int c = m_route.channel;
    if (c < 0 || c >= channels)
        return false;
    // Stereo also needs channel + 1: on two channels, stereo at 1 does not fit but mono at 1 does.
    return m_route.mono || c < channels - 1;
}

bool AudioMixer::buildMatrix(int channels)
{
    if (channels < 1)
        return false;
    // A row per device channel holds the left and right source gains. Rows start at zero, so
    // unrouted channels stay silent.
    m_matrix.assign(std::size_t(channels) * 2, 0.0f);
    auto set = [&](int row, float left, float right) {
        if (row >= channels)
            return;  // a stereo route on a one-channel card keeps its left side
        m_matrix[std::size_t(row) * 2] = left;
        m_matrix[std::size_t(row) * 2 + 1] = right;
    };
    const int row = m_route.channel;
    if (!m_route.mono) {
        set(row, 1.0f, 0.0f);
        set(row + 1, 0.0f, 1.0f);
    } else if (m_route.mono_type == MonoType_left) {
        set(row, 1.0f, 0.0f);
    } else if (m_route.mono_type == MonoType_right) {
        set(row, 0.0f, 1.0f);
    } else if (m_route.mono_type == MonoType_mono) {
        set(row, 1.0f, 1.0f);
    }
    return true;
}

bool AudioMixer::deviceUsedByOtherMixer() const
{
    std::lock_guard lock(liveMixersMutex());
    for (const AudioMixer* other : liveMixers()) {
        // Compares device object pointers, not names; mixers without a stream do not count.
        if (other != this && other->m_stream && other->m_route.device == m_route.device)
            return true;
    }
    return false;
}

void AudioMixer::close()
{
    // The DSP goes before the stream is freed. Clearing the handles lets close() run again
    // harmlessly, as the destructor does.
    if (m_volumeStage && m_stream)
        snd::channelRemoveDSP(m_stream, m_volumeStage);
    m_volumeStage = 0;
    if (m_ownsStream && m_stream)
        snd::streamFree(m_stream);
    m_stream = 0;
    m_ownsStream = false;
    if (m_route.device && !deviceUsedByOtherMixer())
        m_route.device->close();
}

int AudioMixer::reportStall()
{
    // exchange() drains the count, so each stall is logged once.
    const int reports = m_stallReports.exchange(0, std::memory_order_relaxed);
    for (int i = 0; i < reports; ++i)
        qDebug() << (m_route.device ? m_route.device->name() : QString()) << "stalled...";
    return reports;
}

} // namespace dj::audio

#include "moc_audio_mixer.cpp"
