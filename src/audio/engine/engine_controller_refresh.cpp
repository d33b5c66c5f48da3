// refresh_ui: the engine announces its whole state again, for views that were
// just built.
#include "audio/engine/engine_controller.h"

#include "app/base/settings_manager.h"
#include "audio/deck/deck_stream.h"
#include "audio/engine/io/input_stream.h"
#include "audio/engine/types/audio_prop.h"

namespace dj::audio {

void BassControl::refreshUi()
{
    emit send_audio_property_changed(AUDIO_active_deck, m_activeDeck + 1, m_activeDeck + 1);
    refreshMixerState();
    refreshDeckStates();
    emit send_audio_property_changed(AUDIO_recording_volume, 0, audio_prop_variant(m_recordingVolume, false, false));
    for (BassStream* deck : m_decks)
        emit send_audio_property_changed(AUDIO_loop_beats, deck->getId(), deck->loopLengthBeats);
    for (int bank = 0; bank < kEffectBanks; ++bank) {
        for (int slot = 1; slot <= kEffectSlots; ++slot) {
            const EffectLimits& limits = m_effectLimits[std::size_t(bank)][std::size_t(slot - 1)];
            sendEffectLimit(bank + 1, bank, true, int(limits.low.value), slot);
            sendEffectLimit(bank + 1, bank, false, int(limits.high.value), slot);
        }
    }
    // Every property above goes out whatever the devices do; only this tells
    // that no output could be opened.
    if (m_outputMixers.isEmpty())
        emit send_error(DJERROR_audio_device, 0,
                        QVariant::fromValue(UIDJError{DJERROR_message, tr("No Sound card detected"), 10, 0}));
}

// The mixer's volumes and faders, the pitch range, the decks' headphone and
// crossfader sides and the scratch mode.
void BassControl::refreshMixerState()
{
    const auto send = [this](AUDIOEnum property, const AudioProperty& p) {
        emit send_audio_property_changed(property, 0, audio_prop_variant(p, false, false));
    };
    send(AUDIO_master_volume, m_masterVolume);
    send(AUDIO_mic_volume, m_micVolume);
    emit send_audio_property_changed(AUDIO_mic, 0, !m_inputStreams.isEmpty() && m_inputStreams.first()->isRecording());
    send(AUDIO_crossfader, m_crossfader);
    send(AUDIO_headphone_volume, m_headphoneVolume);
    send(AUDIO_headphone_mix, m_headphoneMix);
    send(AUDIO_bassfader, m_bassfader);
    send(AUDIO_mediumfader, m_mediumfader);
    send(AUDIO_highfader, m_highfader);
    const int range = settings_manager::instance()->get_property(SETTINGS_audio, QStringLiteral("pitch-range")).toInt();
    emit send_audio_property_changed(AUDIO_pitch_range, 0, range);
    for (BassStream* deck : m_decks) {
        emit send_audio_property_changed(AUDIO_pfl_select, deck->getId(), deck->pflSelected);
        if (deck->crossfaderSide == 2)
            emit send_audio_property_changed(AUDIO_crossfader_source_right, deck->getId(), true);
        else if (deck->crossfaderSide == 1)
            emit send_audio_property_changed(AUDIO_crossfader_source_left, deck->getId(), true);
    }
    emit send_audio_property_changed(AUDIO_scratch_mode, 0, m_scratchMode);
}

// Each deck's own report and sync light, then the sample slots and the
// sequencers.
void BassControl::refreshDeckStates()
{
    for (std::size_t i = 0; i < m_decks.size(); ++i) {
        m_decks[i]->sendProperties();
        emit send_audio_property_changed(AUDIO_sync, int(i) + 1, m_syncShown[i]);
    }
    for (std::size_t i = 0; i < m_decks.size(); ++i)
        m_decks[i]->sendSamples(m_selectedSample[i]);
    for (BassStream* deck : m_decks) {
        deck->sendSamplesProperties();
        deck->arranger().sendConfig();
    }
}

} // namespace dj::audio
