// The on/off outputs that follow the engine's properties: every row of the
// three stage tables against a case written from what the row must do, the
// sequences a DJ sees (play, load, active deck, beats, loops, samples), the
// channel rules of the stages, and the panel expressions.
#include "controllers/led_output_rows.h"
#include "state_output_support.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using orvane::test::audioProp;
using orvane::test::bind;
using orvane::test::EngineSignal;
using orvane::test::loopState;
using orvane::test::sampleSlots;
using orvane::test::StateBinding;
using namespace dj;

// Each helper wraps one engine payload type in a QVariant. Each row case pairs an engine property,
// its channel, a binding string from bind and a payload with the LED change expected.
// EveryRowLightsItsBindingsAsItsRuleSays runs each row case through changesOfOne, then walks the
// ledRows of every stage to check that each named action has a case, and that each row naming no
// action has a case of its property. SequencesSendOnlyTheChanges opens several bindings, sends
// several signals and compares the collected changes. panelExpressionVisible is checked directly
// against lists of visible panels.
QVariant cue(int number)
{
    AudioCue c;
    c.number = number;
    return QVariant::fromValue(c);
}

// Only the recording field is set; the rows show 1 lights the LED while 0, or a plain int payload,
// does not.
QVariant record(int running)
{
    AudioRecord r;
    r.recording = running;
    return QVariant::fromValue(r);
}

// Step numbers are 1-based, so steps({3, 5}) sets indices 2 and 4.
QVariant steps(std::initializer_list<int> set)
{
    AUDIOArrangerSampleConfig config;
    for (int step : set)
        config.steps[step - 1] = 1;
    return QVariant::fromValue(config);
}

QVariant panels(QStringList visible)
{
    Panel_info info;
    info.visible = std::move(visible);
    return QVariant::fromValue(info);
}

// Sets the enabled state of the first two banks.
QVariant banks(bool first, bool second)
{
    AUDIOEffectBankActivationStatus status;
    status.enabled[0] = first;
    status.enabled[1] = second;
    return QVariant::fromValue(status);
}

// One binding, one property: what its LED does.
struct RowCase {
    AUDIOEnum property;
    int channel;          // the property's
    QString binding;      // the binding's action string
    QVariant payload;
    const char* expected;  // "on", "off", or "" for nothing
};


// Worked rows: master_volume with range:0.5-1 lights at 0.75 and 1.0 but not at 0.5 or 1.2.
// headphone_cue lights at 0, and headphone_mix only at 32766. kill_bass lights only at 1. The
// bass, medium and high fader rows light only when the property equals the binding's number
// exactly, reached from channel 0 by bindings on channels 1 and 2.
QList<RowCase> rowCases()
{
    // yes and no are bool payloads; other rows pass ints, doubles, strings or wrapped engine
    // types.
    const QVariant yes(true), no(false);
    // More rows: arranger beats 0 and 17 fall outside the 16 steps and give nothing. pitch_bend +1
    // lights above 0 and -1 below 0, while unsigned 1 never lights. On channel 1000, sample_play
    // lights on p, sample_loop on l and sample_record on r in the slot the binding numbers.
    // sample_select and slot 5 give nothing. toggle_effect_bank 1.7 lights when bank 1 is enabled.
    QList<RowCase> cases = {
        // Hot cues: set by number, removed by number.
        {AUDIO_cue_set, 1, bind(1, "hot_cue", "3"), cue(3), "on"},
        {AUDIO_cue_set, 1, bind(1, "hot_cue", "3"), cue(4), ""},
        {AUDIO_cue_removed, 1, bind(1, "hot_cue", "3"), 3, "off"},
        {AUDIO_cue_removed, 1, bind(1, "hot_cue", "3"), 4, ""},
        {AUDIO_cue_preview, 1, bind(1, "cue_stop"), yes, "on"},
        {AUDIO_cue_preview, 1, bind(1, "cue_stop"), no, "off"},
        // Transport.
        {AUDIO_play, 1, bind(1, "play"), {}, "on"},
        {AUDIO_play, 1, bind(1, "play_n_loop"), {}, "on"},
        {AUDIO_play, 1, bind(1, "play_pause"), {}, "on"},
        {AUDIO_play, 1, bind(1, "pause"), {}, "off"},
        {AUDIO_play, 1, bind(1, "stop"), {}, "off"},
        {AUDIO_play, 1, bind(1, "sync"), {}, ""},
        {AUDIO_pause, 1, bind(1, "pause"), {}, "on"},
        {AUDIO_pause, 1, bind(1, "play"), {}, "off"},
        {AUDIO_pause, 1, bind(1, "play_n_loop"), {}, "off"},
        {AUDIO_pause, 1, bind(1, "stop"), {}, "off"},
        {AUDIO_pause, 1, bind(1, "play_pause"), {}, "off"},
        {AUDIO_stop, 1, bind(1, "stop"), {}, "on"},
        {AUDIO_stop, 1, bind(1, "play"), {}, "off"},
        {AUDIO_stop, 1, bind(1, "play_n_loop"), {}, "off"},
        {AUDIO_stop, 1, bind(1, "pause"), {}, "off"},
        {AUDIO_stop, 1, bind(1, "play_pause"), {}, "off"},
        {AUDIO_stop, 1, bind(1, "cue_stop"), {}, ""},
        // Mixer.
        {AUDIO_master_volume, 0, bind(0, "master_volume", "range:0.5-1"), audioProp(24000, 0.75), "on"},
        {AUDIO_master_volume, 0, bind(0, "master_volume", "range:0.5-1"), audioProp(16383, 0.5), "off"},
        {AUDIO_master_volume, 0, bind(0, "master_volume", "range:0.5-1"), audioProp(32766, 1.0), "on"},
        {AUDIO_master_volume, 0, bind(0, "master_volume", "range:0.5-1"), audioProp(32766, 1.2), "off"},
        {AUDIO_active_deck, 2, bind(2, "select"), {}, "on"},
        {AUDIO_keylock, 1, bind(1, "toggle_keylock"), yes, "on"},
        {AUDIO_keylock, 1, bind(1, "toggle_keylock"), no, "off"},
        {AUDIO_pitch_reset_started, 1, bind(1, "pitch_reset"), {}, "on"},
        {AUDIO_pitch_reset_stopped, 1, bind(1, "pitch_reset"), {}, "off"},
        {AUDIO_kill_bass, 1, bind(1, "kill_bass"), 1, "on"},
        {AUDIO_kill_bass, 1, bind(1, "kill_bass"), 2, "off"},
        {AUDIO_kill_medium, 1, bind(1, "kill_medium"), 1, "on"},
        {AUDIO_kill_medium, 1, bind(1, "kill_medium"), 0, "off"},
        {AUDIO_kill_high, 1, bind(1, "kill_high"), 1, "on"},
        {AUDIO_kill_high, 1, bind(1, "kill_high"), 0, "off"},
        {AUDIO_record, 0, bind(0, "record"), record(1), "on"},
        {AUDIO_record, 0, bind(0, "record"), record(0), "off"},
        {AUDIO_record, 0, bind(0, "record"), 1, "off"},  // another type reads as a stopped recorder
        {AUDIO_reverse, 1, bind(1, "reverse"), 1, "on"},
        {AUDIO_reverse, 1, bind(1, "reverse"), 0, "off"},
        {AUDIO_headphone_mix, 0, bind(0, "headphone_cue"), audioProp(0), "on"},
        {AUDIO_headphone_mix, 0, bind(0, "headphone_cue"), audioProp(5), "off"},
        {AUDIO_headphone_mix, 0, bind(0, "headphone_mix"), audioProp(32766), "on"},
        {AUDIO_headphone_mix, 0, bind(0, "headphone_mix"), audioProp(32000), "off"},
        // Sequencer: every action of the channel.
        {AUDIO_arranger_playing, 10000, bind(10000, "arranger_start_stop"), yes, "on"},
        {AUDIO_arranger_playing, 10000, bind(10000, "play"), no, "off"},
        {AUDIO_arranger_sample_config, 10001, bind(10001, "arranger_toggle_beat", "3"), steps({3, 5}), "on"},
        {AUDIO_arranger_sample_config, 10001, bind(10001, "arranger_toggle_beat", "4"), steps({3, 5}), "off"},
        {AUDIO_arranger_sample_config, 10001, bind(10001, "toggle_crt_arranger_beat", "16"), steps({16}), "on"},
        {AUDIO_arranger_sample_config, 10001, bind(10001, "arranger_toggle_beat", "17"), steps({3}), ""},
        {AUDIO_arranger_sample_config, 10001, bind(10001, "arranger_toggle_beat", "0"), steps({3}), ""},
        {AUDIO_pfl_select, 1, bind(1, "pfl_select"), yes, "on"},
        {AUDIO_pfl_select, 1, bind(1, "pfl_select"), no, "off"},
        {AUDIO_scratch_mode, 1, bind(1, "scratch_mode"), 1, "on"},
        {AUDIO_scratch_mode, 1, bind(1, "scratch_mode"), 0, "off"},
        // Browser folder/files: n or n + 3 on, n + 2 off.
        {AUDIO_browser_folder_files, 0, bind(0, "browser_folder/files", "1"), 1, "on"},
        {AUDIO_browser_folder_files, 0, bind(0, "browser_folder/files", "1"), 4, "on"},
        {AUDIO_browser_folder_files, 0, bind(0, "browser_folder/files", "1"), 3, "off"},
        {AUDIO_browser_folder_files, 0, bind(0, "browser_folder/files", "1"), 2, ""},
        {AUDIO_track_beat, 1, bind(1, "track_beat", "2"), 6, "on"},
        {AUDIO_track_beat, 1, bind(1, "track_beat", "2"), 5, "off"},
        {AUDIO_track_beat, 1, bind(1, "track_beat", "0"), 8, "on"},
        // Pitch bend by the kind of the binding's value.
        {AUDIO_pitch_bend, 1, bind(1, "pitch_bend", "+1"), 0.5, "on"},
        {AUDIO_pitch_bend, 1, bind(1, "pitch_bend", "+1"), -0.5, "off"},
        {AUDIO_pitch_bend, 1, bind(1, "pitch_bend", "+1"), 0.0, "off"},
        {AUDIO_pitch_bend, 1, bind(1, "pitch_bend", "-1"), -0.5, "on"},
        {AUDIO_pitch_bend, 1, bind(1, "pitch_bend", "-1"), 0.5, "off"},
        {AUDIO_pitch_bend, 1, bind(1, "pitch_bend", "1"), 0.5, ""},
        {AUDIO_pitch_bend, 1, bind(1, "pitch_bend", "1"), 0.0, "off"},
        {AUDIO_smart_cue_preview, 1, bind(1, "smart_cue"), yes, "on"},
        {AUDIO_smart_cue_preview, 1, bind(1, "smart_cue"), no, "off"},
        {AUDIO_panel, 0, bind(0, "show_panel", "panel_a;panel_b^panel_c"), panels({"panel_b", "panel_a"}), "on"},
        {AUDIO_panel, 0, bind(0, "show_panel", "panel_a;panel_b^panel_c"), panels({"panel_a", "panel_c"}), "off"},
        {AUDIO_panel, 0, bind(0, "show_panel", "panel_a"), 7, "off"},
        {AUDIO_macro_fx_panel, 0, bind(0, "enable_macro_fx_panel"), yes, "on"},
        {AUDIO_macro_fx_panel, 0, bind(0, "toggle_macro_fx_panel"), no, "off"},
        {AUDIO_macro_fx_panel, 0, bind(0, "disable_macro_fx_panel"), yes, "off"},
        {AUDIO_macro_fx_panel, 0, bind(0, "disable_macro_fx_panel"), no, "on"},
        {AUDIO_pass_filter, 1, bind(1, "toggle_pass_filter"), yes, "on"},
        {AUDIO_pass_filter, 1, bind(1, "toggle_pass_filter"), no, "off"},
        {AUDIO_deck_mode, 1, bind(1, "panel_select_menu"), 3, "on"},
        {AUDIO_deck_mode, 1, bind(1, "panel_select_menu"), 2, "off"},
        {AUDIO_toggle_key, 1, bind(1, "toggle_key"), yes, "on"},
        {AUDIO_toggle_key, 1, bind(1, "toggle_key"), no, "off"},
        // Deck or sampler stage.
        {AUDIO_effects, 1, bind(1, "effect_select", "0"), orvane::test::effectBank({false, true}, {0, 1}, 1), "on"},
        {AUDIO_effects, 1, bind(1, "toggle_effect", "2"), orvane::test::effectBank({true, false, true}, {2, 1, 0}, 0),
         "off"},
        {AUDIO_effects, 1, bind(1, "toggle_effect", "3"), orvane::test::effectBank({true, false, false}, {2, 1, 0}, 1),
         "on"},
        {AUDIO_effects, 1, bind(1, "toggle_effect", "4"), orvane::test::effectBank({true, true}, {0, 1}, 0), ""},
        {AUDIO_samples, 1, bind(1000, "sample_play_now", "2"), sampleSlots({"", "p", "", ""}), "on"},
        {AUDIO_samples, 1, bind(1000, "sample_play", "1"), sampleSlots({"", "p", "", ""}), "off"},
        {AUDIO_samples, 1, bind(1000, "sample_loop", "1"), sampleSlots({"l", "", "", ""}), "on"},
        {AUDIO_samples, 1, bind(1000, "sample_loop", "2"), sampleSlots({"l", "p", "", ""}), "off"},
        {AUDIO_samples, 1, bind(1000, "sample_record", "4"), sampleSlots({"", "", "", "r"}), "on"},
        {AUDIO_samples, 1, bind(1000, "sample_record", "1"), sampleSlots({"p", "", "", ""}), "off"},
        {AUDIO_samples, 1, bind(1000, "sample_select", "1"), sampleSlots({"p", "", "", ""}), ""},
        {AUDIO_samples, 1, bind(1000, "sample_play", "5"), sampleSlots({"p", "p", "p", "p"}), ""},
        {AUDIO_loop, 1, bind(1, "loop", "4"), loopState(10, 2, 4), "on"},
        {AUDIO_loop, 1, bind(1, "loop", "4"), loopState(10, 4, 8), "off"},
        {AUDIO_loop, 1, bind(1, "loop", "0"), loopState(10, 4, 8), "on"},
        {AUDIO_loop, 1, bind(1, "loop", "0"), loopState(-1, 0, 1), "off"},
        {AUDIO_loop, 1, bind(1, "loop_in"), loopState(5, 0, 1), "on"},
        {AUDIO_loop, 1, bind(1, "loop_in"), loopState(5, 2, 4), "off"},
        {AUDIO_loop, 1, bind(1, "loop_in"), loopState(-1, 0, 1), "off"},
        {AUDIO_loop, 1, bind(1, "loop_in"), 5, "off"},  // another type reads as no loop at all
        {AUDIO_loop, 1, bind(1, "loop_out"), loopState(5, 2, 4), "on"},
        {AUDIO_loop, 1, bind(1, "loop_out"), loopState(5, 0, 1), "off"},
        {AUDIO_loop, 1, bind(1, "loop_toggle"), loopState(5, 2, 4), "on"},
        {AUDIO_loop, 1, bind(1, "loop_toggle"), loopState(-1, 0, 1), "off"},
        {AUDIO_sync, 1, bind(1, "sync"), yes, "on"},
        {AUDIO_sync, 1, bind(1, "sync"), no, "off"},
        {AUDIO_effect_bank_status, 1, bind(1, "toggle_effect_bank", "2"), banks(false, true), "on"},
        {AUDIO_effect_bank_status, 1, bind(1, "toggle_effect_bank", "1"), banks(false, true), "off"},
        {AUDIO_effect_bank_status, 1, bind(1, "toggle_effect_bank", "1.7"), banks(true, false), "on"},
        {AUDIO_effect_bank_status, 1, bind(1, "toggle_effect_bank", "3"), banks(true, true), ""},
        {AUDIO_song_end_alert, 1, bind(1, "song_end_time_alert"), yes, "on"},
        {AUDIO_song_end_alert, 1, bind(1, "song_end_time_alert"), no, "off"},
        // Any channel.
        {AUDIO_bassfader, 0, bind(2, "bassfader", "16383"), audioProp(16383), "on"},
        {AUDIO_bassfader, 0, bind(1, "bassfader", "16383"), audioProp(16000), "off"},
        {AUDIO_mediumfader, 0, bind(2, "mediumfader", "0"), audioProp(0), "on"},
        {AUDIO_mediumfader, 0, bind(2, "mediumfader", "0"), audioProp(1), "off"},
        {AUDIO_highfader, 0, bind(1, "highfader", "32766"), audioProp(32766), "on"},
        {AUDIO_highfader, 0, bind(1, "highfader", "32766"), audioProp(0), "off"},
        {AUDIO_mic, 0, bind(1, "mic_start"), 1, "on"},
        {AUDIO_mic, 0, bind(0, "mic_start_stop"), 0, "off"},
        {AUDIO_mic, 0, bind(0, "mic_stop"), 0, "on"},
        {AUDIO_mic, 0, bind(2, "mic_stop"), 1, "off"},
        {AUDIO_magic_fade, 0, bind(1, "magic_fade"), 1, "on"},
        {AUDIO_magic_fade, 0, bind(1, "magic_fade"), 0, "off"},
    };
    // A load or an unload switches the transport LEDs off, and the hot cue
    // whose number is the payload read as a number (a path reads as 0).
    for (AUDIOEnum load : {AUDIO_track_loaded, AUDIO_track_unloaded}) {
        // Every transport and cue action goes off on a load or unload, whatever the path.
        for (const char* action :
             {"play", "play_n_loop", "pause", "stop", "sync", "play_pause", "cue_stop", "smart_cue"})
            cases.append({load, 1, bind(1, action), QStringLiteral("/music/a.mp3"), "off"});
        // hot_cue 0 goes off because the path reads as 0; hot_cue 2 goes off only for the payload
        // 2.
        cases.append({load, 1, bind(1, "hot_cue", "0"), QStringLiteral("/music/a.mp3"), "off"});
        cases.append({load, 1, bind(1, "hot_cue", "2"), QStringLiteral("/music/a.mp3"), ""});
        cases.append({load, 1, bind(1, "hot_cue", "2"), QStringLiteral("2"), "off"});
        // A pitch binding is left untouched by a load.
        cases.append({load, 1, bind(1, "pitch"), QStringLiteral("/music/a.mp3"), ""});
    }
    // The eight mapping conditions, each read by its own action only.
    const char* conditions[] = {"one", "two", "three", "four", "five", "six", "seven", "eight"};
    // Relies on the eight condition properties following AUDIO_condition_one in order. (i + 1) % 8
    // pairs condition_eight with condition_one for the other-action case.
    for (int i = 0; i < 8; ++i) {
        const AUDIOEnum property = AUDIOEnum(AUDIO_condition_one + i);
        const QByteArray action = QByteArray("condition_") + conditions[i];
        cases.append({property, 0, bind(0, action.constData()), true, "on"});
        cases.append({property, 0, bind(0, action.constData()), false, "off"});
        const QByteArray other = QByteArray("condition_") + conditions[(i + 1) % 8];
        cases.append({property, 0, bind(0, other.constData()), true, ""});
    }
    return cases;
}

// Supplies open, send, changes and changesOfOne from StateOutputTest.
class LedOutputs : public orvane::test::StateOutputTest {};

// Each row of the three tables has its cases; the cases run one binding
// through the mapping reader and the device, one property each.
TEST_F(LedOutputs, EveryRowLightsItsBindingsAsItsRuleSays)
{
    std::set<std::pair<int, int>> covered;  // property, binding action
    for (const RowCase& c : rowCases()) {
        // The property's own channel goes with the signal; the binding's channel is inside its
        // action string.
        const orvane::test::EngineSignal signal{c.property, c.channel, c.payload};
        SCOPED_TRACE(orvane::test::caseTrace(signal, c.binding));
        UIActionEnum action = ACTION_nothing;
        // Returns the LED changes for this one binding and signal, and writes the action parsed
        // from the binding into action for the coverage set.
        const QStringList seen = changesOfOne({QStringLiteral("led"), c.binding}, signal, action);
        covered.insert({int(c.property), int(action)});
        // An empty expected string means no change at all, an empty list.
        const QStringList expected =
            *c.expected ? QStringList{QStringLiteral("led ") + QLatin1String(c.expected)} : QStringList{};
        EXPECT_EQ(seen, expected);
    }
    // Every action a row names has a case (a row of every action, some case).
    for (dj::midi::LedStage stage : dj::midi::ledStages) {
        // A row naming no actions needs some case of its property; a row with actions needs a case
        // for each property and action pair.
        for (const dj::midi::LedRow& row : dj::midi::ledRows(stage)) {
            if (row.actions.empty()) {
                EXPECT_TRUE(std::any_of(covered.begin(), covered.end(),
                                        [&](const auto& pair) { return pair.first == int(row.property); }))
                    << "no case for property " << int(row.property);
            }
            for (UIActionEnum action : row.actions)
                EXPECT_TRUE(covered.count({int(row.property), int(action)}))
                    << "no case for property " << int(row.property) << " and action " << int(action);
        }
    }
}

// What a DJ sees: several bindings, several properties in a row; only
// changes reach the controller.
struct SequenceCase {
    const char* name;
    QList<StateBinding> bindings;
    // The trailing underscore keeps clear of Qt's signals macro.
    QList<EngineSignal> signals_;
    QStringList expected;
};

// The second AUDIO_play repeats the first and sends nothing. On active deck 2, sel1 and selActive
// on channel -1 go off and sel2 goes on; then deck 1 sends only sel1 on and sel2 off, selActive
// being already off. A first off counts as a change: sync, smart and cue0 were never lit, yet the
// load sends their off.
QList<SequenceCase> sequenceCases()
{
    // The path reads as 0 for hot cues, so the load turns cue0 off while cue3 stays lit until its
    // removal; the second load changes nothing.
    const QString path = QStringLiteral("/music/track.mp3");
    // Beats: 1 off, 2 on, 3 off, 4 and 5 unchanged, 6 on, 7 off, 9 unchanged, 10 on. loop_out
    // stays on in the 8-beat loop and goes off only in loopState(-1, 0, 1). Samples: deck 1 all
    // empty sends s1 off as a first value, and all playing sends s1 on; deck 2's third slot
    // emptying turns s3 off. On channel -1 only the sample binding, through deck 0, and the bass
    // fader light. The ring shows 16383 as 64.
    return {
        {"deck 1 starts playing; deck 2 is untouched",
         {{"play1", bind(1, "play")},
          {"loop1", bind(1, "play_n_loop")},
          {"pp1", bind(1, "play_pause")},
          {"pause1", bind(1, "pause")},
          {"stop1", bind(1, "stop")},
          {"play2", bind(2, "play")},
          {"pause2", bind(2, "pause")}},
         {{AUDIO_play, 1, {}}, {AUDIO_play, 1, {}}},
         {"play1 on", "loop1 on", "pp1 on", "pause1 off", "stop1 off"}},
        {"deck 2 becomes active: its select lights, every other select goes off",
         {{"sel1", bind(1, "select")}, {"sel2", bind(2, "select")}, {"selActive", bind(-1, "select")}},
         {{AUDIO_active_deck, 2, {}}, {AUDIO_active_deck, 1, {}}},
         {"sel1 off", "sel2 on", "selActive off", "sel1 on", "sel2 off"}},
        {"a load switches the transport off and the hot cue numbered 0; the removals follow",
         {{"play", bind(1, "play")},
          {"sync", bind(1, "sync")},
          {"smart", bind(1, "smart_cue")},
          {"cue0", bind(1, "hot_cue", "0")},
          {"cue3", bind(1, "hot_cue", "3")},
          {"play2", bind(2, "play")}},
         {{AUDIO_play, 1, {}},
          {AUDIO_cue_set, 1, cue(3)},
          {AUDIO_track_loaded, 1, path},
          {AUDIO_cue_removed, 1, 3},
          {AUDIO_track_loaded, 1, path}},
         {"play on", "cue3 on", "play off", "sync off", "smart off", "cue0 off", "cue3 off"}},
        {"track_beat 2 lights on beats 2, 6 and 10",
         {{"beat", bind(1, "track_beat", "2")}},
         {{AUDIO_track_beat, 1, 1},
          {AUDIO_track_beat, 1, 2},
          {AUDIO_track_beat, 1, 3},
          {AUDIO_track_beat, 1, 4},
          {AUDIO_track_beat, 1, 5},
          {AUDIO_track_beat, 1, 6},
          {AUDIO_track_beat, 1, 7},
          {AUDIO_track_beat, 1, 9},
          {AUDIO_track_beat, 1, 10}},
         {"beat off", "beat on", "beat off", "beat on", "beat off", "beat on"}},
        {"loop 4 lights in a 4-beat loop, not an 8-beat one; loop 0 in any loop",
         {{"loop4", bind(1, "loop", "4")}, {"loop0", bind(1, "loop", "0")}, {"out", bind(1, "loop_out")}},
         {{AUDIO_loop, 1, loopState(12, 2, 4)}, {AUDIO_loop, 1, loopState(12, 4, 8)}, {AUDIO_loop, 1, loopState(-1, 0, 1)}},
         {"loop4 on", "loop0 on", "out on", "loop4 off", "loop0 off", "out off"}},
        {"sample_play on channel 2000 number 3 follows deck 2's third slot only",
         {{"s3", bind(2000, "sample_play", "3")}, {"s1", bind(1000, "sample_play", "1")}},
         {{AUDIO_samples, 2, sampleSlots({"", "", "p", ""})},
          {AUDIO_samples, 1, sampleSlots({"", "", "", ""})},
          {AUDIO_samples, 1, sampleSlots({"p", "p", "p", "p"})},
          {AUDIO_samples, 2, sampleSlots({"p", "p", "", "p"})}},
         {"s3 on", "s1 off", "s1 on", "s3 off"}},
        {"a binding on channel -1 is reached only by the deck-or-sampler and any-channel stages",
         {{"play", bind(-1, "play")},
          {"loop", bind(-1, "loop_out")},
          {"sample", bind(-1, "sample_play", "1")},
          {"bass", bind(-1, "bassfader", "0")}},
         {{AUDIO_play, 1, {}},
          {AUDIO_loop, 1, loopState(1, 2, 4)},
          {AUDIO_track_loaded, 1, path},
          // A sampler binding on channel -1 belongs to deck 0 (-1 / 1000).
          {AUDIO_samples, 1, sampleSlots({"p"})},
          {AUDIO_samples, 0, sampleSlots({"p"})},
          {AUDIO_bassfader, 0, audioProp(0)}},
         {"sample on", "bass on"}},
        {"a pitch bend binding of kind increment lights while the bend is positive",
         {{"up", bind(1, "pitch_bend", "+1")}, {"down", bind(1, "pitch_bend", "-1")}},
         {{AUDIO_pitch_bend, 1, 0.2}, {AUDIO_pitch_bend, 1, -0.2}, {AUDIO_pitch_bend, 1, 0.0}},
         {"up on", "down off", "up off", "down on", "down off"}},
        {"a master volume LED goes off at volume 0 and a headphone-mix LED lights at the top",
         {{"vol", bind(0, "master_volume", "range:0.5-1")}, {"mix", bind(0, "headphone_mix")}},
         {{AUDIO_master_volume, 0, audioProp(32766, 1.0)},
          {AUDIO_master_volume, 0, audioProp(0, 0.0)},
          {AUDIO_headphone_mix, 0, audioProp(32766)},
          {AUDIO_headphone_mix, 0, audioProp(0)}},
         {"vol on", "vol off", "mix on", "mix off"}},
        {"a binding with an LED and a ring gets both",
         {{"pitchRing", bind(1, "pitch"), QStringLiteral("interval")}, {"resetLed", bind(1, "pitch_reset")}},
         {{AUDIO_pitch, 1, audioProp(16383)}, {AUDIO_pitch_reset_started, 1, {}}, {AUDIO_pitch_reset_stopped, 1, {}}},
         {"pitchRing 64", "resetLed on", "resetLed off"}},
    };
}

TEST_F(LedOutputs, SequencesSendOnlyTheChanges)
{
    for (const SequenceCase& c : sequenceCases()) {
        SCOPED_TRACE(c.name);
        // Each case opens its own bindings, and the whole list of changes is compared in order.
        open(c.bindings);
        for (const EngineSignal& s : c.signals_)
            send(s);
        EXPECT_EQ(changes(), c.expected);
    }
}

TEST_F(LedOutputs, APanelExpressionNeedsEveryNameBeforeTheCaret)
{
    struct Case {
        const char* expression;
        QStringList visible;
        bool lit;
    };
    // Names before the caret, split at ';' and trimmed, must each appear in visible, compared
    // case-sensitively. An empty name, from a trailing ';' or an empty expression, needs an empty
    // string in visible. '^panel_a' has only an empty name before the caret, so panel_a alone does
    // not light it, while 'panel_a^' does.
    const Case cases[] = {
        {"panel_a;panel_b^panel_c", {"panel_a", "panel_b"}, true},
        {"panel_a;panel_b^panel_c", {"panel_a", "panel_c"}, false},
        {"panel_a;panel_b^panel_c", {"panel_c"}, false},
        {" panel_a ; panel_b ", {"panel_b", "panel_a"}, true},
        {"Panel_a", {"panel_a"}, false},
        {"panel_a;", {"panel_a"}, false},
        {"panel_a;", {"panel_a", ""}, true},
        {"", {"panel_a"}, false},
        {"", {""}, true},
        {"^panel_a", {"panel_a"}, false},
        {"panel_a^", {"panel_a"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(dj::midi::panelExpressionVisible(QString::fromUtf8(c.expression), c.visible), c.lit);
    }
}

}  // namespace
