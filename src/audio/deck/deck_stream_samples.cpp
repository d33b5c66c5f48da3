// The deck's four sample slots (keys 1..4): their creation from the
// settings, the sampler actions, the published slot states, and the beats of
// the deck's track that reach the tempo clock and the slots.
#include "audio/deck/deck_stream.h"

#include "app/base/file_utils.h"
#include "app/base/settings_manager.h"
#include "app/base/universal_separators.h"
#include "app/vocabulary/ui_value_scale.h"
#include "audio/deck/sample_slot.h"
#include "audio/engine/io/recorder_stream.h"
#include "audio/engine/types/audio_meta_types.h"
#include "audio/engine/types/audio_samples.h"

#include <QtCore/QThread>

namespace dj::audio {

namespace {
// Builds kSlots sample slots from per-deck settings (file, volume, loop) and saves them back. It
// forwards slot actions by slot number and, after most actions, publishes every slot's state as
// one AUDIOSamples value. Slots are held twice: in the m_samples map, and in the fixed atomic
// m_beatSlots array that receiveBeatFromTrack reads on the mixing thread. deleteSamples therefore
// empties the array and waits for running beat readers before deleting any slot.
const QString kSamplesNumKey = QStringLiteral("samples-num");
const QString kSamplesNum = QStringLiteral("4");
const QString kFile = QStringLiteral("file");
const QString kVolume = QStringLiteral("volume");
const QString kLoop = QStringLiteral("loop");
constexpr int kSlots = 4;

QString slotKey(int deck, int slot)
{
    // Deck 2, slot 3 gives "sample2-3".
    return QStringLiteral("%1%2-%3").arg(QStringLiteral("sample")).arg(deck).arg(slot);
}

QString defaultSampleFile(int slot)
{
    static const char* const files[kSlots] = {"Ride.m4a", "HiHat.m4a", "Snare.m4a", "Kick.m4a"};
    // slot % kSlots indexes the table with numbers 1..4: slot 1 gives HiHat.m4a and slot 4 gives
    // Ride.m4a, since 4 % 4 is 0.
    return FileUtils::getSamplesDir() + QLatin1Char('/') + QLatin1String(files[slot % kSlots]);
}

// A nonzero encoder handle is taken as a recording in progress.
bool isRecording(const BassSample3* slot) { return slot->recordEncoder() != 0; }
}  // namespace

void BassStream::readSamples()
{
    registerAudioMetaTypes();
    // Existing slots go first, and samples-num is forced to "4" so the stored count matches
    // kSlots.
    deleteSamples();
    settings_manager* settings = settings_manager::instance();
    if (settings->get_property(SETTINGS_audio, kSamplesNumKey) != kSamplesNum)
        settings->set_property(SETTINGS_audio, kSamplesNumKey, kSamplesNum);
    for (int n = 1; n <= kSlots; ++n) {
        const QMap<QString, QString> stored = settings->get_advanced_property(SETTINGS_audio, slotKey(id, n));
        // A missing loop entry means off, and a missing volume gives 0.5.
        const bool loop = stored.contains(kLoop) && stored.value(kLoop).toInt() != 0;
        const float volume =
            stored.contains(kVolume) ? float(UIValue2AudioValue(stored.value(kVolume).toInt(), 0.0, 1.0)) : 0.5f;
        QString file = stored.value(kFile);
        if (file.isEmpty())
            file = defaultSampleFile(n);
        auto* slot = new BassSample3(n, id);
        m_samples.insert(n, slot);
        connect(slot, &BassSample3::sample_property_changed, this, &BassStream::stream_property_changed);
        connect(slot, &BassSample3::sample_error, this, &BassStream::stream_error);
        slot->setDeckMixer(m_deckMixer);
        slot->open(file, false);
        slot->setVolume(volume);
        slot->setLoop(loop);
        // Stored in the beat array only after the slot is opened and configured.
        m_beatSlots[std::size_t(n - 1)].store(slot);
    }
}

// Writes the file, the volume as a 0..100 integer and the loop as "1"/"0", under the keys
// readSamples reads.
void BassStream::saveConfigState()
{
    settings_manager* settings = settings_manager::instance();
    for (auto it = m_samples.cbegin(); it != m_samples.cend(); ++it) {
        const BassSample3* slot = it.value();
        QMap<QString, QString> stored;
        stored.insert(kFile, slot->filePath());
        stored.insert(kVolume, QString::number(int(AudioValue2UIValue(slot->volumeProperty().value, 0.0, 100.0))));
        stored.insert(kLoop, slot->getLoop() ? QStringLiteral("1") : QStringLiteral("0"));
        settings->set_advanced_property(SETTINGS_audio, slotKey(id, it.key()), stored);
    }
}

void BassStream::sendSamples(int selectedSlot)
{
    // With no slots nothing is sent; otherwise all slots go out in one value, with selectedSlot
    // marking the one just acted on.
    if (m_samples.isEmpty())
        return;
    AUDIOSamples published;
    published.selected = selectedSlot;
    for (auto it = m_samples.cbegin(); it != m_samples.cend(); ++it) {
        const BassSample3* slot = it.value();
        const AudioProperty volume = slot->volumeProperty();
        AUDIOSample entry;
        entry.slot = it.key();
        entry.name = slot->getName().isEmpty() ? QStringLiteral("<not loaded>") : slot->getName();
        entry.path = slot->filePath();
        entry.length = slot->getLength();
        entry.volumeUi = AudioValue2UIValue(volume.value, 0.0, 100.0);
        entry.volume = volume.value;
        entry.loop = slot->getLoop();
        entry.playing = slot->isPlaying();
        entry.recording = isRecording(slot);
        published.samples.append(entry);
    }
    emit stream_property_changed(AUDIO_samples, id, QVariant::fromValue(published));
}

void BassStream::sendSamplesProperties()
{
    for (BassSample3* slot : std::as_const(m_samples))
        slot->sendProperties();
}

// -1: the slot is absent or holds no sample.
double BassStream::getSamplePosition(int n)
{
    // Only a slot holding a loaded sample gives a position.
    BassSample3* slot = loadedSample(n);
    return slot ? slot->getPos() : -1.0;
}

void BassStream::loadSample(int n, const QString& path)
{
    BassSample3* slot = sampleSlot(n);
    if (!slot)
        return;
    // A running recording into the slot is discarded before the new file replaces the sample.
    discardRecording(slot);
    slot->open(path, false);
    sendSamples(n);
}

void BassStream::sampleRanamed(const QString& oldPath, const QString& newPath)
{
    // Only the slot's path is passed through toUniversalSeparators, so oldPath must already use
    // them; every slot holding that file is reopened from newPath.
    for (int n : m_samples.keys()) {
        if (toUniversalSeparators(m_samples.value(n)->filePath()) == oldPath)
            loadSample(n, newPath);
    }
}

bool BassStream::sampleIsPlaying(int n)
{
    const BassSample3* slot = sampleSlot(n);
    return slot && slot->isPlaying();
}

void BassStream::playSample(int n)
{
    BassSample3* slot = loadedSample(n);
    if (!slot)
        return;
    // Toggles: a playing sample stops, and any other starts.
    if (slot->isPlaying())
        slot->stop();
    else
        slot->play();
    sendSamples(n);
}

void BassStream::stopSample(int n)
{
    BassSample3* slot = loadedSample(n);
    if (!slot)
        return;
    if (slot->isPlaying())
        slot->stop();
    sendSamples(n);
}

void BassStream::stopAllSamples()
{
    // Stops every slot, loaded or not, and publishes once per slot.
    for (int n : m_samples.keys()) {
        m_samples.value(n)->stop();
        sendSamples(n);
    }
}

void BassStream::restartSample(int n)
{
    if (BassSample3* slot = loadedSample(n))
        slot->restartSample();
}

void BassStream::toggleLoopForSample(int n)
{
    BassSample3* slot = loadedSample(n);
    if (!slot)
        return;
    slot->setLoop(!slot->getLoop());
    sendSamples(n);
}

void BassStream::recordSample(int n)
{
    BassSample3* slot = sampleSlot(n);
    // Needs m_recorder, but not a loaded sample; recording toggles between starting on the deck
    // mixer and stopping.
    if (!slot || !m_recorder)
        return;
    if (isRecording(slot))
        m_recorder->recordSampleStop(slot, false);
    else
        m_recorder->recordSampleStart(slot, m_deckMixer);
    sendSamples(n);
}

void BassStream::stopRecordSample(int n)
{
    BassSample3* slot = sampleSlot(n);
    if (!slot)
        return;
    if (isRecording(slot) && m_recorder)
        m_recorder->recordSampleStop(slot, false);
    sendSamples(n);
}

void BassStream::saveSample(int n, const QString& path)
{
    BassSample3* slot = sampleSlot(n);
    if (!slot)
        return;
    slot->saveSample(path);
    sendSamples(n);
}

void BassStream::setSampleVolume(int n, float volume)
{
    BassSample3* slot = sampleSlot(n);
    if (!slot)
        return;
    slot->setVolume(volume);
    sendSamples(n);
}

AudioProperty BassStream::getSampleVolume(int n)
{
    const BassSample3* slot = sampleSlot(n);
    return slot ? slot->volumeProperty() : AudioProperty();
}

void BassStream::generateSampleFromFile(int n, const QString& path, double start, double end)
{
    BassSample3* slot = sampleSlot(n);
    if (!slot)
        return;
    // The cut replaces the slot's sample: a running recording would lose its
    // file under its encoder.
    discardRecording(slot);
    slot->openLoop(path, start, end);
    sendSamples(n);
}

BassSample3* BassStream::loadedSample(int n) const
{
    BassSample3* slot = sampleSlot(n);
    // The slot for n only when it exists and holds a loaded sample; otherwise null.
    return slot && slot->isLoaded() ? slot : nullptr;
}

void BassStream::discardRecording(BassSample3* slot)
{
    if (isRecording(slot) && m_recorder)
        m_recorder->recordSampleStop(slot, true);
}

void BassStream::deleteSamples()
{
    // Order matters: emptying the array keeps new beat reports from finding slots, and the wait
    // covers reports already in the loop. Only then are the slots deleted.
    for (std::atomic<BassSample3*>& slot : m_beatSlots)
        slot.store(nullptr);
    // A beat report that began before the slots left the array ends first.
    while (m_beatReaders.load() != 0)
        QThread::yieldCurrentThread();
    for (BassSample3* slot : std::as_const(m_samples)) {
        discardRecording(slot);
        delete slot;
    }
    m_samples.clear();
}

// Mixing thread: lock-free, through the fixed slot array only.
void BassStream::receiveBeatFromTrack(long long beatId, double time)
{
    m_tempoProvider.receiveBeatFromTrack(beatId, time);
    // The counter brackets the slot loop, and deleteSamples waits until it drops back to zero.
    m_beatReaders.fetch_add(1);
    for (const std::atomic<BassSample3*>& entry : m_beatSlots) {
        if (BassSample3* slot = entry.load())
            slot->receiveBeatFromTrack(beatId, time);
    }
    m_beatReaders.fetch_sub(1);
    // Relaxed order: sendCurrentBeatId needs only the latest id.
    m_currentBeatId.store(beatId, std::memory_order_relaxed);
}

void BassStream::sendCurrentBeatId()
{
    const long long current = m_currentBeatId.load(std::memory_order_relaxed);
    // Only a non-negative id that differs from the last one sent is emitted; a negative id still
    // resets m_sentBeatId.
    if (current >= 0 && current != m_sentBeatId)
        emit stream_property_changed(AUDIO_track_beat, id, qlonglong(current));
    m_sentBeatId = current;
}

}  // namespace dj::audio
