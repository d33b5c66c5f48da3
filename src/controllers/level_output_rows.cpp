/*
 * Holds the level table and hands it out: levelRows gives every row, and levelRow finds the row of
 * one property through an index built on first use. Each row's rule reads the property's payload
 * through payloadRecord or as a plain number, and returns the binding's UI position on the
 * 0..32766 scale, or nothing when the binding does not match. Most rows take the payload's own UI
 * value unchanged. The others scale a number, or pick one element by the property's channel, the
 * binding's value or the binding's channel.
 */
#include "controllers/level_output_rows.h"

#include "audio/engine/types/audio_effects.h"
#include "audio/engine/types/audio_prop.h"
#include "audio/engine/types/audio_samples.h"
#include "audio/engine/types/effect_bank_status.h"
#include "controllers/output_payloads.h"

#include <array>
#include <cmath>

namespace dj::midi {

namespace {

// Top of the UI position scale that the level rules return.
constexpr double fullScale = 32766.0;
// Sampler bindings carry deck times 1000 plus the slot in their channel, so channel 2003 is slot 3
// of deck 2.
constexpr int levelChannelsPerDeck = 1000;
// The arranger volume payload is read on a 0..100 scale, so 50 gives 50 * 32766 / 100 = 16383.
constexpr double arrangerVolumeTop = 100.0;

std::optional<double> uiPositionOf(const ConsoleAction&, int, const QVariant& v)
{
    return payloadRecord<AudioProp>(v).uiValue;
}
std::optional<double> arrangerVolume(const ConsoleAction&, int, const QVariant& v)
{
    return double(v.toInt()) * fullScale / arrangerVolumeTop;
}
std::optional<double> bankWetness(const ConsoleAction&, int channel, const QVariant& v)
{
    const AUDIOEffectBankActivationStatus status = payloadRecord<AUDIOEffectBankActivationStatus>(v);
    // The property's channel is a 1-based index into the wetness array; channel 0, a negative
    // channel or one past the array gives nothing. For example, channel 2 with wetness[1] = 0.5
    // gives 16383.
    if (channel < 1 || channel > int(std::size(status.wetness)))
        return std::nullopt;
    return double(status.wetness[channel - 1] * float(fullScale));
}
// The payload is taken as an integer and returned without scaling.
std::optional<double> plainNumber(const ConsoleAction&, int, const QVariant& v) { return double(v.toInt()); }
// Parameter (action - set_effect_param1) of the effect the binding follows.
std::optional<double> effectParameter(const ConsoleAction& b, int, const QVariant& v)
{
    const AUDIOEffects bank = payloadRecord<AUDIOEffects>(v);
    // The binding's value chooses which effect of the bank it follows; with no chosen effect the
    // binding gets nothing.
    const std::optional<qsizetype> effect = chosenEffect(b.value.value, bank);
    if (!effect)
        return std::nullopt;
    // The effect row names set_effect_param1 to set_effect_param5, so the index runs 0..4;
    // set_effect_param3, for example, reads params[2].
    return bank.effects.at(*effect).params[b.action - ACTION_set_effect_param1].uiValue;
}
// The volume of slot (channel modulo 1000) of deck (channel / 1000).
std::optional<double> sampleVolume(const ConsoleAction& b, int channel, const QVariant& v)
{
    // This row reaches bindings on any channel, so the deck check happens here: binding channel
    // 2003 matches only a property of channel 2.
    if (b.channel / levelChannelsPerDeck != channel)
        return std::nullopt;
    const AUDIOSamples samples = payloadRecord<AUDIOSamples>(v);
    const int slot = b.channel % levelChannelsPerDeck;
    // Slots are 1-based; slot 0 (a binding channel that is an exact multiple of 1000) or a slot
    // past the sample count gives nothing.
    if (slot < 1 || slot > samples.samples.size())
        return std::nullopt;
    return samples.samples.at(slot - 1).volumeUi;
}

// Readable values for the anyChannel field of the rows below.
constexpr bool sameChannel = false;
constexpr bool anyChannel = true;

// One row per property. The effect row covers a run of five parameter actions, and only the
// sampler row reaches every channel.
const LevelRow levelTable[] = {
    {AUDIO_master_volume, ACTION_master_volume, ACTION_master_volume, sameChannel, uiPositionOf},
    {AUDIO_level, ACTION_level, ACTION_level, sameChannel, uiPositionOf},
    {AUDIO_crossfader, ACTION_crossfader, ACTION_crossfader, sameChannel, uiPositionOf},
    {AUDIO_bassfader, ACTION_bassfader, ACTION_bassfader, sameChannel, uiPositionOf},
    {AUDIO_mediumfader, ACTION_mediumfader, ACTION_mediumfader, sameChannel, uiPositionOf},
    {AUDIO_highfader, ACTION_highfader, ACTION_highfader, sameChannel, uiPositionOf},
    {AUDIO_key, ACTION_key, ACTION_key, sameChannel, uiPositionOf},
    {AUDIO_pitch, ACTION_pitch, ACTION_pitch, sameChannel, uiPositionOf},
    {AUDIO_gain, ACTION_gain, ACTION_gain, sameChannel, uiPositionOf},
    {AUDIO_bass, ACTION_bass, ACTION_bass, sameChannel, uiPositionOf},
    {AUDIO_medium, ACTION_medium, ACTION_medium, sameChannel, uiPositionOf},
    {AUDIO_high, ACTION_high, ACTION_high, sameChannel, uiPositionOf},
    {AUDIO_effects, ACTION_set_effect_param1, ACTION_set_effect_param5, sameChannel, effectParameter},
    {AUDIO_samples, ACTION_sample_volume, ACTION_sample_volume, anyChannel, sampleVolume},
    {AUDIO_headphone_volume, ACTION_headphone_volume, ACTION_headphone_volume, sameChannel, uiPositionOf},
    {AUDIO_headphone_mix, ACTION_headphone_mix, ACTION_headphone_mix, sameChannel, uiPositionOf},
    {AUDIO_mic_volume, ACTION_mic_volume, ACTION_mic_volume, sameChannel, uiPositionOf},
    {AUDIO_arranger_volume, ACTION_arranger_volume, ACTION_arranger_volume, sameChannel, arrangerVolume},
    {AUDIO_effect_bank_wetness, ACTION_bank_wetness, ACTION_bank_wetness, sameChannel, bankWetness},
    {AUDIO_recording_volume, ACTION_set_recording_volume, ACTION_set_recording_volume, sameChannel, uiPositionOf},
    {AUDIO_macro_fx_amount, ACTION_set_macro_fx_amount, ACTION_set_macro_fx_amount, sameChannel, plainNumber},
    {AUDIO_pass_filter_amount, ACTION_set_pass_filter_amount, ACTION_set_pass_filter_amount, sameChannel, uiPositionOf},
};

// Maps each property code to its row, with null where a property has none. Each row's property
// must be below audioPropertyCodes, and a property listed twice would keep its later row.
std::array<const LevelRow*, audioPropertyCodes> buildLevelIndex()
{
    std::array<const LevelRow*, audioPropertyCodes> index{};
    for (const LevelRow& row : levelTable)
        index[std::size_t(row.property)] = &row;
    return index;
}

}  // namespace

std::span<const LevelRow> levelRows() { return levelTable; }

const LevelRow* levelRow(AUDIOEnum property)
{
    // A function-local static, so the index is built once, on the first call, and C++ makes that
    // initialisation safe across threads.
    static const std::array<const LevelRow*, audioPropertyCodes> index = buildLevelIndex();
    // A code outside the index's range gives null instead of being used as an index.
    return property >= 0 && property < audioPropertyCodes ? index[std::size_t(property)] : nullptr;
}

}  // namespace dj::midi
