// The button's checked look, step highlight, remembered panel and caches from
// the engine's reports. Every report reaches every button, so each rule tests
// the report code and the button's action before it reads the payload; a
// payload of another type reads as that type's empty value.
#include "audio/engine/types/arranger_sample_config.h"
#include "audio/engine/types/audio_cue.h"
#include "audio/engine/types/audio_loop.h"
#include "audio/engine/types/audio_prop.h"
#include "audio/engine/types/audio_record.h"
#include "audio/engine/types/effect_bank_status.h"
#include "audio/engine/types/panel_info.h"
#include "ui/elements/button_view.h"
#include "ui/elements/textzone_view.h"

#include <QtCore/QTimer>

#include <cmath>

namespace dj::view {

namespace {

// The payload when it holds a T, else null.
template <typename T>
const T* payloadOf(const QVariant& value)
{
    // Compares the exact stored type, so a payload that could be converted to T still gives null.
    return value.metaType() == QMetaType::fromType<T>() ? static_cast<const T*>(value.constData()) : nullptr;
}

// A copy of the payload, or a default-constructed T when the type differs, so callers read zeros
// and empty fields.
template <typename T>
T payloadAs(const QVariant& value)
{
    const T* payload = payloadOf<T>(value);
    return payload ? *payload : T{};
}

// A number or flag payload; any other type (a path, a record) reads as 0.
double numberOf(const QVariant& value)
{
    // Only these types convert; a string payload reads as 0 even when it holds digits, such as
    // "3".
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: return value.toDouble();
    default: return 0.0;
    }
}

bool flagOf(const QVariant& value) { return numberOf(value) != 0.0; }

bool isBpmButton(UIActionEnum action)
{
    return action == ACTION_resetBPM || action == ACTION_double_bpm || action == ACTION_divide_bpm ||
           action == ACTION_modify_bpm;
}

}  // namespace

// Entry point for every engine report. Panel and step rules see all channels, and the checked
// rules run only on checkable buttons. Caches and the caption take only reports on the button's
// own channel, except sample reports, which carry the deck number and go to applySamples for
// filtering. Mixer rules see every channel. The caption receives the report under the button's own
// channel.
void button_view::received_audio_property_changed(AUDIOEnum property, int channel, QVariant value)
{
    const int own = m_defaultBinding.channel;
    applyPanelAndStep(property, channel, value);
    if (isCheckable())
        applyCheckedState(property, channel, value);
    if (channel == own || property == AUDIO_samples)
        applyCaches(property, channel, value);
    applyMixerState(property, value);
    if (m_caption && (channel == own || property == AUDIO_samples))
        m_caption->received_audio_property_changed(property, own, value);
}

void button_view::applyPanelAndStep(AUDIOEnum property, int channel, const QVariant& value)
{
    const UIActionEnum action = m_defaultBinding.action;
    const int own = m_defaultBinding.channel;
    // Marks the shown panel: the report's channel must equal own × factor, and that factor's '|'
    // expression must contain the panel name. A payload that is not a Panel_info gives an empty
    // name, which every part contains, so only the channel decides. resendLineInputPanel reads the
    // result.
    if (property == AUDIO_panel && action == ACTION_panel_select_menu) {
        const Panel_info* panel = payloadOf<Panel_info>(value);
        const QString expression = panel ? panel->name : QString();
        const QStringList parts = m_defaultBinding.value.text.split(QLatin1Char('|'));
        const int factors[] = {100, 1000, 10000, 100000};
        for (int i = 0; i < 4; ++i) {
            if (channel == factors[i] * own && i < parts.size() && parts.at(i).contains(expression))
                m_currentPanelChannel = factors[i] * own;
        }
    } else if (property == AUDIO_arranger_position && action == ACTION_arranger_toggle_beat &&
               own / 10000 == channel / 10000) {
        // The position times 16 is truncated to a step: 0.5 gives 8 and highlights the button
        // whose value is 8. It repaints only when the highlight flips.
        const int step = int(numberOf(value) * 16);
        const bool highlight = step == m_defaultBinding.value.value;
        if (highlight != m_stepHighlight) {
            m_stepHighlight = highlight;
            repaint();
        }
    }
}

void button_view::applyCheckedState(AUDIOEnum property, int channel, const QVariant& value)
{
    const UIActionEnum action = m_defaultBinding.action;
    // Ignores reports of another channel, with two exceptions: sync buttons follow every channel,
    // and select buttons uncheck when another deck becomes active.
    if (channel != m_defaultBinding.channel && action != ACTION_sync) {
        if (property == AUDIO_active_deck && action == ACTION_select)
            setChecked(false);
        return;
    }
    const double number = m_defaultBinding.value.value;
    switch (property) {
    case AUDIO_cue_set:
        // A set cue matches by its number against the button's value, and a removed cue matches by
        // the number payload.
        if ((action == ACTION_hot_cue || action == ACTION_goto_cue) && payloadAs<AudioCue>(value).number == number)
            setChecked(true);
        break;
    case AUDIO_cue_removed:
        if ((action == ACTION_hot_cue || action == ACTION_goto_cue) && numberOf(value) == number)
            setChecked(false);
        break;
    case AUDIO_cue_preview:
        if (action == ACTION_cue_stop)
            setChecked(flagOf(value));
        break;
    case AUDIO_track_loaded:
    case AUDIO_track_unloaded:
    case AUDIO_play:
    case AUDIO_pause:
    case AUDIO_stop: applyTransportState(property, channel, value); break;
    case AUDIO_active_deck:
        if (action == ACTION_select)
            setChecked(true);
        break;
    case AUDIO_keylock:
        if (action == ACTION_toggle_keylock)
            setChecked(flagOf(value));
        break;
    case AUDIO_pitch_reset_started:
    case AUDIO_pitch_reset_stopped:
        if (action == ACTION_pitch_reset)
            setChecked(property == AUDIO_pitch_reset_started);
        break;
    case AUDIO_kill_bass:
    case AUDIO_kill_medium:
    case AUDIO_kill_high: {
        const UIActionEnum kill = property == AUDIO_kill_bass     ? ACTION_kill_bass
                                  : property == AUDIO_kill_medium ? ACTION_kill_medium
                                                                  : ACTION_kill_high;
        if (action == kill)
            setChecked(numberOf(value) == 1);
        break;
    }
    case AUDIO_record:
        if (action == ACTION_record)
            setChecked(payloadAs<AudioRecord>(value).recording == 1);
        break;
    case AUDIO_reverse:
        if (action == ACTION_reverse)
            setChecked(numberOf(value) == 1);
        break;
    case AUDIO_arranger_playing:
        if (action == ACTION_arranger_start || action == ACTION_arranger_start_stop)
            setChecked(flagOf(value));
        else if (action == ACTION_arranger_stop)
            setChecked(!flagOf(value));
        break;
    case AUDIO_arranger_sample_config:
        // A value from 1 to 16 reads step value−1 of the arranger sample config; other values
        // leave the look alone.
        if (action == ACTION_arranger_toggle_beat && number >= 1 && number <= 16)
            setChecked(payloadAs<AUDIOArrangerSampleConfig>(value).steps[int(number) - 1] != 0);
        break;
    case AUDIO_pitch_bend:
        if (action == ACTION_pitch_bend) {
            const double bend = numberOf(value);
            // Zero unchecks both bend buttons. A downward bend checks only the decrement button
            // and an upward bend only the increment button; other value kinds keep their look.
            if (bend == 0.0)
                setChecked(false);
            else if (m_defaultBinding.value.kind == VALUE_decrement)
                setChecked(bend < 0.0);
            else if (m_defaultBinding.value.kind == VALUE_increment)
                setChecked(bend > 0.0);
        }
        break;
    case AUDIO_effect_bank_status:
        // Only banks 1 and 2 are read, as enabled[0] and enabled[1].
        if (action == ACTION_toggle_effect_bank && number >= 1 && number < 3)
            setChecked(payloadAs<AUDIOEffectBankActivationStatus>(value).enabled[int(number) - 1]);
        break;
    case AUDIO_macro_fx_panel:
        if (action == ACTION_enable_macro_fx_panel || action == ACTION_toggle_macro_fx_panel)
            setChecked(flagOf(value));
        else if (action == ACTION_disable_macro_fx_panel)
            setChecked(!flagOf(value));
        break;
    default: {
        // One flag report, one action.
        struct FlagRule {
            AUDIOEnum property;
            UIActionEnum action;
        };
        // A nonzero flag checks the button only when both the report and the action match a pair.
        static constexpr FlagRule kFlagRules[] = {
            {AUDIO_pfl_select, ACTION_pfl_select},
            {AUDIO_crossfader_source_left, ACTION_crossfader_toggle_source_left},
            {AUDIO_crossfader_source_right, ACTION_crossfader_toggle_source_right},
            {AUDIO_easy_loop_mode, ACTION_toggle_easy_loop_mode},
            {AUDIO_sync, ACTION_sync},
            {AUDIO_smart_cue_preview, ACTION_smart_cue},
            {AUDIO_pass_filter, ACTION_toggle_pass_filter},
            {AUDIO_toggle_key, ACTION_toggle_key},
            {AUDIO_bpm_tap_listen, ACTION_BPM_tap_listen_toggle},
            {AUDIO_deck_record, ACTION_deck_record},
            {AUDIO_magic_fade, ACTION_magic_fade},
        };
        for (const FlagRule& rule : kFlagRules) {
            if (rule.property == property && rule.action == action)
                setChecked(flagOf(value));
        }
        break;
    }
    }
}

// Loading, playing, pausing and stopping a deck: the transport buttons and
// the deck-playing flags of the first-beat button.
void button_view::applyTransportState(AUDIOEnum property, int channel, const QVariant& value)
{
    const UIActionEnum action = m_defaultBinding.action;
    // The first-beat button only records whether each deck plays. Any transport report other than
    // play, including pause, stop, load and unload, clears that deck's flag, which refuseFirstBeat
    // reads.
    if (action == ACTION_reset_first_beat_notPlaying) {
        if (channel == 1 || channel == 2)
            m_deckPlaying[channel - 1] = property == AUDIO_play;
        return;
    }
    switch (property) {
    case AUDIO_track_loaded:
    case AUDIO_track_unloaded:
        switch (action) {
        case ACTION_play:
        case ACTION_play_n_loop:
        case ACTION_pause:
        case ACTION_stop:
        case ACTION_sync:
        case ACTION_play_pause:
        case ACTION_cue_stop:
        case ACTION_smart_cue: setChecked(false); break;
        case ACTION_hot_cue:
            // Unchecks on load or unload only when the report's number equals this cue number.
            if (int(numberOf(value)) == m_defaultBinding.value.value)
                setChecked(false);
            break;
        default: break;
        }
        break;
    case AUDIO_play:
        if (action == ACTION_play || action == ACTION_play_n_loop || action == ACTION_play_pause)
            setChecked(true);
        else if (action == ACTION_pause || action == ACTION_stop)
            setChecked(false);
        break;
    case AUDIO_pause:
    case AUDIO_stop: {
        // Pause checks the pause button and stop checks the stop button. Every other transport
        // button unchecks, including the other of the two.
        const UIActionEnum shown = property == AUDIO_pause ? ACTION_pause : ACTION_stop;
        if (action == shown)
            setChecked(true);
        else if (action == ACTION_play || action == ACTION_play_n_loop || action == ACTION_play_pause ||
                 action == ACTION_pause || action == ACTION_stop)
            setChecked(false);
        break;
    }
    default: break;
    }
}

void button_view::applyCaches(AUDIOEnum property, int channel, const QVariant& value)
{
    const UIActionEnum action = m_defaultBinding.action;
    // Fills caches that the menu code reads. BPM buttons keep media info, which load and unload
    // clear and a media-info report replaces; an analysis report with state 2 updates only the
    // BPM. Effect buttons keep the effect list for chooseEffect.
    switch (property) {
    case AUDIO_track_loaded:
    case AUDIO_track_unloaded:
        if (isBpmButton(action))
            m_mediaInfo = AudioMediaInfo();
        break;
    case AUDIO_media_info:
        if (isBpmButton(action))
            m_mediaInfo = payloadAs<AudioMediaInfo>(value);
        break;
    case AUDIO_analyze_status:
        if (isBpmButton(action)) {
            const AudioAnalyzeData* analysis = payloadOf<AudioAnalyzeData>(value);
            if (analysis && analysis->state == 2)
                m_mediaInfo.bpm = analysis->bpm;
        }
        break;
    case AUDIO_effects:
        if (action == ACTION_effect_select || action == ACTION_toggle_effect)
            applyEffects(value);
        break;
    case AUDIO_samples: applySamples(channel, value); break;
    case AUDIO_loop: applyLoop(value); break;
    default: break;
    }
}

void button_view::applyEffects(const QVariant& value)
{
    // Stores the list even on non-checkable buttons, because chooseEffect reads it. A negative
    // value unchecks, 0 follows the current effect, and n follows the effect in slot n. A slot
    // beyond order leaves the look unchanged.
    m_effects = payloadAs<AUDIOEffects>(value);
    const QVector<AUDIOEffect>& effects = m_effects.effects;
    if (!isCheckable() || effects.isEmpty())
        return;
    const double number = m_defaultBinding.value.value;
    if (number < 0) {
        setChecked(false);
        return;
    }
    int index = m_effects.current;
    if (number > 0) {
        const int slot = int(number) - 1;
        if (slot >= m_effects.order.size())
            return;
        index = m_effects.order.at(slot);
    }
    if (index >= 0 && index < effects.size())
        setChecked(effects.at(index).active);
}

// The sampler slots of deck `channel` reach its slot buttons (channels
// deck × 1000 + slot; slot 0 follows the selected slot).
void button_view::applySamples(int channel, const QVariant& value)
{
    const int own = m_defaultBinding.channel;
    // own / 1000 gives the deck: channel 2003 is deck 2, slot 3.
    if (own / 1000 != channel)
        return;
    const AUDIOSamples samples = payloadAs<AUDIOSamples>(value);
    // Every button of the deck caches the slots and the selected slot for chooseSample.
    m_samples = samples.samples;
    m_currentSample = samples.selected;
    const UIActionEnum action = m_defaultBinding.action;
    if (action != ACTION_sample_play && action != ACTION_sample_loop && action != ACTION_sample_record)
        return;
    const int slot = own - 1000 * channel;
    const int number = slot == 0 ? m_currentSample : slot;
    // A slot number outside 1..size, for example 0 selected with slot 0, leaves the look
    // unchanged.
    if (number < 1 || number > m_samples.size())
        return;
    const AUDIOSample& sample = m_samples.at(number - 1);
    setChecked(action == ACTION_sample_play   ? sample.playing
               : action == ACTION_sample_loop ? sample.loop
                                              : sample.recording);
}

void button_view::applyLoop(const QVariant& value)
{
    const UIActionEnum action = m_defaultBinding.action;
    if (action != ACTION_loop && action != ACTION_loop_in && action != ACTION_loop_out &&
        action != ACTION_running_loop_mode)
        return;
    const AUDIOLoop loop = payloadAs<AUDIOLoop>(value);
    const double number = m_defaultBinding.value.value;
    if (action == ACTION_loop) {
        if (isCheckable())
            setChecked(loop.length > 0 && (std::fabs(number - loop.beats) < 0.002f || number == 0));
    } else if (action == ACTION_loop_in) {
        // Loop-in is checked while a start is set with no length yet. Loop-out and running loop
        // mode are checked while a loop has length.
        setChecked(loop.length == 0 && loop.start >= 0);
    } else {
        setChecked(loop.length > 0);
    }
}

// Reports of every channel: the equaliser position buttons, the microphone
// and the controller activity light.
void button_view::applyMixerState(AUDIOEnum property, const QVariant& value)
{
    const UIActionEnum action = m_defaultBinding.action;
    switch (property) {
    case AUDIO_bassfader:
    case AUDIO_mediumfader:
    case AUDIO_highfader: {
        const UIActionEnum fader = property == AUDIO_bassfader     ? ACTION_bassfader
                                   : property == AUDIO_mediumfader ? ACTION_mediumfader
                                                                   : ACTION_highfader;
        if (action == fader)
            setChecked(payloadAs<AudioProp>(value).uiValue == m_defaultBinding.value.value);
        break;
    }
    case AUDIO_mic:
        if (action == ACTION_mic_start || action == ACTION_mic_start_stop)
            setChecked(numberOf(value) == 1);
        else if (action == ACTION_mic_stop)
            setChecked(numberOf(value) == 0);
        break;
    case AUDIO_midi_signal:
        // m_signalTimer exists only on MIDI signal buttons. Each signal checks the button and
        // restarts the single-shot 100 ms timer from zero.
        if (action == ACTION_midi_signal && m_signalTimer) {
            m_signalTimer->stop();
            setChecked(true);
            m_signalTimer->start();
        }
        break;
    default: break;
    }
}

}  // namespace dj::view
