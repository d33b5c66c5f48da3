// The deck's core: construction and destruction, the full state report, the
// loop report, the easy-loop switch, the small queries and the settings slot.
#include "audio/deck/deck_stream.h"

#include "app/base/app_settings.h"
#include "audio/deck/recording_circular_buffer.h"
#include "audio/effects/c_audio_effect_chain.h"
#include "audio/engine/types/audio_length.h"
#include "audio/engine/types/audio_loop.h"
#include "audio/engine/types/audio_meta_types.h"
#include "audio/engine/types/audio_prop.h"
#include "platform/sound/sound.h"

#include <algorithm>

namespace dj::audio {

namespace {
// Each waveform point covers 10 ms. sendProperties counts length / 0.01 + 1 points, truncated; for
// example, 180.0 s gives 18001 points.
constexpr float kWaveformPointSeconds = 0.01f;
} // namespace

BassStream::BassStream(int id_, BassRecordStream* recorder, QObject* parent)
    : SplitterManager(parent)
    , m_scratcher(this)
    , m_scratchTimeout(this)
    , m_recorder(recorder)
{
    // The media info carries the deck's id from the start, so it is set before any report goes
    // out.
    trackInfo.mediaInfo.id = id_;
    setObjectName(QStringLiteral("Deck%1").arg(id_));
    setCueing(false);
    setSmartCueing(false);

    m_devicePresent = true;
    id = id_;
    m_scratchTimeout.setSingleShot(true);
    connect(&m_scratchTimeout, &QTimer::timeout, this, &BassStream::receive_scratch_timed_out);

    // Deck 1 starts with bank 0 enabled and deck 2 with bank 1; any other id starts with both
    // banks off.
    m_bankEnabled = {id_ == 1, id_ == 2};
    initEffects();

    registerAudioMetaTypes();
    // These are signal-to-signal connections, so the sequencer's reports and errors leave as the
    // deck's own signals, which the engine relays.
    connect(&m_arranger, &ArrangerDeck::arranger_property_changed, this, &BassStream::stream_property_changed);
    connect(&m_arranger, &ArrangerDeck::sample_error, this, &BassStream::stream_error);

    // As a child of the deck, the timer is deleted with it and follows it into the engine thread.
    m_pitchBendTimer = new QTimer(this);
    connect(m_pitchBendTimer, &QTimer::timeout, this, &BassStream::onTimer_pitch_bend);

    // Beats from the tempo clock drive the sequencer's steps, and the deck's MultiplyStepsPerBeat
    // signal reaches the sequencer the same way.
    connect(&m_tempoProvider, &TempoProvider::beatSignal, &m_arranger, &ArrangerDeck::receiveBeatFromTrack);
    connect(this, &BassStream::MultiplyStepsPerBeat, &m_arranger, &ArrangerDeck::multiplyStepsPerBeat);

    connect(&dj::global_settings, &app_settings::settings_changed, this, &BassStream::receiveSettingsChanged);

    // These handles stay 0 until the mixer chain is built.
    m_inputMixer = 0;
    m_timeShiftDsp = 0;
    m_inputStream = 0;
    // Manual beats whenever sequencer auto-sync is off; receiveSettingsChanged applies the same
    // rule on later changes.
    m_tempoProvider.setManualBeats(!dj::global_settings.general.get().sequencer_auto_sync);
    // Relaxed ordering is enough because the input DSP reads only this one flag.
    m_directMode.store(dj::global_settings.record.get().direct_mode, std::memory_order_relaxed);
}

BassStream::~BassStream()
{
    // The track is unloaded first. The sequencer is then stopped and disconnected, so no report
    // reaches a deck that is being taken apart.
    close();
    // The sequencer's last report leaves while the deck is whole; its own
    // destructor stops it again after the clock's thread has ended.
    m_arranger.stopArranger();
    disconnect(&m_arranger, nullptr, this, nullptr);
    // The mixer chain is closed before the slots and effects are deleted.
    closeDeckMixer();
    deleteSamples();
    deleteEffects();
    // The deck owns these effects; each pointer is nulled after deletion.
    for (CAudioEffectChain*& effect : m_eqEffect) {
        delete effect;
        effect = nullptr;
    }
    for (CAudioEffectChain** effect : {&m_lowPass, &m_highPass, &m_postFiltering, &m_magicFader}) {
        delete *effect;
        *effect = nullptr;
    }
    // The preview stream is stopped before its buffer is deleted.
    stopPreview();
    delete m_previewBuffer;
    m_previewBuffer = nullptr;
}

void BassStream::emitAudioProp(AUDIOEnum code, const AudioProperty& property, bool centred)
{
    // Gain and the three bands are sent centred; level, key, pitch and the filter amount are not.
    emit stream_property_changed(code, id, audio_prop_variant(property, centred, false));
}

void BassStream::sendProperties()
{
    // The length report goes out only once updateLength has given a positive length. It carries
    // the source length, not the stretched one, together with the shared waveform arrays.
    if (m_currentLength > 0.0) {
        AUDIOLength length;
        length.length = getOriginalLength();
        length.peaks = m_trackPeaks;
        length.averages = m_trackAverages;
        length.colours = m_trackColours;
        length.count = int(length.length / double(kWaveformPointSeconds) + 1.0);
        length.reanalysed = true;
        length.path = trackInfo.mediaInfo.path;
        emit stream_property_changed(AUDIO_length, id, QVariant::fromValue(length));
    }
    emitAudioProp(AUDIO_level, m_volume, false);
    emitAudioProp(AUDIO_gain, m_gain, true);
    emitAudioProp(AUDIO_bass, m_band[0], true);
    emitAudioProp(AUDIO_medium, m_band[1], true);
    emitAudioProp(AUDIO_high, m_band[2], true);
    emit stream_property_changed(AUDIO_kill_bass, id, m_kill[0] ? 1 : 0);
    emit stream_property_changed(AUDIO_kill_medium, id, m_kill[1] ? 1 : 0);
    emit stream_property_changed(AUDIO_kill_high, id, m_kill[2] ? 1 : 0);
    emitAudioProp(AUDIO_key, m_key, false);
    emit stream_property_changed(AUDIO_keylock, id, m_keylock);
    emitAudioProp(AUDIO_pitch, pitch, false);
    emit stream_property_changed(AUDIO_easy_loop_mode, id, m_easyLoopMode);
    emit stream_property_changed(AUDIO_running_loop_mode, id, getRunningLoopMode());
    emitAudioProp(AUDIO_pass_filter_amount, m_passFilterAmount, false);
    emit stream_property_changed(AUDIO_pass_filter, id, m_passFilter);
    emit stream_property_changed(AUDIO_magic_fade, id, m_magicFade);
    // Reported as false when there is no time-shift buffer.
    emit stream_property_changed(AUDIO_deck_record, id, m_timeShiftBuffer && m_timeShiftBuffer->isRecording());
    // The stretch ratio and the play state are sent only while the proxy holds a scratcher; the
    // ratio is never reported below kMinStretchRatio.
    const bool active = m_scratcher.getScratcher() != nullptr;
    if (active)
        emit stream_property_changed(AUDIO_stretch_ratio, id, std::max(m_scratcher.getStrechRatio(), kMinStretchRatio));
    emit stream_property_changed(m_pitchResetTimer ? AUDIO_pitch_reset_started : AUDIO_pitch_reset_stopped, id, 0);
    for (const AudioCue& cue : std::as_const(m_cues))
        emit stream_property_changed(AUDIO_cue_set, id, QVariant::fromValue(cue));
    if (active) {
        // Playing wins over stopped; any other state is reported as paused.
        const AUDIOEnum state = m_scratcher.isPlaying()   ? AUDIO_play
                                : m_scratcher.isStopped() ? AUDIO_stop
                                                          : AUDIO_pause;
        emit stream_property_changed(state, id, 0);
    }
    emitBankStatus(AUDIO_effect_bank_status);
    sendEffects(0);
    sendEffects(1);
    sendLoopInfo();
    emit stream_property_changed(AUDIO_key_results, id, QVariant::fromValue(trackInfo.keyResults));
    emit stream_property_changed(AUDIO_bpm_results, id, QVariant::fromValue(trackInfo.bpmResults));
    // With no track path, the media info takes its tempo from the analysed bpm results before it
    // is sent.
    if (trackInfo.mediaInfo.path.isEmpty())
        trackInfo.mediaInfo.bpm = float(trackInfo.bpmResults.bpm);
    emit stream_property_changed(AUDIO_media_info, id, QVariant::fromValue(trackInfo.mediaInfo));
    emitBankStatus(AUDIO_effect_bank_wetness);
    emit stream_property_changed(AUDIO_record_buffer_status, id, QVariant::fromValue(m_recordBufferStatus));
}

void BassStream::sendLoopInfo()
{
    AUDIOLoop loop;
    loop.start = GetLoopStart();
    loop.length = GetLoopLengthSeconds();
    loop.beats = GetLoopLengthBeats();
    emit stream_property_changed(AUDIO_loop, id, QVariant::fromValue(loop));
    if (loop.length > 0.0)
        emit stream_property_changed(AUDIO_loop_beats, id, 0.0);
}

void BassStream::setEasyLoopMode(bool on)
{
    // Switching on refits the current loop to the beats and reports it; switching off leaves the
    // loop as it is.
    m_easyLoopMode = on;
    emit stream_property_changed(AUDIO_easy_loop_mode, id, on);
    if (on) {
        resizeLoopToBeats();
        sendLoopInfo();
    }
}

unsigned BassStream::getLevel()
{
    return snd::channelGetLevel(GetFirstSplitterHandle());
}

void BassStream::readInitialProperties()
{
    // Only these nine properties return to their defaults and keylock is turned on; pitch, tempo
    // and the other properties keep their values.
    for (AudioProperty* p : {&m_volume, &m_gain, &m_killDepth[0], &m_killDepth[1], &m_killDepth[2], &m_band[0],
                             &m_band[1], &m_band[2], &m_key})
        p->value = p->default_value;
    m_keylock = true;
}

void BassStream::setOutputMixers(QVector<AudioMixer*>* mixers)
{
    m_outputMixers = mixers;
}

void BassStream::receiveSettingsChanged(SettingsCategory_enum category)
{
    switch (category) {
    case SETTINGS_record:
        m_directMode.store(dj::global_settings.record.get().direct_mode, std::memory_order_relaxed);
        // The buffer is resized only when the configured size differs, which avoids a rebuild on
        // every record-settings change.
        if (m_timeShiftBuffer) {
            const int size = dj::global_settings.record.get().buffer_size;
            if (m_timeShiftBuffer->getBufferSizeInMB() != size)
                m_timeShiftBuffer->setBufferSize(size);
        }
        break;
    case SETTINGS_general:
        m_tempoProvider.setManualBeats(!dj::global_settings.general.get().sequencer_auto_sync);
        break;
    case SETTINGS_mixer:
        // This acts only when the EQ type changed and an equaliser is already loaded. After the
        // reload, the knob values are applied again in the order treble, mid, bass, so the new
        // effects start from the current knobs.
        if (dj::global_settings.mixer.get().eq_type != m_eqType && m_eqLoaded) {
            Update_EQ(true);
            setTreble(float(m_band[2].value));
            setMid(float(m_band[1].value));
            setBass(float(m_band[0].value));
        }
        break;
    case SETTINGS_eq_switch: {
        // Enabled points the band effects at the deck mixer; disabled sets channel 0 on each one,
        // and bands without an effect are skipped.
        const unsigned channel = dj::global_settings.general.get().eq_enabled ? unsigned(m_deckMixer) : 0u;
        for (CAudioEffectChain* effect : m_eqEffect) {
            if (effect)
                effect->SetChannel(channel);
        }
        break;
    }
    case SETTINGS_eq_kill_switch:
        // The kill switch installs or removes the nine kill filters on the deck mixer.
        SetDSP_BASSFX_EQ(dj::global_settings.general.get().eq_kill_enabled);
        break;
    default:
        break;
    }
}

} // namespace dj::audio

#include "moc_deck_stream.cpp"
