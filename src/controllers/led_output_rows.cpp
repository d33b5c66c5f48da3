/*
 * Decides how a console LED follows an engine property. Each LedRow names a property, the binding
 * actions it reaches (an empty list reaching every action) and a rule that turns the binding, the
 * property's channel and its payload into on, off or nothing. The rows sit in three stage tables,
 * which differ in the channels a property reaches, as ledStageReaches decides. ledRows(stage,
 * property) gives one property's rows through an index that is built on the first call. The index
 * keeps one span per property, so rows of the same property must be adjacent in their table.
 */
#include "controllers/led_output_rows.h"

#include "audio/engine/types/arranger_sample_config.h"
#include "audio/engine/types/audio_cue.h"
#include "audio/engine/types/audio_effects.h"
#include "audio/engine/types/audio_loop.h"
#include "audio/engine/types/audio_prop.h"
#include "audio/engine/types/audio_record.h"
#include "audio/engine/types/audio_samples.h"
#include "audio/engine/types/effect_bank_status.h"
#include "audio/engine/types/panel_info.h"
#include "controllers/output_payloads.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace dj::midi {

namespace {

// A sampler binding's channel divided by 1000 is its deck: channel 2003 belongs to deck 2.
constexpr int samplerChannelsPerDeck = 1000;
// The UI position that headphonesAtMix compares with exactly.
constexpr double topUiPosition = 32766.0;

LedOutput onOff(bool on) { return on ? LedOutput::on : LedOutput::off; }
// The binding's number, and the same truncated to a whole number (an index).
double numberOf(const ConsoleAction& b) { return b.value.value; }
long long wholeNumberOf(const ConsoleAction& b)
{
    const double n = std::trunc(b.value.value);
    // A non-finite or huge number becomes -1, which entryIndex rejects; the 1e15 bound keeps the
    // cast inside long long.
    return std::isfinite(n) && std::abs(n) < 1e15 ? static_cast<long long>(n) : -1;
}
// Entry `n` (from 1) of a list of `size`, as an index; -1 outside.
qsizetype entryIndex(long long n, qsizetype size) { return n >= 1 && n <= size ? qsizetype(n - 1) : -1; }

// Rules on plain payloads.
LedOutput alwaysOn(const ConsoleAction&, int, const QVariant&) { return LedOutput::on; }
LedOutput alwaysOff(const ConsoleAction&, int, const QVariant&) { return LedOutput::off; }
LedOutput never(const ConsoleAction&, int, const QVariant&) { return LedOutput::nothing; }
LedOutput whileTrue(const ConsoleAction&, int, const QVariant& v) { return onOff(v.toBool()); }
LedOutput whileFalse(const ConsoleAction&, int, const QVariant& v) { return onOff(!v.toBool()); }
LedOutput whileOne(const ConsoleAction&, int, const QVariant& v) { return onOff(v.toInt() == 1); }
LedOutput whileZero(const ConsoleAction&, int, const QVariant& v) { return onOff(v.toInt() == 0); }
LedOutput whileThree(const ConsoleAction&, int, const QVariant& v) { return onOff(v.toInt() == 3); }
// Off for the binding whose number is the payload read as int.
LedOutput offWhenNumbered(const ConsoleAction& b, int, const QVariant& v)
{
    // Payload 3 turns off the binding numbered 3; every other binding gets nothing.
    return numberOf(b) == double(v.toInt()) ? LedOutput::off : LedOutput::nothing;
}
LedOutput browserFolderFiles(const ConsoleAction& b, int, const QVariant& v)
{
    const double shown = v.toInt();
    const double n = numberOf(b);
    // Example for a binding numbered 1: payload 1 or 4 lights it, 3 turns it off, and any other
    // payload gives nothing.
    if (shown == n || shown == n + 3)
        return LedOutput::on;
    return shown == n + 2 ? LedOutput::off : LedOutput::nothing;
}
// Only the payload's low two bits count: 6 & 3 = 2 lights the binding numbered 2, so only numbers
// 0..3 can light.
LedOutput beatOfBar(const ConsoleAction& b, int, const QVariant& v) { return onOff(double(v.toInt() & 3) == numberOf(b)); }
LedOutput pitchBend(const ConsoleAction& b, int, const QVariant& v)
{
    const double bend = v.toDouble();
    // A zero bend turns every pitch-bend binding off; a nonzero one lights the increment binding
    // when positive and the decrement binding when negative, and gives nothing to other kinds.
    if (bend == 0.0)
        return LedOutput::off;
    if (b.value.kind == VALUE_increment)
        return onOff(bend > 0.0);
    if (b.value.kind == VALUE_decrement)
        return onOff(bend < 0.0);
    return LedOutput::nothing;
}

// Rules on records.
LedOutput cueNumbered(const ConsoleAction& b, int, const QVariant& v)
{
    // Lights only the hot cue whose number equals the cue's number; the others get nothing.
    return numberOf(b) == double(payloadRecord<AudioCue>(v).number) ? LedOutput::on : LedOutput::nothing;
}
LedOutput masterVolumeInRange(const ConsoleAction& b, int, const QVariant& v)
{
    const double volume = payloadRecord<AudioProp>(v).value;
    // The range is open below and closed above: with range 0..100, volume 0 is off and 100 is on.
    return onOff(double(b.value.range_min) < volume && volume <= double(b.value.range_max));
}
LedOutput headphonesAtCue(const ConsoleAction&, int, const QVariant& v)
{
    // Exact comparisons, so only the very ends of the UI scale light these two.
    return onOff(payloadRecord<AudioProp>(v).uiValue == 0.0);
}
LedOutput headphonesAtMix(const ConsoleAction&, int, const QVariant& v)
{
    return onOff(payloadRecord<AudioProp>(v).uiValue == topUiPosition);
}
LedOutput faderAtNumber(const ConsoleAction& b, int, const QVariant& v)
{
    return onOff(payloadRecord<AudioProp>(v).uiValue == numberOf(b));
}
LedOutput recording(const ConsoleAction&, int, const QVariant& v)
{
    return onOff(payloadRecord<AudioRecord>(v).recording == 1);
}
LedOutput sequencerStep(const ConsoleAction& b, int, const QVariant& v)
{
    const AUDIOArrangerSampleConfig config = payloadRecord<AUDIOArrangerSampleConfig>(v);
    // Binding number n names step n - 1, so 1 is steps[0]; a number outside the steps gives
    // nothing.
    const qsizetype step = entryIndex(wholeNumberOf(b), qsizetype(std::size(config.steps)));
    return step < 0 ? LedOutput::nothing : onOff(config.steps[step] != 0);
}
LedOutput panelShown(const ConsoleAction& b, int, const QVariant& v)
{
    // The binding's text is the panel expression read by panelExpressionVisible.
    return onOff(panelExpressionVisible(b.value.text, payloadRecord<Panel_info>(v).visible));
}
// An effect's enabled flag: number 0 the current effect, n > 0 the effect at
// entry n of the order list; n < 0 off. Positions outside the effect list
// give nothing.
LedOutput effectEnabled(const ConsoleAction& b, int, const QVariant& v)
{
    // The negative case is settled before chosenEffect sees the number.
    if (numberOf(b) < 0.0)
        return LedOutput::off;
    const AUDIOEffects bank = payloadRecord<AUDIOEffects>(v);
    const std::optional<qsizetype> effect = chosenEffect(numberOf(b), bank);
    return effect ? onOff(bank.effects.at(*effect).active) : LedOutput::nothing;
}
// A sample slot of the binding's deck (channel / 1000) with number n.
template <bool AUDIOSample::*flag>
LedOutput sampleFlag(const ConsoleAction& b, int channel, const QVariant& v)
{
    // The deck-or-sampler stage lets sampler actions reach every channel; this test narrows them
    // to the deck whose samples the payload carries.
    if (b.channel / samplerChannelsPerDeck != channel)
        return LedOutput::nothing;
    const AUDIOSamples samples = payloadRecord<AUDIOSamples>(v);
    // Slot numbers count from 1, so 1 is samples[0].
    const qsizetype slot = entryIndex(wholeNumberOf(b), samples.samples.size());
    return slot < 0 ? LedOutput::nothing : onOff(samples.samples.at(slot).*flag);
}
LedOutput loopOfBeats(const ConsoleAction& b, int, const QVariant& v)
{
    const AUDIOLoop loop = payloadRecord<AUDIOLoop>(v);
    // A binding numbered 0 is lit by any running loop; any other only by a loop of that many
    // beats.
    return onOff(loop.length > 0.0 && (numberOf(b) == loop.beats || numberOf(b) == 0.0));
}
LedOutput loopEntryOnly(const ConsoleAction&, int, const QVariant& v)
{
    const AUDIOLoop loop = payloadRecord<AUDIOLoop>(v);
    // Lit while a loop start is set (0 or above) and the length is still 0.
    return onOff(loop.length == 0.0 && loop.start >= 0.0);
}
LedOutput loopRunning(const ConsoleAction&, int, const QVariant& v)
{
    return onOff(payloadRecord<AUDIOLoop>(v).length > 0.0);
}
LedOutput bankEnabled(const ConsoleAction& b, int, const QVariant& v)
{
    const AUDIOEffectBankActivationStatus status = payloadRecord<AUDIOEffectBankActivationStatus>(v);
    // Bank n is enabled[n - 1]; a number outside the array gives nothing.
    const qsizetype bank = entryIndex(wholeNumberOf(b), qsizetype(std::size(status.enabled)));
    return bank < 0 ? LedOutput::nothing : onOff(status.enabled[bank]);
}

// The action groups of the rows.
constexpr UIActionEnum transport[] = {ACTION_play,       ACTION_play_n_loop, ACTION_pause,   ACTION_stop,
                                      ACTION_sync,       ACTION_play_pause,  ACTION_cue_stop, ACTION_smart_cue};
// A play property lights these and darkens pause and stop; the pause and stop rows mirror this
// with their own groups.
constexpr UIActionEnum playing[] = {ACTION_play, ACTION_play_n_loop, ACTION_play_pause};
constexpr UIActionEnum pauseStop[] = {ACTION_pause, ACTION_stop};
constexpr UIActionEnum notPaused[] = {ACTION_play, ACTION_play_n_loop, ACTION_stop, ACTION_play_pause};
constexpr UIActionEnum notStopped[] = {ACTION_play, ACTION_play_n_loop, ACTION_pause, ACTION_play_pause};
constexpr UIActionEnum macroPanelShown[] = {ACTION_enable_macro_fx_panel, ACTION_toggle_macro_fx_panel};
constexpr UIActionEnum effectToggles[] = {ACTION_effect_select, ACTION_toggle_effect};
constexpr UIActionEnum samplePlays[] = {ACTION_sample_play, ACTION_sample_play_now};
constexpr UIActionEnum loopEnds[] = {ACTION_loop_out, ACTION_loop_toggle};
constexpr UIActionEnum micStarts[] = {ACTION_mic_start, ACTION_mic_start_stop};
// The actions that the deck-or-sampler stage lets reach every channel.
constexpr UIActionEnum samplerActions[] = {ACTION_sample_play, ACTION_sample_play_now, ACTION_sample_loop,
                                           ACTION_sample_record, ACTION_sample_select};

// One action, kept as a one-element array for its row.
template <UIActionEnum action>
constexpr UIActionEnum only[] = {action};
// Empty, which LedRow::names takes as every action, so the arranger rows reach every binding on
// the property's channel.
constexpr std::span<const UIActionEnum> everyAction{};

// Same channel: the property's channel equals the binding's.
const LedRow sameChannelRows[] = {
    {AUDIO_cue_set, only<ACTION_hot_cue>, cueNumbered},
    {AUDIO_cue_removed, only<ACTION_hot_cue>, offWhenNumbered},
    {AUDIO_cue_preview, only<ACTION_cue_stop>, whileTrue},
    {AUDIO_track_loaded, transport, alwaysOff},
    {AUDIO_track_loaded, only<ACTION_hot_cue>, offWhenNumbered},
    {AUDIO_play, playing, alwaysOn},
    {AUDIO_play, pauseStop, alwaysOff},
    {AUDIO_pause, only<ACTION_pause>, alwaysOn},
    {AUDIO_pause, notPaused, alwaysOff},
    {AUDIO_stop, only<ACTION_stop>, alwaysOn},
    {AUDIO_stop, notStopped, alwaysOff},
    {AUDIO_master_volume, only<ACTION_master_volume>, masterVolumeInRange},
    {AUDIO_active_deck, only<ACTION_select>, alwaysOn},
    {AUDIO_keylock, only<ACTION_toggle_keylock>, whileTrue},
    {AUDIO_pitch_reset_started, only<ACTION_pitch_reset>, alwaysOn},
    {AUDIO_pitch_reset_stopped, only<ACTION_pitch_reset>, alwaysOff},
    {AUDIO_kill_bass, only<ACTION_kill_bass>, whileOne},
    {AUDIO_kill_medium, only<ACTION_kill_medium>, whileOne},
    {AUDIO_kill_high, only<ACTION_kill_high>, whileOne},
    {AUDIO_record, only<ACTION_record>, recording},
    {AUDIO_reverse, only<ACTION_reverse>, whileOne},
    {AUDIO_track_unloaded, transport, alwaysOff},
    {AUDIO_track_unloaded, only<ACTION_hot_cue>, offWhenNumbered},
    {AUDIO_headphone_mix, only<ACTION_headphone_cue>, headphonesAtCue},
    {AUDIO_headphone_mix, only<ACTION_headphone_mix>, headphonesAtMix},
    {AUDIO_arranger_playing, everyAction, whileTrue},
    {AUDIO_arranger_sample_config, everyAction, sequencerStep},
    {AUDIO_pfl_select, only<ACTION_pfl_select>, whileTrue},
    {AUDIO_scratch_mode, only<ACTION_scratch_mode>, whileOne},
    {AUDIO_browser_folder_files, only<ACTION_browser_folder_files>, browserFolderFiles},
    {AUDIO_track_beat, only<ACTION_track_beat>, beatOfBar},
    {AUDIO_condition_one, only<ACTION_condition_one>, whileTrue},
    {AUDIO_condition_two, only<ACTION_condition_two>, whileTrue},
    {AUDIO_condition_three, only<ACTION_condition_three>, whileTrue},
    {AUDIO_condition_four, only<ACTION_condition_four>, whileTrue},
    {AUDIO_condition_five, only<ACTION_condition_five>, whileTrue},
    {AUDIO_condition_six, only<ACTION_condition_six>, whileTrue},
    {AUDIO_condition_seven, only<ACTION_condition_seven>, whileTrue},
    {AUDIO_condition_eight, only<ACTION_condition_eight>, whileTrue},
    {AUDIO_pitch_bend, only<ACTION_pitch_bend>, pitchBend},
    {AUDIO_smart_cue_preview, only<ACTION_smart_cue>, whileTrue},
    {AUDIO_panel, only<ACTION_show_panel>, panelShown},
    {AUDIO_macro_fx_panel, macroPanelShown, whileTrue},
    {AUDIO_macro_fx_panel, only<ACTION_disable_macro_fx_panel>, whileFalse},
    {AUDIO_pass_filter, only<ACTION_toggle_pass_filter>, whileTrue},
    {AUDIO_deck_mode, only<ACTION_panel_select_menu>, whileThree},
    {AUDIO_toggle_key, only<ACTION_toggle_key>, whileTrue},
};

// Deck or sampler: the property's channel, or a sampler action on any channel.
const LedRow deckOrSamplerRows[] = {
    {AUDIO_effects, effectToggles, effectEnabled},
    {AUDIO_samples, samplePlays, sampleFlag<&AUDIOSample::playing>},
    {AUDIO_samples, only<ACTION_sample_loop>, sampleFlag<&AUDIOSample::loop>},
    {AUDIO_samples, only<ACTION_sample_record>, sampleFlag<&AUDIOSample::recording>},
    {AUDIO_samples, only<ACTION_sample_select>, never},
    {AUDIO_loop, only<ACTION_loop>, loopOfBeats},
    {AUDIO_loop, only<ACTION_loop_in>, loopEntryOnly},
    {AUDIO_loop, loopEnds, loopRunning},
    {AUDIO_sync, only<ACTION_sync>, whileTrue},
    {AUDIO_effect_bank_status, only<ACTION_toggle_effect_bank>, bankEnabled},
    {AUDIO_song_end_alert, only<ACTION_song_end_time_alert>, whileTrue},
};

// Any channel.
const LedRow anyChannelRows[] = {
    {AUDIO_bassfader, only<ACTION_bassfader>, faderAtNumber},
    {AUDIO_mediumfader, only<ACTION_mediumfader>, faderAtNumber},
    {AUDIO_highfader, only<ACTION_highfader>, faderAtNumber},
    {AUDIO_mic, micStarts, whileOne},
    {AUDIO_mic, only<ACTION_mic_stop>, whileZero},
    {AUDIO_magic_fade, only<ACTION_magic_fade>, whileOne},
};

// Per stage and property code, the rows of that property (contiguous).
using LedRowIndex = std::array<std::array<std::span<const LedRow>, audioPropertyCodes>, std::size(ledStages)>;

LedRowIndex buildLedIndex()
{
    // Zero-initialised, so a property without rows in a stage keeps an empty span.
    LedRowIndex index{};
    for (LedStage stage : ledStages) {
        const std::span<const LedRow> rows = ledRows(stage);
        for (std::size_t first = 0; first < rows.size();) {
            std::size_t end = first + 1;
            // Extends the run while the next row has the same property; e.g. the two adjacent
            // AUDIO_track_loaded rows form one span of 2.
            while (end < rows.size() && rows[end].property == rows[first].property)
                ++end;
            // A later run of the same property would overwrite this span and drop the earlier
            // rows, so each property's rows must stay adjacent in its table.
            index[std::size_t(stage)][std::size_t(rows[first].property)] = rows.subspan(first, end - first);
            first = end;
        }
    }
    return index;
}

}  // namespace

bool LedRow::names(UIActionEnum action) const
{
    // An empty action list names every action.
    return actions.empty() || std::find(actions.begin(), actions.end(), action) != actions.end();
}

std::span<const LedRow> ledRows(LedStage stage)
{
    switch (stage) {
    case LedStage::sameChannel: return sameChannelRows;
    case LedStage::deckOrSampler: return deckOrSamplerRows;
    case LedStage::anyChannel: return anyChannelRows;
    }
    // A stage outside the three has no table and gives no rows.
    return {};
}

std::span<const LedRow> ledRows(LedStage stage, AUDIOEnum property)
{
    // Built on the first call; a function-local static is initialised once even when several
    // threads call at the same time.
    static const LedRowIndex index = buildLedIndex();
    // A code outside the index gives no rows instead of reading past the array.
    if (property < 0 || property >= audioPropertyCodes)
        return {};
    return index[std::size_t(stage)][std::size_t(property)];
}

bool isSamplerLedAction(UIActionEnum action)
{
    return std::find(std::begin(samplerActions), std::end(samplerActions), action) != std::end(samplerActions);
}

bool ledStageReaches(LedStage stage, const ConsoleAction& binding, int propertyChannel)
{
    switch (stage) {
    // Same-channel rows reach only a binding on the property's own channel.
    case LedStage::sameChannel: return binding.channel == propertyChannel;
    // Sampler actions reach a property of any channel; sampleFlag then checks the deck itself.
    case LedStage::deckOrSampler: return binding.channel == propertyChannel || isSamplerLedAction(binding.action);
    case LedStage::anyChannel: return true;
    }
    return false;
}

bool panelExpressionVisible(const QString& expression, const QStringList& visible)
{
    // Only the text before the first '^' counts, read as names separated by ';'; every trimmed
    // name must be visible, so "mixer; browser^x" needs both mixer and browser in the list.
    const QString names = expression.section(QLatin1Char('^'), 0, 0);
    for (const QString& name : names.split(QLatin1Char(';'))) {
        if (!visible.contains(name.trimmed()))
            return false;
    }
    return true;
}

}  // namespace dj::midi
