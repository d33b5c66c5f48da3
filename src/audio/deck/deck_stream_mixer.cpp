// The deck's mixer chain and its place in the outputs: the decoding stereo
// deck mixer with the live-input mixer, the live input's time-shift path and
// the loaded track's stream as its sources; the splitters from the deck mixer
// into the engine's output mixers; the gain stage and the biquad filters on
// the deck mixer; the stream procedures that pull the scratchers.
#include "audio/deck/deck_stream.h"

#include "audio/deck/sample_slot.h"
#include "app/base/app_settings.h"
#include "audio/deck/decoding_ring_buffer.h"
#include "audio/deck/recording_circular_buffer.h"
#include "audio/deck/live_waveform_color.h"
#include "audio/deck/scratcher.h"
#include "audio/engine/types/audio_length.h"
#include "audio/engine/types/audio_peak.h"
#include "audio/engine/types/error_line.h"
#include "platform/sound/sound_mixer.h"

#include <QtCore/QDebug>
#include <QtCore/QMutexLocker>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dj::audio {

namespace {
const QString kDeckMixerFile = QStringLiteral("BassStream");
constexpr std::uint32_t kDeckMixerFlags = snd::kDecode | snd::kFloat;
constexpr std::uint32_t kInputMixerFlags = kDeckMixerFlags | snd::kNonStop;
constexpr std::uint32_t kSourceStreamFlags = snd::kDecode | snd::kFloat | snd::kSoftware;
// Spreads the decks' arranger ids apart: deck 2 gives the arranger the id 20000.
constexpr int kSequencerIdFactor = 10000;
// Live-input messages go out under the deck id times this factor, so deck 3's input reports as
// channel 300000 and never collides with the deck's own id.
constexpr int kLiveInputChannelFactor = 100000;
constexpr int kLiveInputChannels = 2;  // the recording source is stereo
constexpr int kLiveReportSlots = 100;  // a live waveform report every second of input
constexpr int kTimeShiftDspPriority = 0;
constexpr int kGainDspPriority = 10;
constexpr int kFilterPriority = 100;
constexpr int kDefaultSourceRate = 44100;
// Once a load has played for more than this many seconds, AUDIO_track_played is sent.
constexpr double kPlayedReportSeconds = 30.0;
// A target gain that differs from the current one by more than this is reached over
// kGainGlideValues float values instead of at once.
constexpr float kGainGlideThreshold = 0.001f;
constexpr int kGainGlideValues = 100;
// With a gain range of -12 to 12 dB (24 dB wide), any gain within 1.2 dB of the default snaps to
// the default.
constexpr double kGainSnapShare = 0.05;  // of the gain range
constexpr float kLowPassQ = 0.1f;
constexpr float kHighPassQ = 0.1f;
constexpr float kNotchQ = 0.7f;
// Handed to CreateSplitters when no output mixers are set, so no splitters are made.
const QVector<AudioMixer*> kNoOutputs;
} // namespace

// Every mixer and stream built later runs at this rate. A repeated call rebuilds the chain,
// because createDeckMixer closes an existing deck mixer first.
bool BassStream::init(int rate)
{
    m_outputRate = rate;
    return createDeckMixer();
}

bool BassStream::createDeckMixer()
{
    snd::deviceSet(snd::kNoSoundDevice);
    // On a rebuild, the old chain is torn down first: live input, splitters and filters go before
    // the new deck mixer replaces the handle.
    if (m_deckMixer)
        closeDeckMixer();
    m_deckMixer = snd::mixerCreate(m_outputRate, 2, kDeckMixerFlags);
    if (!m_deckMixer) {
        PrintBassError(QStringLiteral("createDeckMixer"), kDeckMixerFile, 567);
        return false;
    }
    // On failure the deck mixer stays created, but with no samples, track stream, splitters or
    // gain DSP; a later createDeckMixer closes it through the check above.
    if (!buildLiveInput())
        return false;
    // The sample slots are re-attached to each new deck mixer.
    for (BassSample3* slot : std::as_const(m_samples)) {
        slot->setDeckMixer(m_deckMixer);
        slot->plugToMixer(true);
    }
    addTrackStreamToMixer();
    m_arranger.init(id * kSequencerIdFactor, unsigned(m_deckMixer), m_outputRate);
    // One splitter per output mixer, fed from the deck mixer; the element type is the deck id plus
    // one.
    CreateSplitters(m_deckMixer, m_outputMixers ? *m_outputMixers : kNoOutputs, AudioElementType(id + 1));
    resetEffects();
    SetDSP_EQ();
    SetDSP_PostFiltering();
    SetDSP_FilterEffect();
    SetDSP_MagicCrossfaderEffect();
    // Muted from the first block while all three bands are killed.
    const float startGain = m_allBandsSilent ? 0.0f : 1.0f;
    // Target and current are set together, so the first GainDSP block finds no difference and
    // applies the level without a glide.
    m_gainData.target.store(startGain, std::memory_order_relaxed);
    m_gainData.current = startGain;
    // m_gainData is the DSP's user data, read on the mixing thread, so it must outlive the DSP.
    m_gainDsp = snd::channelSetDSP(m_deckMixer, &BassStream::GainDSP, &m_gainData, kGainDspPriority);
    reapplyLevels();
    // The splitters start only after the sources, effects, gain stage and levels are in place.
    PlaySplitters();
    return true;
}

// The input mixer (where the engine adds the deck's line input) with its
// direct-recording DSP, the time-shift buffer, the ring buffer and scratcher
// that play it back and the input stream; false when the input mixer or the
// input stream cannot be made.
bool BassStream::buildLiveInput()
{
    m_inputMixer = snd::mixerCreate(m_outputRate, 2, kInputMixerFlags);
    if (!m_inputMixer) {
        PrintBassError(QStringLiteral("createDeckMixer"), kDeckMixerFile, 573);
        return false;
    }
    const QString name = QStringLiteral("CircularRecordingDeck%1").arg(id);
    // Made before the input DSP is set, so that the DSP never sees it change.
    m_timeShiftBuffer = new RecordingCircularBuffer(name, &BassStream::RecordingFreqProcessing, this);
    // resetLiveWaveform later reads this size back in megabytes to size the waveform slot arrays.
    m_timeShiftBuffer->setBufferSize(dj::global_settings.record.get().buffer_size);
    // The time-shift DSP is set only when the input mixer has joined the deck mixer. A failed add
    // is logged and the build goes on without the DSP.
    if (snd::mixerAddChannel(m_deckMixer, m_inputMixer, 0))
        m_timeShiftDsp =
            snd::channelSetDSP(m_inputMixer, &BassStream::TimeShiftRecordingDSP, this, kTimeShiftDspPriority);
    else
        PrintBassError(QStringLiteral("createDeckMixer"), kDeckMixerFile, 578);

    // The ring buffer plays the time-shift buffer back at the output rate, under the same name.
    m_inputBuffer = new BassCircularBuffer(name, m_timeShiftBuffer, m_outputRate);
    // When the ring buffer reports no rate, 44100 is used. The rate is stored under
    // m_inputWaveMutex because RecordingFreqProcessing reads it on the buffer's thread.
    const int inputRate = m_inputBuffer->sampleRate() > 0 ? m_inputBuffer->sampleRate() : kDefaultSourceRate;
    {
        QMutexLocker lock(&m_inputWaveMutex);
        m_inputWaveRate = inputRate;
    }
    m_inputScratcher = new Scratcher;
    m_inputScratcher->setRunningLoopFlag(&m_runningLoopMode);
    m_inputScratcher->setDefaultPlayBackRate(inputRate);
    m_inputScratcher->setPendingPosition(0);
    m_scratcher.SetRecordScratcher(m_inputScratcher, m_inputBuffer);
    // A failed stretcher is only logged.
    if (!m_inputScratcher->initStretcher(2, inputRate))
        qDebug() << "createDeckMixer" << "Stretcher initialization failed";
    // The fast buffer holds the scratcher's largest input block; a negative size becomes 0.
    m_inputBuffer->setFastBufferSize(quint64(std::max(m_inputScratcher->maxInputBlock(), 0)));
    // A fresh number from the shared counter tags the input's sync connections; closeLiveInput
    // sets it back to 0.
    m_inputLoad = ++m_loadCounter;
    // The end-of-track sync handle is kept so that closeLiveInput can remove it before the
    // scratcher is deleted.
    m_inputEndSync = m_inputScratcher->setSyncSignal(Scratcher::kSyncEndOfTrack, 0);
    connectSyncs(m_inputScratcher, Source::Input, m_inputLoad);

    connect(m_timeShiftBuffer, &RecordingCircularBuffer::recordingCanceled, this,
            &BassStream::receiveRecordingCanceled);
    connect(m_timeShiftBuffer, &RecordingCircularBuffer::recordingBufferLevel, this,
            &BassStream::receiveRecordingBufferLevel);
    m_timeShiftBuffer->resetBuffer();
    // Called directly so the views learn the recording state right after the buffer reset.
    receiveRecordingCanceled();

    m_inputStream = snd::streamCreate(inputRate, 2, kSourceStreamFlags, &BassStream::RecordingFileStreamProc, this);
    // On failure, the input mixer, buffers and scratcher stay allocated until the next
    // closeDeckMixer frees them through closeLiveInput.
    if (!m_inputStream || !snd::mixerAddChannel(m_deckMixer, m_inputStream, 0)) {
        PrintBassError(QStringLiteral("createDeckMixer"), kDeckMixerFile, 613);
        return false;
    }
    // Tells the live input's channel id that a source, with an empty path, is loaded.
    emit stream_property_changed(AUDIO_track_loaded, id * kLiveInputChannelFactor, QString());
    m_timeShiftBuffer->resetBuffer();
    return true;
}

void BassStream::addTrackStreamToMixer()
{
    // Only a loaded track has a stream to add; a failed add is logged and the build continues.
    if (m_trackStream && !snd::mixerAddChannel(m_deckMixer, m_trackStream, 0))
        PrintBassError(QStringLiteral("createDeckMixer"), kDeckMixerFile, 631);
}

// The stored levels, gain and bands, applied to the new chain.
void BassStream::reapplyLevels()
{
    setMasterDeckVolume(getMasterDeckVolume());
    setVolume(getVolume());
    setGain(getGain());
    setBass(float(m_band[0].value));
    setMid(float(m_band[1].value));
    setTreble(float(m_band[2].value));
}

void BassStream::closeDeckMixer()
{
    snd::deviceSet(snd::kNoSoundDevice);
    if (!m_deckMixer)
        return;
    // With on set to 0, each filter is removed from the mixer and its handle cleared; where no
    // filter exists, the call returns 1 and does nothing.
    SetLPF(0.0f, 0);
    SetHPF(0.0f, 0);
    for (BassSample3* slot : std::as_const(m_samples)) {
        discardRecording(slot);
        slot->unplugFromMixer(true);
    }
    detachTrackStream();
    DestroySplitters();
    // The unload goes to the live input's channel id before closeLiveInput frees that input.
    emit stream_property_changed(AUDIO_track_unloaded, id * kLiveInputChannelFactor, id * kLiveInputChannelFactor);
    // The live input is freed while the deck mixer that holds it still exists; the deck mixer is
    // freed right after.
    closeLiveInput();
    snd::streamFree(m_deckMixer);
    m_deckMixer = 0;
    m_gainDsp = 0;
    // Only the handles of the freed mixer are cleared, so the next build creates new ones; the
    // low- and high-pass handles were already cleared by SetLPF and SetHPF.
    m_notchFx = 0;
}

// The track stream leaves the deck mixer paused and stays with the track.
void BassStream::detachTrackStream()
{
    if (!m_trackStream)
        return;
    // The stream is paused before leaving the mixer. A failure at either step is only logged, and
    // the stream is kept.
    if (!snd::mixerSetSourcePaused(m_trackStream, true))
        PrintBassError(QStringLiteral("closeDeckMixer"), kDeckMixerFile, 713);
    if (!snd::mixerRemoveChannel(m_trackStream)) {
        PrintBassError(QStringLiteral("closeDeckMixer"), kDeckMixerFile, 716);
        qDebug() << "closeDeckMixer: the track stream is in mixer" << snd::mixerOf(m_trackStream)
                 << "; the deck mixer is" << m_deckMixer;
    }
}

void BassStream::closeLiveInput()
{
    // Teardown order: the sync is removed while its scratcher exists, the DSP before its mixer,
    // the streams before the buffer and scratcher they pull, and the record scratcher is taken
    // from m_scratcher before it is deleted. Each handle is zeroed, so a second call does nothing.
    if (m_inputScratcher && m_inputEndSync)
        m_inputScratcher->removeSyncSignal(m_inputEndSync);
    m_inputEndSync = 0;
    m_inputLoad = 0;
    if (m_timeShiftDsp)
        snd::channelRemoveDSP(m_inputMixer, m_timeShiftDsp);
    m_timeShiftDsp = 0;
    if (m_inputMixer)
        snd::streamFree(m_inputMixer);
    m_inputMixer = 0;
    if (m_inputStream)
        snd::streamFree(m_inputStream);
    m_inputStream = 0;
    m_scratcher.SetRecordScratcher(nullptr, nullptr);
    delete m_inputBuffer;
    m_inputBuffer = nullptr;
    delete m_inputScratcher;
    m_inputScratcher = nullptr;
    delete m_timeShiftBuffer;
    m_timeShiftBuffer = nullptr;
}

// Only the splitters and arranger come back; the deck mixer and its sources stayed in place. The
// play state saved by unplugFromMixer is then restored.
void BassStream::plugToMixer(int)
{
    if (!m_deckMixer)
        return;
    m_arranger.plugToMixer(1);
    CreateSplitters(m_deckMixer, m_outputMixers ? *m_outputMixers : kNoOutputs, AudioElementType(id + 1));
    setVolume(getVolume());
    PlaySplitters();
    if (m_wasPlaying)
        play();
    else
        pause();
}

void BassStream::unplugFromMixer(int)
{
    m_arranger.unplugFromMixer(1);
    // Read before pause(), so plugToMixer can resume playback.
    m_wasPlaying = isPlaying();
    pause();
    DestroySplitters();
}

bool BassStream::startBassPipeline()
{
    return PlaySplitters();
}

bool BassStream::setGain(float db)
{
    const double range = m_gain.max - m_gain.min;
    // The gain is clamped to the range and then snapped. With a range of -12 to 12 dB and a
    // default of 0, a request of 1.0 dB stores 0.
    double value = std::clamp(double(db), m_gain.min, m_gain.max);
    if (std::abs(value - m_gain.default_value) <= range * kGainSnapShare)
        value = m_gain.default_value;
    m_gain.value = value;
    // The dB value becomes an amplitude (6 dB gives about 1.995). While all bands are silenced,
    // only the stored value changes and the target stays 0.
    if (!m_allBandsSilent)
        m_gainData.target.store(float(std::pow(10.0, value / 20.0)), std::memory_order_relaxed);
    emitAudioProp(AUDIO_gain, m_gain, true);
    return true;
}

int BassStream::SetLPF(float frequency, int on)
{
    // The cutoff is capped one below half the original rate: at 44100 Hz, 22049.
    const float nyquistBelow = float(getOriginalSamplerate() / 2 - 1);
    return setBiquad(m_lowPassFx, int(snd::BiquadKind::LowPass), std::min(frequency, nyquistBelow), on, 1294, 1316);
}

int BassStream::SetHPF(float frequency, int on)
{
    return setBiquad(m_highPassFx, int(snd::BiquadKind::HighPass), frequency, on, 1328, 1350);
}

int BassStream::SetNotch(float frequency, int on)
{
    return setBiquad(m_notchFx, int(snd::BiquadKind::Notch), frequency, on, 1362, 1384);
}

int BassStream::setBiquad(snd::Handle& filter, int kind, float frequency, int on, int failLine, int setLine)
{
    // The kind's numeric value picks the log name, in the order LowPass, HighPass, Notch.
    static const QString names[] = {QStringLiteral("SetLPF"), QStringLiteral("SetHPF"), QStringLiteral("SetNotch")};
    const QString& name = names[kind];
    bool result = false;
    if (on) {
        // The filter is created on first use and then only re-parameterised; if creation fails, 0
        // is returned and the handle stays 0.
        if (!filter) {
            filter = snd::channelSetFilter(m_deckMixer, snd::FilterType::Biquad, kFilterPriority);
            if (!filter) {
                PrintBassError(name, kDeckMixerFile, failLine);
                return 0;
            }
        }
        snd::BiquadParameters parameters;
        parameters.kind = snd::BiquadKind(kind);
        parameters.centre = frequency;
        parameters.gainDb = 0.0f;
        parameters.bandwidth = 0.0f;
        // The notch gets a narrower Q (0.7); the low- and high-pass use 0.1.
        parameters.q = kind == int(snd::BiquadKind::Notch)      ? kNotchQ
                       : kind == int(snd::BiquadKind::HighPass) ? kHighPassQ
                                                                : kLowPassQ;
        parameters.s = 0.0f;
        parameters.channel = -1;
        result = snd::filterSetParameters(filter, parameters);
    } else {
        // Switching off a filter that does not exist counts as success.
        if (!filter)
            return 1;
        result = snd::channelRemoveFilter(m_deckMixer, filter);
        // The handle is cleared even if removal failed; that failure is still logged below.
        filter = 0;
    }
    if (!result)
        PrintBassError(name, kDeckMixerFile, setLine);
    return result ? 1 : 0;
}

// Runs on the mixing thread with the deck as user data, pulling the track's ring buffer through
// its scratcher.
snd::ProcResult BassStream::TrackFileStreamProc(snd::Handle, void* buffer, std::uint32_t bytes, void* user)
{
    auto* deck = static_cast<BassStream*>(user);
    return pullScratcher(deck, deck->m_trackBuffer, deck->m_trackScratcher, buffer, bytes);
}

snd::ProcResult BassStream::RecordingFileStreamProc(snd::Handle, void* buffer, std::uint32_t bytes, void* user)
{
    auto* deck = static_cast<BassStream*>(user);
    return pullScratcher(deck, deck->m_inputBuffer, deck->m_inputScratcher, buffer, bytes);
}

// Mixing thread. The scratcher and its ring buffer outlive the stream that
// calls this: a stream is freed before they are deleted.
snd::ProcResult BassStream::pullScratcher(BassStream* deck, BassCircularBuffer* source, Scratcher* scratcher,
                                          void* buffer, std::uint32_t bytes)
{
    const unsigned written = Scratcher::WriteScratchStream(source, buffer, bytes, scratcher);
    // unsigned(-1) from the scratcher ends the stream: no bytes, and the end flag set.
    if (written == unsigned(-1))
        return {0, true};
    // Played time grows only while the scratcher moves; a paused or stopped scratcher adds
    // nothing.
    if (scratcher && scratcher->playFactor() != 0.0) {
        const double rate = source && source->sampleRate() > 0 ? double(source->sampleRate()) : kDefaultSourceRate;
        // written / 8 is the stereo float frames delivered; at 44100 Hz, 352800 bytes add 1
        // second.
        const double played = deck->m_playedTime.load(std::memory_order_relaxed) + double(written) * 0.125 / rate;
        deck->m_playedTime.store(played, std::memory_order_relaxed);
        // try_lock keeps the mixing thread from blocking on the path; while the mutex is busy, the
        // report waits for a later block.
        if (played > kPlayedReportSeconds && !deck->m_trackPlayed.load(std::memory_order_relaxed) &&
            deck->m_pathMutex.try_lock()) {
            // Once per load: the one message of these callbacks.
            deck->m_trackPlayed.store(true, std::memory_order_relaxed);
            const QString path = deck->m_callbackPath;
            deck->m_pathMutex.unlock();
            emit deck->stream_property_changed(AUDIO_track_played, deck->id, path);
        }
    }
    return {written, false};
}

void BassStream::GainDSP(snd::Handle, snd::Handle, float* samples, std::uint32_t bytes, void* user)
{
    auto* gain = static_cast<GainData*>(user);
    // The target is read once per block, so a change made during the block takes effect in the
    // next call.
    const float target = gain->target.load(std::memory_order_relaxed);
    const float difference = target - gain->current;
    float step = 0.0f;
    int ramp = 0;
    // Each call restarts the glide from the current level: the first 100 floats (50 stereo frames)
    // step towards the target. When the block is shorter, the remaining gap is picked up on the
    // next call.
    if (std::abs(difference) > kGainGlideThreshold) {
        step = difference / float(kGainGlideValues);
        ramp = kGainGlideValues;
    } else {
        gain->current = target;
    }
    // bytes / 4 is the count of float values, both channels interleaved.
    const std::uint32_t values = bytes / 4;
    for (std::uint32_t i = 0; i < values; ++i) {
        if (ramp > 0) {
            gain->current += step;
            --ramp;
            samples[i] *= gain->current;
        } else {
            samples[i] *= target;
        }
    }
}

void BassStream::TimeShiftRecordingDSP(snd::Handle, snd::Handle, float* samples, std::uint32_t bytes, void* user)
{
    auto* deck = static_cast<BassStream*>(user);
    // Outside direct mode, the input passes through to the deck mixer untouched.
    if (!deck->m_directMode.load(std::memory_order_relaxed))
        return;
    RecordingCircularBuffer* buffer = deck->m_timeShiftBuffer;
    if (buffer && buffer->isRecording())
        buffer->queueRecordingBuffer(reinterpret_cast<const char*>(samples), qint64(bytes));
    // In direct mode the input is silenced after it is queued, so only the time-shift playback
    // through the input stream reaches the deck mixer.
    std::memset(samples, 0, bytes);
}

// The time-shift buffer's thread. Each complete 10 ms slot of the recorded
// input gives the peaks of its two sides and a colour from how busy its left
// side is; about once a second the views learn how far the ring is filled.
void BassStream::RecordingFreqProcessing(QByteArray data, int bytes, int, void* user)
{
    auto* deck = static_cast<BassStream*>(user);
    if (!deck)
        return;
    const WaveformColorTable table = liveWaveformColors();
    int counter = 0;
    int capacity = 0;
    bool wrapped = false;
    {
        QMutexLocker lock(&deck->m_inputWaveMutex);
        // One 10 ms slot of stereo float input: at 44100 Hz, 3528 bytes, or 441 frames of 8 bytes.
        const float slotBytes = float(deck->m_inputWaveRate * kLiveInputChannels * 4) / 100.0f;
        const int frames = int(slotBytes / 8.0f);
        // Nothing is gathered before resetLiveWaveform has sized the arrays, so the ring index
        // below never divides by a capacity of 0.
        if (deck->m_inputSlotCapacity > 0)
            deck->m_inputPending.append(data.constData(), std::clamp(bytes, 0, int(data.size())));
        const auto* samples = reinterpret_cast<const float*>(deck->m_inputPending.constData());
        qsizetype consumed = 0;
        float* peaks = deck->m_inputPeaks.data();
        float* maxima = deck->m_inputMaxima.data();
        unsigned int* colours = deck->m_inputColours.data();
        // Only a slot with more than slotBytes pending is processed; an exactly full slot waits
        // for the next data.
        while (frames > 0 && float(deck->m_inputPending.size() - consumed) > slotBytes) {
            const float* slot = samples + consumed / 4;
            float left = 0.0f;
            float right = 0.0f;
            float sum = 0.0f;
            for (int f = 0; f < frames; ++f) {
                const float l = std::abs(slot[2 * f]);
                left = std::max(left, l);
                right = std::max(right, std::abs(slot[2 * f + 1]));
                sum += l;
            }
            // Slots fill a ring. Once the slot count reaches the capacity, older slots are
            // overwritten and the ring is marked wrapped.
            const int index = deck->m_inputSlot % deck->m_inputSlotCapacity;
            if (deck->m_inputSlot >= deck->m_inputSlotCapacity)
                deck->m_inputWrapped = true;
            peaks[2 * index] = left;
            peaks[2 * index + 1] = right;
            maxima[index] = std::max(left, right);
            // The colour comes from the sum and peak of the left side over the slot's frames.
            colours[index] = table.colorAt(waveformColorValue(sum, left, frames));
            consumed += qsizetype(slotBytes);
            ++deck->m_inputSlot;
        }
        // Only whole processed slots are removed; the remainder starts the next call.
        deck->m_inputPending.remove(0, consumed);
        counter = deck->m_inputSlot;
        capacity = deck->m_inputSlotCapacity;
        wrapped = deck->m_inputWrapped;
    }
    // Only a call that leaves the count at a multiple of 100 reports; a call that passes a
    // multiple without ending on it stays silent.
    if (counter % kLiveReportSlots != 0)
        return;
    AudioPeak peak;
    // A negative position tells the views that the ring has wrapped.
    peak.position = wrapped ? -counter : counter;
    peak.length = capacity;
    emit deck->stream_property_changed(AUDIO_peak_detected, deck->id * kLiveInputChannelFactor,
                                       QVariant::fromValue(peak));
}

void BassStream::receiveRecordingCanceled()
{
    emit stream_property_changed(AUDIO_deck_record, id, m_timeShiftBuffer && m_timeShiftBuffer->isRecording());
}

void BassStream::receiveRecordingBufferLevel(double level)
{
    // A level of 0 empties the waveform slots along with the buffer.
    if (level == 0.0)
        resetLiveWaveform();
    m_recordBufferStatus.level = level;
    emit stream_property_changed(AUDIO_record_buffer_status, id, QVariant::fromValue(m_recordBufferStatus));
}

// The slots of 10 ms of 44.1 kHz stereo float audio that the buffer holds,
// all empty; the views get the new arrays.
void BassStream::resetLiveWaveform()
{
    const int megabytes = m_timeShiftBuffer ? m_timeShiftBuffer->getBufferSizeInMB() : 0;
    // One slot is 441 × 8 bytes, so 1 MB gives 1048576 / 3528 ≈ 297 slots.
    const int capacity = int(double(megabytes) * 1048576.0 / 441.0 * 0.125);
    const auto peaks = makeSharedArray<float>(std::size_t(capacity) * 2);
    const auto maxima = makeSharedArray<float>(std::size_t(capacity));
    const auto colours = makeSharedArray<unsigned int>(std::size_t(capacity));
    {
        // All waveform state is swapped under the mutex, so the buffer thread never mixes old
        // arrays with a new capacity.
        QMutexLocker lock(&m_inputWaveMutex);
        m_inputSlotCapacity = capacity;
        m_inputSlot = 0;
        m_inputWrapped = false;
        m_inputPending.clear();
        m_inputPeaks = peaks;
        m_inputMaxima = maxima;
        m_inputColours = colours;
    }
    AUDIOLength length;
    // The live waveform is reported with a length of 1.0 and count slots, with the slot maxima as
    // its averages.
    length.length = 1.0;
    length.peaks = peaks;
    length.averages = maxima;
    length.colours = colours;
    length.count = capacity;
    length.reanalysed = false;
    emit stream_property_changed(AUDIO_length, id * kLiveInputChannelFactor, QVariant::fromValue(length));
}

} // namespace dj::audio
