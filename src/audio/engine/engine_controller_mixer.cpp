// Command handlers: mixer, eq and monitoring. The mixer's own parameters
// (crossfader, band crossfaders, master, headphone, microphone and recording
// volumes), each deck's fader, gain, bands, kills and filter, the active deck,
// the headphone selection and the crossfader side of each deck.
#include "audio/engine/engine_controller.h"

#include "audio/deck/deck_stream.h"
#include "audio/engine/types/audio_prop.h"

namespace dj::audio {

namespace {

constexpr int kSideNone = 0;
constexpr int kSideLeft = 1;
constexpr int kSideRight = 2;

// The new value of a mixer parameter: no auto value, not centred.
double mixerValue(control_value& value, AudioProperty& parameter)
{
    return getNewAudioPropertyValue(value, &parameter, -1.0, false);
}

AUDIOEnum sideCode(int side)
{
    return side == kSideLeft ? AUDIO_crossfader_source_left : AUDIO_crossfader_source_right;
}

} // namespace

void BassControl::mixerAction(UIActionEnum action, int channel, BassStream* deck, control_value& value)
{
    if (engineMixerAction(action, channel, value))
        return;
    switch (action) {
    case ACTION_select:
        selectActiveDeck(channel);
        return;
    case ACTION_pfl_select:
        togglePfl(channel);
        return;
    case ACTION_crossfader_toggle_source_left:
        toggleCrossfaderSide(channel, kSideLeft);
        return;
    case ACTION_crossfader_toggle_source_right:
        toggleCrossfaderSide(channel, kSideRight);
        return;
    case ACTION_magic_fade:
        for (BassStream* each : m_decks)
            each->toggleMagicCrossfader();
        return;
    default:
        break;
    }
    if (deck)
        deckMixerAction(action, deck, value);
}

// The parameters of the mixer itself; false for any other action.
bool BassControl::engineMixerAction(UIActionEnum action, int channel, control_value& value)
{
    switch (action) {
    case ACTION_crossfader:
        if (m_automixRunning)
            setAutomix(0);
        setCrossfader(float(mixerValue(value, m_crossfader)));
        return true;
    case ACTION_bassfader:
        setBassfader(int(mixerValue(value, m_bassfader)));
        return true;
    case ACTION_mediumfader:
        setMediumfader(int(mixerValue(value, m_mediumfader)));
        return true;
    case ACTION_highfader:
        setHighfader(int(mixerValue(value, m_highfader)));
        return true;
    case ACTION_master_volume:
        setMasterVolume(float(mixerValue(value, m_masterVolume)));
        UpdateMonitorVolumes();
        return true;
    case ACTION_mic_volume:
        setMicVolume(float(mixerValue(value, m_micVolume)));
        return true;
    case ACTION_headphone_volume:
        setHeadphoneVolume(float(mixerValue(value, m_headphoneVolume)));
        emit send_audio_property_changed(AUDIO_headphone_volume, 0,
                                         audio_prop_variant(m_headphoneVolume, false, false));
        return true;
    case ACTION_headphone_mix:
    case ACTION_headphone_cue:
        setHeadphoneMix(float(mixerValue(value, m_headphoneMix)));
        emit send_audio_property_changed(AUDIO_headphone_mix, 0, audio_prop_variant(m_headphoneMix, false, false));
        return true;
    case ACTION_set_recording_volume:
        m_recordingVolume.value = mixerValue(value, m_recordingVolume);
        m_recorder.setRecordingVolume(float(m_recordingVolume.value));
        emit send_audio_property_changed(AUDIO_recording_volume, channel,
                                         audio_prop_variant(m_recordingVolume, false, false));
        return true;
    default:
        return false;
    }
}

// A deck's own controls. The kind auto takes the other deck's setting.
void BassControl::deckMixerAction(UIActionEnum action, BassStream* deck, control_value& value)
{
    const auto brother = [&] { return getBrotherDeck(deck); };
    const auto deckValue = [&](AudioProperty& parameter, float current, bool centred) {
        return float(getNewAudioPropertyValue(value, &parameter, double(current), centred));
    };
    switch (action) {
    case ACTION_level:
        deck->setVolume(deckValue(deck->volumeProperty(), brother()->getVolume(), false));
        UpdateMonitorVolumes();
        break;
    case ACTION_gain:
        deck->setGain(deckValue(deck->gainProperty(), brother()->getGain(), true));
        break;
    case ACTION_bass:
        deck->setBass(deckValue(deck->bandKnob(0), brother()->getBass(), true));
        break;
    case ACTION_medium:
        deck->setMid(deckValue(deck->bandKnob(1), brother()->getMid(), true));
        break;
    case ACTION_high:
        deck->setTreble(deckValue(deck->bandKnob(2), brother()->getTreble(), true));
        break;
    case ACTION_kill_bass:
        deck->toggleKillBass();
        break;
    case ACTION_kill_medium:
        deck->toggleKillMid();
        break;
    case ACTION_kill_high:
        deck->toggleKillTreble();
        break;
    case ACTION_eq_reset: {
        const auto v = float(deck->bandKnob(0).default_value);
        deck->setBass(v);
        deck->setMid(v);
        deck->setTreble(v);
        break;
    }
    case ACTION_set_pass_filter_amount:
        deck->setPassFilterAmount(value);
        break;
    case ACTION_toggle_pass_filter:
        deck->togglePassFiltering(value.temporary ? (value.pressed ? 1 : 0) : -1);
        break;
    default:
        break;
    }
}

// Channel 1 or 2 becomes the active deck; the monitor volumes follow in every case.
void BassControl::selectActiveDeck(int channel)
{
    if (channel == CHANNEL_deck1 || channel == CHANNEL_deck2) {
        m_activeDeck = channel - 1;
        emit send_audio_property_changed(AUDIO_active_deck, channel, channel);
    }
    UpdateMonitorVolumes();
}

// Switches the headphone selection of the deck whose id is the channel.
void BassControl::togglePfl(int channel)
{
    auto* deck = static_cast<BassStream*>(getDeck(channel));
    if (!deck)
        return;
    deck->pflSelected = !deck->pflSelected;
    emit send_audio_property_changed(AUDIO_pfl_select, channel, deck->pflSelected);
    UpdateMonitorVolumes();
}

// Puts the deck whose id is the channel on `side`, or on neither side when it
// is there already; the side it leaves is reported off.
void BassControl::toggleCrossfaderSide(int channel, int side)
{
    auto* deck = static_cast<BassStream*>(getDeck(channel));
    if (!deck)
        return;
    const int other = side == kSideLeft ? kSideRight : kSideLeft;
    const int old = deck->crossfaderSide;
    if (old == side) {
        deck->crossfaderSide = kSideNone;
        emit send_audio_property_changed(sideCode(side), channel, false);
    } else {
        deck->crossfaderSide = side;
        emit send_audio_property_changed(sideCode(side), channel, true);
        if (old == other)
            emit send_audio_property_changed(sideCode(other), channel, false);
    }
    setCrossfader(getCrossfader());
}

} // namespace dj::audio
