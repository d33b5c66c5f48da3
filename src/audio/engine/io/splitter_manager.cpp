/*
 * Gives one source a decoding split stream per matching output mixer, adds each paused with that
 * mixer's channel matrix, and unpauses them all under the mixers' locks once every mixer has
 * played out its device latency. The first split also carries a DSP stage that runs the peak meter
 * over each block into m_meterBuffer and stamps the block's time and frame count.
 * GetCurrentOutputLevel then picks the frame matching the time elapsed since that stamp, so the
 * level follows playback inside a block. CreateSplitters comes before play, pause and volume
 * calls, which act only on m_splitters and, with none, succeed without acting.
 */
#include "audio/engine/io/splitter_manager.h"

#include "app/base/settings_manager.h"
#include "app/base/sys_clock.h"
#include "audio/engine/io/audio_mixer.h"
#include "audio/engine/types/error_line.h"
#include "dsp/metering/metering_if.h"
#include "platform/sound/sound_mixer.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <thread>

namespace dj::audio {

// Read on every GetCurrentOutputLevel call; the constructor replaces the default 3.0 only when the
// setting parses as a number.
std::atomic<double> g_vumeterscale{3.0};

namespace {

const QString kSplitterFile = QStringLiteral("splittermanager");

// SetVolumeSplitters and PlugStreamToHeadphones select splitters by this test on the target
// mixer's route.
bool feedsHeadphones(const AudioSplitter& s)
{
    return s.mixer->route().type == AudioElement_Headphones;
}

void readVumeterScale()
{
    bool ok = false;
    const double scale = settings_manager::instance()
                             ->get_property(SETTINGS_general, QStringLiteral("vumeter-scale-factor"))
                             .toDouble(&ok);
    if (ok)
        g_vumeterscale.store(scale);
}

} // namespace

// The meter buffer is allocated here once and never resized; meterBlock's block-size bound is what
// keeps Process inside it.
SplitterManager::SplitterManager(QObject* parent)
    : QObject(parent),
      m_meterBuffer(kMeterBufferEntries, 0.0f),
      m_waiter([](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); }),
      m_clock(&Sys::GetSeconds)
{
    readVumeterScale();
}

SplitterManager::~SplitterManager()
{
    // A source that goes with its splits still in a playing mixer would
    // leave its meter stage behind.
    DestroySplitters();
}

void SplitterManager::CreateSplitters(snd::Handle source, const QVector<AudioMixer*>& mixers,
                                      AudioElementType type)
{
    // Old splits and the meter go first, so a repeated call never leaves two meter stages or stale
    // splits in their mixers.
    DestroySplitters();
    for (AudioMixer* mixer : mixers) {
        const int target = mixer->route().type;
        // Master and headphone mixers always get a split; other mixers only when their route type
        // equals `type`, so with type DeckA a DeckB mixer is skipped.
        if (target != AudioElement_Master && target != AudioElement_Headphones && target != type)
            continue;
        snd::deviceSet(snd::kNoSoundDevice);  // decoding streams live on the no-sound device
        const snd::Handle split = snd::splitCreate(source, snd::kDecode, nullptr);
        // A failed split is reported and skipped while later mixers still get theirs, so the list
        // can be shorter than the matching mixers.
        if (!split) {
            PrintBassError(QStringLiteral("CreateSplitters"), kSplitterFile, 75);
            continue;
        }
        // Added paused so nothing sounds until PlaySplitters releases all splits together.
        snd::mixerAddChannel(mixer->stream(), split, snd::kMixerPaused | snd::kMixerMatrix | snd::kMixerBuffer);
        if (mixer->matrix().empty())
            qDebug() << "???";
        else
            snd::mixerSetMatrix(split, mixer->matrix().data(), mixer->matrixRows(), 2);
        // The splitter keeps a raw pointer to its mixer, which later calls dereference, so each
        // mixer must outlive the splitter list.
        m_splitters.push_back(std::make_unique<AudioSplitter>(AudioSplitter{split, mixer}));
        // Only the first split made carries the meter; DestroySplitters removes the stage from
        // that same split and SplitterArePlaying asks it.
        if (m_splitters.size() == 1)
            installMeter(split);
    }
}

void SplitterManager::installMeter(snd::Handle split)
{
    snd::ChannelInfo info;
    // Without readable info or channels the split stays unmetered and m_meter stays null, so
    // meterBlock does nothing.
    if (!snd::channelGetInfo(split, info) || info.channels < 1)
        return;
    CMeteringIf* meter = nullptr;
    // A metering library failure also leaves the split unmetered, without a report.
    if (CMeteringIf::CreateInstance(meter, info.rate, info.channels, CMeteringIf::kMeterPPM) != kDspOk || !meter)
        return;
    meter->Reset(true);
    meter->SetAddDenormalNoise(true);
    // Linear output, so GetCurrentOutputLevel applies g_vumeterscale with a plain multiplication.
    meter->SetOutputInDB(false);
    {
        // The same mutex guards meterBlock's writes and GetCurrentOutputLevel's reads of these
        // fields.
        std::lock_guard lock(m_meterMutex);
        m_meter = meter;
        m_meterRate = info.rate;
        // Four bytes per 32-bit float sample: stereo gives 8 bytes per frame.
        m_bytesPerFrame = unsigned(info.channels) * 4;
        // Zero frames marks the level as unmeasured, so GetCurrentOutputLevel gives silence until
        // the first block.
        m_lastMeterTime = -1.0;
        m_lastMeterFrames = 0;
    }
    // Only once the meter exists: the stage uses it from the next block on.
    m_meterStage = snd::channelSetDSP(split, VUMeterDspCallback, this, kMeterPriority);
}

void SplitterManager::DestroySplitters()
{
    // The stage is removed before the meter is destroyed, and the removal waits for a running
    // block, so meterBlock never reaches a freed meter.
    if (!m_splitters.empty()) {
        if (m_meterStage)
            snd::channelRemoveDSP(m_splitters.front()->split, m_meterStage);  // waits for a running block
        m_meterStage = 0;
        if (m_meter)
            CMeteringIf::DestroyInstance(m_meter);
        m_meter = nullptr;
    }
    // Each split leaves its mixer before its stream is freed.
    for (const auto& s : m_splitters) {
        snd::mixerRemoveChannel(s->split);
        snd::streamFree(s->split);
    }
    m_splitters.clear();
}

// Waits until the mixer's position reaches its device latency in bytes, giving up after
// kStartTries waits of kStartWait, about half a second; a route without a device counts as zero
// latency.
void SplitterManager::waitForMixerPosition(const AudioMixer& mixer)
{
    const int latencyMs = mixer.route().device ? mixer.route().device->GetLatency() : 0;
    const std::int64_t bytes = snd::channelSeconds2Bytes(mixer.stream(), double(float(latencyMs) / 1000.0f));
    for (int i = 0; i < kStartTries; ++i) {
        if (snd::channelGetPosition(mixer.stream()) >= bytes)
            return;
        m_waiter(kStartWait);
    }
}

bool SplitterManager::PlaySplitters()
{
    // Mixers are waited for one after another, so the worst case adds about half a second per
    // splitter.
    for (const auto& s : m_splitters)
        waitForMixerPosition(*s->mixer);
    // No target mixer renders while the pause flags clear: every output
    // starts on the same source frame. Mixers sharing one stream lock it
    // once; the layer refuses the second lock and unlock, harmlessly.
    for (const auto& s : m_splitters)
        snd::channelLock(s->mixer->stream(), true);
    bool ok = true;
    // A split that fails to unpause is reported while the others still start; any failure makes
    // the result false.
    for (const auto& s : m_splitters) {
        if (!snd::mixerSetSourcePaused(s->split, false)) {
            PrintBassError(QStringLiteral("PlaySplitters"), kSplitterFile, 170);
            ok = false;
        }
    }
    for (const auto& s : m_splitters)
        snd::channelLock(s->mixer->stream(), false);
    return ok;
}

bool SplitterManager::PauseSplitters()
{
    // Pauses each split in turn without the mixer locks PlaySplitters takes; a failure makes the
    // result false but the rest are still paused.
    bool ok = true;
    for (const auto& s : m_splitters) {
        if (!snd::mixerSetSourcePaused(s->split, true)) {
            PrintBassError(QStringLiteral("PauseSplitters"), kSplitterFile, 195);
            ok = false;
        }
    }
    return ok;
}

bool SplitterManager::SetVolumeSplitters(float volume, bool headphones)
{
    bool ok = true;
    for (const auto& s : m_splitters) {
        // With headphones false the Master and deck splits change; with true only the headphone
        // splits.
        if (feedsHeadphones(*s) != headphones)
            continue;
        if (!snd::channelSetAttribute(s->split, snd::Attribute::Volume, volume)) {
            PrintBassError(QStringLiteral("SetVolumeSplitters"), kSplitterFile, 240);
            ok = false;
        }
    }
    return ok;
}

bool SplitterManager::setPrelistenVolume(float volume)
{
    // With no prelisten stream nothing happens; the result is true either way.
    if (prelistenStream)
        snd::channelSetAttribute(prelistenStream, snd::Attribute::Volume, volume);
    return true;
}

// Volume of the first splitter, in list order, routed to Master, DeckA or DeckB; 0 when the read
// fails, 0.5 when no such splitter exists.
float SplitterManager::GetDeckRealVolume()
{
    for (const auto& s : m_splitters) {
        const int type = s->mixer->route().type;
        if (type == AudioElement_Master || type == AudioElement_DeckA || type == AudioElement_DeckB) {
            float volume = 0.0f;
            if (!snd::channelGetAttribute(s->split, snd::Attribute::Volume, volume))
                volume = 0.0f;
            return volume;
        }
    }
    return 0.5f;
}

snd::Handle SplitterManager::GetFirstSplitterHandle() const
{
    return m_splitters.empty() ? 0 : m_splitters.front()->split;
}

bool SplitterManager::SplitterArePlaying() const
{
    if (m_splitters.empty())
        return false;
    // Only the first split is asked; negative flags count as not playing.
    const std::int64_t flags = snd::mixerGetSourceFlags(m_splitters.front()->split);
    return flags >= 0 && !(flags & snd::kMixerPaused);
}

void SplitterManager::GetCurrentOutputLevel(float& left, float& right)
{
    left = 0.0f;
    right = 0.0f;
    {
        std::lock_guard lock(m_meterMutex);
        // No block metered yet: both sides stay at zero.
        if (m_lastMeterFrames <= 0)
            return;
        // A clock reading before the stamp counts as zero elapsed.
        const double elapsed = std::max(0.0, m_clock() - m_lastMeterTime);
        // The bound applies before the conversion: a level that holds for
        // hours must not leave the int range.
        const double frame = std::min(double(m_meterRate) * elapsed, double(m_lastMeterFrames - 1));
        const std::size_t channels = m_bytesPerFrame / 4;
        // Indexed as interleaved frames, so frame f's left value sits at f times channels.
        const std::size_t at = std::size_t(frame) * channels;
        left = m_meterBuffer[at];
        // Mono gives both sides the same value.
        right = m_meterBuffer[channels > 1 ? at + 1 : at];
    }
    // Scaled after the lock is released; the atomic lets the factor be read without it.
    const auto scale = float(g_vumeterscale.load());
    left *= scale;
    right *= scale;
}

void SplitterManager::PlugStreamToHeadphones(snd::Handle stream)
{
    // A zero argument plugs the prelisten stream.
    const snd::Handle s = stream ? stream : prelistenStream;
    for (const auto& splitter : m_splitters) {
        if (!feedsHeadphones(*splitter))
            continue;
        const AudioMixer& mixer = *splitter->mixer;
        // Added without the paused flag, so it sounds in each headphone mixer at once, with that
        // mixer's matrix like its splits.
        snd::mixerAddChannel(mixer.stream(), s, snd::kMixerMatrix | snd::kMixerBuffer);
        if (!mixer.matrix().empty())
            snd::mixerSetMatrix(s, mixer.matrix().data(), mixer.matrixRows(), 2);
    }
}

void SplitterManager::UnplugStreamFromHeadphones(snd::Handle stream)
{
    // Removes the stream from whichever mixer holds it; the splitters are not consulted.
    snd::mixerRemoveChannel(stream);
}

void SplitterManager::PrintVolumes()
{
    qDebug() << "Volumes:";
    for (const auto& s : m_splitters) {
        float volume = 0.0f;
        snd::channelGetAttribute(s->split, snd::Attribute::Volume, volume);
        qDebug() << "Type:" << s->mixer->route().type << "Volume:" << volume
                 << "Buffer level:" << snd::splitAvailable(s->split);
    }
}

void SplitterManager::VUMeterDspCallback(snd::Handle, snd::Handle, float* buffer, std::uint32_t length, void* user)
{
    // `user` is the pointer given in installMeter; `length` is in bytes.
    static_cast<SplitterManager*>(user)->meterBlock(buffer, length);
}

void SplitterManager::meterBlock(float* buffer, std::uint32_t length)
{
    std::unique_lock lock(m_meterMutex, std::try_to_lock);
    // length/4 samples must stay under kMeterBufferEntries so Process never writes past
    // m_meterBuffer; larger blocks are not metered.
    if (!lock.owns_lock() || !m_meter || length / 4 >= kMeterBufferEntries)
        return;
    // Example: 8192 bytes of stereo float is 8192 / 8 = 1024 frames.
    const auto frames = int(length / m_bytesPerFrame);
    m_meter->Process(buffer, m_meterBuffer.data(), frames);
    // Stamped after processing, so readings start from this block's first frame.
    m_lastMeterTime = m_clock();
    m_lastMeterFrames = frames;
}

} // namespace dj::audio

#include "moc_splitter_manager.cpp"
