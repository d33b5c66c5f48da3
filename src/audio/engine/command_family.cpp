/*
 * Maps every action value to the command family whose handler takes it. Each family's action list
 * is written into one lookup table at compile time, one family after another, and commandFamilyOf
 * reads that table after a range check. Actions on no list keep the table's zero value,
 * CommandFamily::none. The lists are applied in a fixed order, so an action on two lists ends up
 * in the family applied later. The ignored list is applied last, so it overrides all others.
 */
#include "audio/engine/command_family.h"

#include <array>

namespace dj::audio {

namespace {

// Transport, cues and scratching.
constexpr UIActionEnum kFamily_transport[] = {
    ACTION_play, ACTION_pause, ACTION_stop, ACTION_play_pause, ACTION_cue_stop, ACTION_cue_play,
    ACTION_set_cue, ACTION_goto_cue, ACTION_delete_cue, ACTION_song_pos, ACTION_scratch,
    ACTION_scratch_touchwheel, ACTION_skip_beat, ACTION_seek, ACTION_hot_cue, ACTION_set_cue_name,
    ACTION_reverse, ACTION_unload_deck, ACTION_scratch_mode, ACTION_smart_cue,
};

// Loops.
constexpr UIActionEnum kFamily_loops[] = {
    ACTION_loop, ACTION_loop_in, ACTION_loop_out, ACTION_loop_length, ACTION_loop_select,
    ACTION_loop_shift, ACTION_loop_half, ACTION_loop_double, ACTION_loop_half_double,
    ACTION_toggle_easy_loop_mode, ACTION_loop_toggle, ACTION_loop_move_selection,
    ACTION_running_loop_mode,
};

// Tempo, pitch, key and beat grid.
constexpr UIActionEnum kFamily_tempo[] = {
    ACTION_sync, ACTION_pitch, ACTION_pitch_reset, ACTION_pitch_bend, ACTION_pitch_range,
    ACTION_edit_bpm, ACTION_key, ACTION_toggle_keylock, ACTION_resetBPM, ACTION_moveGrid,
    ACTION_double_bpm, ACTION_divide_bpm, ACTION_modify_bpm, ACTION_reset_first_beat_notPlaying,
    ACTION_toggle_key, ACTION_BPM_tap_listen_toggle, ACTION_BPM_tap,
};

// Mixer, EQ and monitoring.
constexpr UIActionEnum kFamily_mixer[] = {
    ACTION_select, ACTION_master_volume, ACTION_headphone_volume, ACTION_headphone_mix,
    ACTION_headphone_cue, ACTION_mic_volume, ACTION_crossfader, ACTION_level, ACTION_gain,
    ACTION_bass, ACTION_kill_bass, ACTION_bassfader, ACTION_medium, ACTION_kill_medium,
    ACTION_mediumfader, ACTION_high, ACTION_kill_high, ACTION_highfader, ACTION_eq_reset,
    ACTION_pfl_select, ACTION_crossfader_toggle_source_left, ACTION_crossfader_toggle_source_right,
    ACTION_set_recording_volume, ACTION_set_pass_filter_amount, ACTION_toggle_pass_filter,
    ACTION_magic_fade,
};

// Effects.
constexpr UIActionEnum kFamily_effects[] = {
    ACTION_effect_select, ACTION_enable_effect, ACTION_disable_effect, ACTION_toggle_effect,
    ACTION_toggle_effect_bank, ACTION_set_effect_param1, ACTION_set_effect_param2,
    ACTION_set_effect_param3, ACTION_set_effect_param4, ACTION_set_effect_param5,
    ACTION_set_limits_param1, ACTION_set_limits_param2, ACTION_reset_all_effects,
    ACTION_browse_effect, ACTION_browse_effect_1, ACTION_browse_effect_2, ACTION_browse_effect_3,
    ACTION_browse_effect_4, ACTION_bank_wetness, ACTION_set_wetness_lmits,
    ACTION_set_macro_fx_amount,
};

// Sample slots and sequencer.
constexpr UIActionEnum kFamily_samples[] = {
    ACTION_sample_play, ACTION_sample_play_now, ACTION_sample_loop, ACTION_sample_load,
    ACTION_sample_save, ACTION_sample_record, ACTION_sample_volume, ACTION_arranger_volume,
    ACTION_sample_select, ACTION_arranger_start, ACTION_arranger_stop, ACTION_arranger_start_stop,
    ACTION_arranger_toggle_beat, ACTION_arranger_sample_load, ACTION_arranger_tempo,
    ACTION_drag2sample, ACTION_loop_extract, ACTION_loop_extract_single, ACTION_arrow_pressed,
    ACTION_toggle_crt_arranger_beat, ACTION_deck_record, ACTION_sample_renamed,
};

// Track loading, library and automix.
constexpr UIActionEnum kFamily_tracks[] = {
    ACTION_mix, ACTION_mix_load, ACTION_automix, ACTION_automix_prepare_next,
    ACTION_automix_config, ACTION_load, ACTION_get_media_info, ACTION_stop_analyze_file,
    ACTION_database, ACTION_automix_continue, ACTION_file_prelisten, ACTION_mix_best_song,
    ACTION_load_best_song,
};

// Panels, views, recording and application.
constexpr UIActionEnum kFamily_panels[] = {
    ACTION_close, ACTION_zoom, ACTION_show_panel, ACTION_record, ACTION_refresh_ui,
    ACTION_midi_status, ACTION_browser_up_down, ACTION_browser_folder_files,
    ACTION_browser_load_deck, ACTION_condition_one, ACTION_condition_two, ACTION_condition_three,
    ACTION_condition_four, ACTION_midi_signal, ACTION_update_tracks_indexes,
    ACTION_panel_select_menu, ACTION_extend_browser, ACTION_shift_cue_panel,
    ACTION_enable_macro_fx_panel, ACTION_disable_macro_fx_panel, ACTION_toggle_macro_fx_panel,
    ACTION_scan_files_finished, ACTION_tags_to_read_number, ACTION_browser_load_deck_or_expand,
    ACTION_browser_toggle_folder_or_files, ACTION_encode_start,
};

// Actions that other subsystems act on.
constexpr UIActionEnum kFamily_ignored[] = {
    ACTION_minimize, ACTION_maximize, ACTION_about, ACTION_browser_updateview,
    ACTION_browser_additem, ACTION_browser_deleteitem, ACTION_browser_renameitem,
    ACTION_play_n_loop, ACTION_beatlock, ACTION_mic_start, ACTION_mic_stop, ACTION_mic_start_stop,
    ACTION_menu, ACTION_settings, ACTION_hold, ACTION_nudge, ACTION_adjust_cbg, ACTION_adjust_cbg4,
    ACTION_goto_mixpoint, ACTION_set_mixpoint, ACTION_edit_comment, ACTION_panel,
    ACTION_hide_panel, ACTION_reset_xp10, ACTION_lock_panel, ACTION_favorite_folder,
    ACTION_scan_hd, ACTION_scan_cd, ACTION_delete_cd, ACTION_randomize, ACTION_onlynew,
    ACTION_repeat_playlist, ACTION_load_playlist, ACTION_save_playlist, ACTION_search,
    ACTION_record_cut, ACTION_show_popup_sample_select, ACTION_show_popup_sample_load,
    ACTION_start_analyze_file, ACTION_database_error, ACTION_browser_error, ACTION_track_beat,
    ACTION_condition_five, ACTION_condition_six, ACTION_condition_seven, ACTION_condition_eight,
    ACTION_mouse_detected_bpm, ACTION_browser_displayTracks_number_duration,
    ACTION_update_all_tracks_tables, ACTION_loading_files, ACTION_record_save_dialog,
    ACTION_led_jog, ACTION_song_end_time_alert,
};

// Writes `family` into the table slot of each action in `actions`; taking the list by array
// reference keeps N as its length, so the loop sees every entry.
template <std::size_t N>
constexpr void markCommandFamily(std::array<CommandFamily, UIActionCount>& table, const UIActionEnum (&actions)[N],
                                 CommandFamily family)
{
    // The action's enum value is the slot index. The table is built in a constant expression, so
    // an action value at or beyond UIActionCount would be an out-of-bounds write there, and the
    // build would fail rather than produce a table.
    for (UIActionEnum action : actions)
        table[std::size_t(action)] = family;
}

// Builds the whole table as a constexpr, so kCommandFamilyTable is fixed at compile time and needs
// no start-up code before it is read.
constexpr std::array<CommandFamily, UIActionCount> buildCommandFamilyTable()
{
    // Value-initialisation sets every slot to 0, which is CommandFamily::none because it is the
    // enum's first enumerator; any action not listed below stays none.
    std::array<CommandFamily, UIActionCount> table{};  // CommandFamily::none
    // Order matters here: each call overwrites earlier marks, so for an action on two lists the
    // later call decides.
    markCommandFamily(table, kFamily_transport, CommandFamily::transport);
    markCommandFamily(table, kFamily_loops, CommandFamily::loops);
    markCommandFamily(table, kFamily_tempo, CommandFamily::tempo);
    markCommandFamily(table, kFamily_mixer, CommandFamily::mixer);
    markCommandFamily(table, kFamily_effects, CommandFamily::effects);
    markCommandFamily(table, kFamily_samples, CommandFamily::samples);
    markCommandFamily(table, kFamily_tracks, CommandFamily::tracks);
    markCommandFamily(table, kFamily_panels, CommandFamily::panels);
    // Applied last, so an action that is also on one of the lists above still comes out as
    // ignored.
    markCommandFamily(table, kFamily_ignored, CommandFamily::ignored);
    return table;
}

// Computed once during compilation; commandFamilyOf only indexes it.
constexpr std::array<CommandFamily, UIActionCount> kCommandFamilyTable = buildCommandFamilyTable();

} // namespace

// Example: -1 or UIActionCount returns none through the range check, while ACTION_loop_half
// returns loops, its entry in the table.
CommandFamily commandFamilyOf(int action)
{
    // Both ends are checked before indexing: a negative value would become a huge index after the
    // size_t cast, and the table holds exactly UIActionCount entries.
    if (action < 0 || action >= UIActionCount)
        return CommandFamily::none;
    // In range, the result is the stored family, which is none for unlisted values.
    return kCommandFamilyTable[std::size_t(action)];
}

} // namespace dj::audio
