/*
 * Runs a four-row, sixteen-step pattern sequencer on a thread of its own. init creates a private
 * mixer and one pad per row and loads up to four samples. Clock ticks then reach playSingleStep,
 * which fires every loaded pad on the current step and advances the step. Flags kept in m_pattern
 * are copied into the pads on toggleBeat or applyConfig. sendConfig then reports each row's flags
 * and sample name, followed by the play state and the volume.
 */
#include "audio/deck/arranger_deck.h"

#include "app/base/file_utils.h"
#include "audio/engine/types/arranger_sample_config.h"
#include "audio/engine/types/error_line.h"
#include "platform/sound/sound_mixer.h"
#include "rt/flush_denormals.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace dj::audio {

namespace {
// Passed as the file label with each error report.
const QString kSequencerFile = QStringLiteral("arrangerdeck");
constexpr std::uint32_t kMixerFlags = snd::kDecode | snd::kFloat;
// Upper bound for multiplyStepsPerBeat; at eight steps per beat, each step lasts one clock tick.
constexpr int kMaxStepsPerBeat = 8;
// setVolume takes a 0..1 gain but stores percent, so the deck starts at 50.
constexpr float kInitialVolume = 0.5f;
}  // namespace

ArrangerDeck::ArrangerDeck() : m_creatorThread(QThread::currentThread())
{
    // No mixer exists yet, so only the value is stored and reported; init applies it later.
    setVolume(kInitialVolume);
    start(QThread::HighestPriority);
    // The move comes after start, so queued slot calls such as clock ticks and step-rate changes
    // run in this thread's exec loop.
    moveToThread(this);
}

ArrangerDeck::~ArrangerDeck()
{
    // The thread is stopped and joined before the pads and mixer are freed under the lock, so no
    // queued tick can touch them afterwards.
    stopArranger();
    quit();
    wait();
    Lock lock(m_lock);
    for (std::unique_ptr<BassArrangerSample>& pad : m_pads)
        pad.reset();
    // exchange(0) clears the handle, so later readers of m_mixer see no mixer.
    if (const unsigned mixer = m_mixer.exchange(0))
        snd::streamFree(mixer);
}

void ArrangerDeck::run()
{
    // Denormal flushing is set per thread, so it is done at the start of the sequencer's own
    // thread.
    rt::flushDenormals();
    exec();
    moveToThread(m_creatorThread);
}

bool ArrangerDeck::init(int sequencerId, unsigned deckMixer, int rate)
{
    setObjectName(QStringLiteral("ArrangerDeck%1").arg(sequencerId));
    {
        Lock lock(m_lock);
        m_id = sequencerId;
        m_deckMixer = deckMixer;
        snd::deviceSet(snd::kNoSoundDevice);
        const unsigned mixer = snd::mixerCreate(rate, 2, kMixerFlags);
        if (!mixer) {
            PrintBassError(QStringLiteral("init"), kSequencerFile, 84);
            return false;
        }
        // On a re-init, existing pads move to the new mixer before the old one is freed, so they
        // keep their loaded samples.
        if (const unsigned previous = m_mixer.exchange(mixer)) {
            for (const std::unique_ptr<BassArrangerSample>& pad : m_pads)
                if (pad)
                    pad->replugToNewMixer(mixer);
            snd::streamFree(previous);
        }
        // Only missing rows get a new pad, with channel id sequencerId + row + 1 (10001..10004 for
        // deck 1), primed with the stored flags.
        for (int row = 0; row < kRows; ++row) {
            std::unique_ptr<BassArrangerSample>& pad = m_pads[std::size_t(row)];
            if (pad)
                continue;
            pad = std::make_unique<BassArrangerSample>(sequencerId + row + 1, mixer);
            pad->setPattern(m_pattern[std::size_t(row)]);
            // Relayed in the emitting thread; the deck's connection decides how it travels on.
            connect(pad.get(), &BassArrangerSample::sample_error, this, &ArrangerDeck::sample_error,
                    Qt::DirectConnection);
        }
        // getVolume is in percent, so the default 50 becomes a gain of 0.5.
        snd::channelSetAttribute(mixer, snd::Attribute::Volume, getVolume() / 100.0f);
    }
    loadConfigSamples();
    return true;
}

bool ArrangerDeck::loadConfigSamples() { return loadSamplesFrom(FileUtils::getArrangerSamplesDir()); }

bool ArrangerDeck::loadSamplesFrom(const QString& folder)
{
    const QDir dir(folder);
    // An empty or missing folder counts as success and leaves the pads untouched.
    if (folder.isEmpty() || !dir.exists())
        return true;
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.wav"), QStringLiteral("*.mp3"), QStringLiteral("*.m4a")},
                          QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    int loaded = 0;
    // A file that fails to open does not use up a row: with files a, b (failing) and c, rows 0 and
    // 1 get a and c.
    for (const QFileInfo& file : files) {
        if (loaded == kRows)
            break;
        if (openSample(file.absoluteFilePath(), loaded))
            ++loaded;
    }
    return true;
}

bool ArrangerDeck::openSample(const QString& path, int row)
{
    if (row < 0 || row >= kRows)
        return false;
    bool ok = false;
    {
        Lock lock(m_lock);
        BassArrangerSample* p = m_pads[std::size_t(row)].get();
        if (!p)
            return false;
        ok = p->open(path);
    }
    // Emitted after the lock is released; a failed open reports an empty name on that row's
    // channel.
    emit arranger_property_changed(AUDIO_arranger_sample_name, m_id + row + 1,
                                   ok ? QFileInfo(path).baseName() : QString());
    return ok;
}

bool ArrangerDeck::setVolume(float volume)
{
    // An input of 1.5 is clamped to 1, then stored and reported as 100.
    const float v = std::clamp(volume, 0.0f, 1.0f);
    m_volume.store(100.0f * v, std::memory_order_relaxed);
    emit arranger_property_changed(AUDIO_arranger_volume, m_id, 100.0f * v);
    const unsigned mixer = m_mixer.load(std::memory_order_relaxed);
    // Before init there is no mixer, so the value is only kept.
    if (mixer && !snd::channelSetAttribute(mixer, snd::Attribute::Volume, v)) {
        PrintBassError(QStringLiteral("setVolume"), kSequencerFile, 375);
        return false;
    }
    return true;
}

// Adds the sequencer mixer to the deck mixer, then restores the state saved by unplugFromMixer:
// playing again from step 0, or stopped.
bool ArrangerDeck::plugToMixer(int)
{
    const unsigned mixer = m_mixer.load(std::memory_order_relaxed);
    if (!mixer)
        return true;
    if (!snd::mixerAddChannel(m_deckMixer, mixer, 0))
        PrintBassError(QStringLiteral("plugToMixer"), kSequencerFile, 171);
    if (m_wasPlaying)
        playArranger(0.0f);
    else
        stopArranger();
    return true;
}

bool ArrangerDeck::unplugFromMixer(int)
{
    const unsigned mixer = m_mixer.load(std::memory_order_relaxed);
    if (!mixer)
        return true;
    // The play state is saved before pausing so that plugToMixer can restore it.
    m_wasPlaying = isPlaying() ? 1 : 0;
    pauseArranger();
    snd::mixerRemoveChannel(mixer);
    return true;
}

void ArrangerDeck::playArranger(float)
{
    {
        Lock lock(m_lock);
        // Clearing m_started makes playSingleStep wait for a beat-boundary tick before the first
        // step.
        m_started.store(false, std::memory_order_relaxed);
        m_step.store(0, std::memory_order_relaxed);
        m_playing.store(true, std::memory_order_relaxed);
    }
    emit arranger_property_changed(AUDIO_arranger_playing, m_id, true);
}

bool ArrangerDeck::stopArranger()
{
    {
        Lock lock(m_lock);
        m_playing.store(false, std::memory_order_relaxed);
        m_step.store(0, std::memory_order_relaxed);
        snd::deviceSet(snd::kNoSoundDevice);
        for (const std::unique_ptr<BassArrangerSample>& pad : m_pads)
            if (pad && pad->isLoaded())
                pad->stop();
    }
    emit arranger_property_changed(AUDIO_arranger_playing, m_id, false);
    emit arranger_property_changed(AUDIO_arranger_position, m_id, -1);
    return true;
}

bool ArrangerDeck::pauseArranger()
{
    qDebug() << "not implemented";
    emit arranger_property_changed(AUDIO_arranger_playing, m_id, isPlaying());
    return true;
}

double ArrangerDeck::positionOf(int step) const
{
    if (!m_mixer.load(std::memory_order_relaxed) || !isPlaying())
        return -1.0;
    // Step 5 gives 5 / 16 = 0.3125.
    if (step != 0)
        return double(step) / kSteps;
    // Step 0 reads 0 before any step has fired, and 1.0 once a full round of sixteen steps has
    // wrapped.
    return m_started.load(std::memory_order_relaxed) ? 1.0 : 0.0;
}

double ArrangerDeck::getPosition() const { return positionOf(m_step.load(std::memory_order_relaxed)); }

bool ArrangerDeck::beat(int row, int step) const
{
    if (row < 0 || row >= kRows || step < 0 || step >= kSteps)
        return false;
    Lock lock(m_lock);
    return m_pattern[std::size_t(row)][std::size_t(step)] != 0;
}

BassArrangerSample* ArrangerDeck::pad(int row) const
{
    if (row < 0 || row >= kRows)
        return nullptr;
    Lock lock(m_lock);
    // Only the lookup is locked; init never replaces an existing pad, so the pointer holds until
    // the deck is destroyed.
    return m_pads[std::size_t(row)].get();
}

void ArrangerDeck::toggleBeat(int row, int step)
{
    if (row < 0 || row >= kRows || step < 0 || step >= kSteps)
        return;
    {
        Lock lock(m_lock);
        unsigned char& flag = m_pattern[std::size_t(row)][std::size_t(step)];
        flag = flag ? 0 : 1;
        // Copied while the lock is still held, so the pads never see a half-updated pattern.
        copyPatternLocked();
    }
    sendConfig();
}

void ArrangerDeck::applyConfig()
{
    {
        Lock lock(m_lock);
        copyPatternLocked();
    }
    sendConfig();
}

void ArrangerDeck::copyPatternLocked()
{
    for (int row = 0; row < kRows; ++row)
        if (m_pads[std::size_t(row)])
            m_pads[std::size_t(row)]->setPattern(m_pattern[std::size_t(row)]);
}

void ArrangerDeck::sendConfig()
{
    std::array<AUDIOArrangerSampleConfig, kRows> configs;
    std::array<QString, kRows> names;
    std::array<bool, kRows> hasPad{};
    {
        // Flags and names are snapshotted under the lock, and the signals are sent afterwards, so
        // none is emitted while the lock is held.
        Lock lock(m_lock);
        for (int row = 0; row < kRows; ++row) {
            std::memcpy(configs[std::size_t(row)].steps, m_pattern[std::size_t(row)].data(), kSteps);
            if (const BassArrangerSample* p = m_pads[std::size_t(row)].get()) {
                hasPad[std::size_t(row)] = true;
                names[std::size_t(row)] = p->name();
            }
        }
    }
    for (int row = 0; row < kRows; ++row) {
        emit arranger_property_changed(AUDIO_arranger_sample_config, m_id + row + 1,
                                       QVariant::fromValue(configs[std::size_t(row)]));
        // Rows without a pad, as before init, send their flags but no name.
        if (hasPad[std::size_t(row)])
            emit arranger_property_changed(AUDIO_arranger_sample_name, m_id + row + 1, names[std::size_t(row)]);
    }
    emit arranger_property_changed(AUDIO_arranger_playing, m_id, isPlaying());
    emit arranger_property_changed(AUDIO_arranger_volume, m_id, getVolume());
}

void ArrangerDeck::multiplyStepsPerBeat(double factor)
{
    // Zero, negative, NaN and infinite factors are ignored.
    if (!(factor > 0.0) || !std::isfinite(factor))
        return;
    const int current = stepsPerBeat();
    // Halving at 1 or doubling at 8 changes nothing.
    if ((factor < 1.0 && current == 1) || (factor > 1.0 && current == kMaxStepsPerBeat))
        return;
    // From 4, a factor of 0.5 gives 2 and a factor of 2 gives 8; a factor of 1.5 gives 6, which
    // bit_floor brings down to 4.
    const double wanted = std::trunc(double(current) * factor);
    // Kept a divisor of the clock's eight ticks: 1, 2, 4 or 8.
    const int bounded = int(std::clamp(wanted, 1.0, double(kMaxStepsPerBeat)));
    m_stepsPerBeat.store(int(std::bit_floor(unsigned(bounded))), std::memory_order_relaxed);
}

void ArrangerDeck::receiveBeatFromTrack(long long tick, double) { playSingleStep(tick); }

void ArrangerDeck::playSingleStep(long long tick)
{
    double position = -1.0;
    int id = 0;
    {
        Lock lock(m_lock);
        id = m_id;
        if (!isPlaying())
            return;
        // The first step waits for a whole beat.
        if (!m_started.load(std::memory_order_relaxed) && tick % kTicksPerBeat != 0)
            return;
        // At 4 steps per beat, a step fires every 8 / 4 = 2 ticks: tick 6 fires and tick 7 does
        // not.
        if (tick % (kTicksPerBeat / stepsPerBeat()) != 0)
            return;
        snd::deviceSet(snd::kNoSoundDevice);
        const int step = m_step.load(std::memory_order_relaxed);
        for (const std::unique_ptr<BassArrangerSample>& pad : m_pads)
            if (pad && pad->isLoaded())
                pad->play(step);
        // The step wraps from 15 to 0 while m_started stays true, which is why the position reads
        // 1.0 at the wrap.
        const int next = (step + 1) % kSteps;
        m_step.store(next, std::memory_order_relaxed);
        m_started.store(true, std::memory_order_relaxed);
        position = positionOf(next);
    }
    // Emitted outside the lock, carrying the position of the step that fires next.
    emit arranger_property_changed(AUDIO_arranger_position, id, position);
}

}  // namespace dj::audio

#include "moc_arranger_deck.cpp"
