// The slider view's state from the engine: the reports of the property that
// its action controls move it through the move step, which sends nothing
// back. The same reports keep the pitch fader's range and bend, the pass
// filter's centre snap, the range slider's limits and the sampler volumes;
// the window's private zoom sets a zoom slider.
#include "audio/engine/types/audio_effects.h"
#include "audio/engine/types/audio_prop.h"
#include "audio/engine/types/audio_samples.h"
#include "audio/engine/types/effect_bank_status.h"
#include "audio/engine/types/effect_limit_info.h"
#include "ui/elements/slider_geometry.h"
#include "ui/elements/slider_view.h"

#include <QtCore/QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace dj::view {

namespace {

// The properties whose dj::AudioProp moves a view of the action beside them.
struct PropertyOfAction {
    AUDIOEnum property;
    UIActionEnum action;
};
constexpr PropertyOfAction kPlainProperties[] = {
    {AUDIO_master_volume, ACTION_master_volume},
    {AUDIO_level, ACTION_level},
    {AUDIO_crossfader, ACTION_crossfader},
    {AUDIO_bassfader, ACTION_bassfader},
    {AUDIO_mediumfader, ACTION_mediumfader},
    {AUDIO_highfader, ACTION_highfader},
    {AUDIO_key, ACTION_key},
    {AUDIO_gain, ACTION_gain},
    {AUDIO_bass, ACTION_bass},
    {AUDIO_medium, ACTION_medium},
    {AUDIO_high, ACTION_high},
    {AUDIO_headphone_volume, ACTION_headphone_volume},
    {AUDIO_headphone_mix, ACTION_headphone_mix},
    {AUDIO_mic_volume, ACTION_mic_volume},
    {AUDIO_recording_volume, ACTION_set_recording_volume},
};

bool movesWithProp(AUDIOEnum property, UIActionEnum action)
{
    return std::any_of(std::begin(kPlainProperties), std::end(kPlainProperties),
                       [&](const PropertyOfAction& row) { return row.property == property && row.action == action; });
}

// The payload when it holds a T; a report of another type moves nothing.
template <typename T>
std::optional<T> sliderPayloadOf(const QVariant& payload)
{
    if (payload.metaType() != QMetaType::fromType<T>())
        return std::nullopt;
    return payload.value<T>();
}

std::optional<int> wholeNumberOf(const QVariant& payload)
{
    bool ok = false;
    const double number = payload.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return sliderWholePart(number);
}

}  // namespace

void slider_view::received_audio_property_changed(AUDIOEnum property, int channel, QVariant value)
{
    const UIActionEnum action = m_defaultBinding.action;
    if (property == AUDIO_pitch_range) {
        if (action == ACTION_pitch) {
            if (const std::optional<int> index = wholeNumberOf(value))
                m_pitchRangeIndex = std::clamp(*index, 0, int(pitch_range.size()) - 1);
        }
        return;
    }
    if (property == AUDIO_samples) {
        if (action == ACTION_sample_volume)
            followSamples(channel, value);
        return;
    }
    if (channel != m_defaultBinding.channel)
        return;
    if (movesWithProp(property, action)) {
        followAudioProp(value);
        return;
    }
    switch (property) {
    case AUDIO_pitch:
        if (action == ACTION_pitch) {
            if (const std::optional<AudioProp> prop = sliderPayloadOf<AudioProp>(value))
                m_pitchBase = prop->uiValue;
            followAudioProp(value);
        }
        break;
    case AUDIO_pitch_bend:
        if (action == ACTION_pitch)
            followPitchBend(value);
        break;
    case AUDIO_loop_shift:
    case AUDIO_loop_length:
        if ((property == AUDIO_loop_shift && action == ACTION_loop_shift) ||
            (property == AUDIO_loop_length && action == ACTION_loop_length))
            followLoopControl(value);
        break;
    case AUDIO_effects:
        if (action >= ACTION_set_effect_param1 && action <= ACTION_set_effect_param5)
            followEffects(value);
        break;
    case AUDIO_arranger_volume:
        if (action == ACTION_arranger_volume) {
            if (const std::optional<int> percent = wholeNumberOf(value))
                handle_audio_prop(sliderWholePart(*percent / 100.0 * kSliderMaximum), false);
        }
        break;
    case AUDIO_effect_bank_wetness:
        if (action == ACTION_bank_wetness && (channel == 1 || channel == 2)) {
            if (const auto status = sliderPayloadOf<AUDIOEffectBankActivationStatus>(value))
                handle_audio_prop(sliderWholePart(double(status->wetness[channel - 1]) * kSliderMaximum), false);
        }
        break;
    case AUDIO_effect_limits:
        if (action == ACTION_set_limits_param1 || action == ACTION_set_limits_param2)
            followLimits(property, channel, value);
        break;
    case AUDIO_wetness_limits:
        if (action == ACTION_set_wetness_lmits)
            followLimits(property, channel, value);
        break;
    case AUDIO_macro_fx_amount:
        if (action == ACTION_set_macro_fx_amount) {
            if (const std::optional<int> position = wholeNumberOf(value))
                handle_audio_prop(*position, false);
        }
        break;
    case AUDIO_pass_filter_amount:
        if (action == ACTION_set_pass_filter_amount) {
            if (const std::optional<AudioProp> prop = sliderPayloadOf<AudioProp>(value))
                m_centreSnap = prop->flag;
            followAudioProp(value);
        }
        break;
    default: break;
    }
}

// The position of a dj::AudioProp; its last UI position only shows as the
// shadow.
void slider_view::followAudioProp(const QVariant& payload)
{
    const std::optional<AudioProp> prop = sliderPayloadOf<AudioProp>(payload);
    if (!prop || !std::isfinite(prop->uiValue))
        return;
    handle_audio_prop(sliderWholePart(prop->uiValue), prop->pending);
}

// The pitch fader shows the pitch plus the bend: a bend of the whole pitch
// range moves it by half the scale.
void slider_view::followPitchBend(const QVariant& payload)
{
    bool ok = false;
    const double bend = payload.toDouble(&ok);
    if (!ok || !std::isfinite(bend))
        return;
    m_pitchBend = bend;
    const double range = pitch_range[std::size_t(std::clamp(m_pitchRangeIndex, 0, int(pitch_range.size()) - 1))];
    const float position = float(m_pitchBend * 100.0 / range * kSliderMaximum * 0.5 + m_pitchBase);
    int shown = 0;
    if (position > float(kSliderMaximum))
        shown = kSliderMaximum;
    else if (position >= 0.0f)
        shown = int(position);
    handle_audio_prop(shown, false);
}

// The endless loop controls turn round: past either end they continue from
// the other.
void slider_view::followLoopControl(const QVariant& payload)
{
    if (m_thumbPressed)
        return;
    const std::optional<AudioProp> prop = sliderPayloadOf<AudioProp>(payload);
    if (!prop || !std::isfinite(prop->uiValue))
        return;
    int next = sliderWholePart(value() + prop->uiValue);
    if (next >= kSliderMaximum)
        next = 1;
    else if (next <= 0)
        next = kSliderMaximum;
    handle_audio_prop(next, false);
}

// An effect parameter follows the effect of its slot: the descriptor's
// effect number, or else the bank's current effect. A slot or an effect
// that the report does not hold leaves the view where it is.
void slider_view::followEffects(const QVariant& payload)
{
    const std::optional<AUDIOEffects> bank = sliderPayloadOf<AUDIOEffects>(payload);
    if (!bank || bank->effects.isEmpty())
        return;
    const int parameter = m_defaultBinding.action - ACTION_set_effect_param1;
    int slot = bank->current;
    bool numbered = false;
    const int number = m_defaultBinding.value.extra.toInt(&numbered);
    if (numbered && number != 0 && number < bank->effects.size())
        slot = number - 1;
    if (slot < 0 || slot >= bank->order.size())
        return;
    const int effect = bank->order.at(slot);
    if (effect < 0 || effect >= bank->effects.size())
        return;
    const double position = bank->effects.at(effect).params[parameter].uiValue;
    if (std::isfinite(position))
        handle_audio_prop(sliderWholePart(position), false);
}

// Sampler knobs: channel deck x 1000 + slot follows that slot of its deck's
// report; a deck-level knob (channel 1 or 2) follows the report's selected
// slot. A slot that the report does not hold leaves the knob where it is.
void slider_view::followSamples(int channel, const QVariant& payload)
{
    const int own = m_defaultBinding.channel;
    const bool deckLevel = own == 1 || own == 2;
    const int deck = deckLevel ? own : own / 1000;
    if (deck != channel)
        return;
    const std::optional<AUDIOSamples> samples = sliderPayloadOf<AUDIOSamples>(payload);
    if (!samples)
        return;
    const int slot = deckLevel ? samples->selected : own - deck * 1000;
    if (slot < 1 || slot > samples->samples.size())
        return;
    const double position = samples->samples.at(slot - 1).volumeUi;
    if (std::isfinite(position))
        handle_audio_prop(sliderWholePart(position), false);
}

// The range slider's limits. While a thumb is held, the report moves that
// thumb; otherwise the report's low flag chooses it.
void slider_view::followLimits(AUDIOEnum property, int channel, const QVariant& payload)
{
    const std::optional<AUDIOEffectLimitInfo> limit = sliderPayloadOf<AUDIOEffectLimitInfo>(payload);
    if (!limit || limit->bank != channel - 1)
        return;
    if (property == AUDIO_effect_limits) {
        bool numbered = false;
        const int number = m_defaultBinding.value.extra.toInt(&numbered);
        if (!numbered || qint64(limit->slot) != std::abs(qint64(number)))
            return;
        if (m_pressActive) {
            if (m_activeThumb != ActiveThumb::none)
                handle_audio_prop(limit->value, false);
            return;
        }
    }
    m_activeThumb = limit->lower ? ActiveThumb::low : ActiveThumb::high;
    handle_audio_prop(limit->value, false);
}

void slider_view::received_private_ui_action(UIActionEnum action, int channel, control_value value)
{
    Q_UNUSED(channel);
    if (action != ACTION_zoom || m_defaultBinding.action != ACTION_zoom)
        return;
    int target = 0;
    switch (value.kind) {
    case VALUE_boost: target = kSliderMaximum; break;
    case VALUE_increment: target = std::min(sliderWholePart(this->value() + value.value), kSliderMaximum); break;
    case VALUE_decrement: target = std::max(sliderWholePart(this->value() - value.value), 0); break;
    case VALUE_set: target = sliderWholePart(value.value); break;
    default: break;
    }
    // Not guarded: the new zoom goes out through do_action.
    if (double(target) != m_defaultBinding.value.value)
        setValue(target);
}

}  // namespace dj::view
