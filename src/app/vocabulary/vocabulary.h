#pragma once
// Shared vocabulary of every subsystem: the actions that skins, shortcut files,
// controller mappings, the library and the engine exchange; the value kinds;
// channels; settings categories; the library's name lists; musical keys; loop
// lengths, pre-listen times and pitch ranges; the keywords of skin element
// descriptions. Every table is constant; row i of a table has id i.
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>

namespace dj {

// ---------------------------------------------------------------- actions

inline constexpr int UIActionCount = 212;

// Action values; the enumerator is ACTION_ plus the action's name, with '/'
// and blanks written as '_'.
enum UIActionEnum : int {
    ACTION_nothing = 0,
    ACTION_close = 1,
    ACTION_minimize = 2,
    ACTION_maximize = 3,
    ACTION_about = 4,
    ACTION_browser_updateview = 5,
    ACTION_browser_additem = 6,
    ACTION_browser_deleteitem = 7,
    ACTION_browser_renameitem = 8,
    ACTION_play = 9,
    ACTION_play_n_loop = 10,
    ACTION_pause = 11,
    ACTION_stop = 12,
    ACTION_sync = 13,
    ACTION_play_pause = 14,
    ACTION_cue_stop = 15,
    ACTION_cue_play = 16,
    ACTION_beatlock = 17,
    ACTION_mix = 18,
    ACTION_mix_load = 19,
    ACTION_select = 20,
    ACTION_master_volume = 21,
    ACTION_headphone_volume = 22,
    ACTION_headphone_mix = 23,
    ACTION_headphone_cue = 24,
    ACTION_mic_volume = 25,
    ACTION_mic_start = 26,
    ACTION_mic_stop = 27,
    ACTION_mic_start_stop = 28,
    ACTION_pitch = 29,
    ACTION_pitch_reset = 30,
    ACTION_pitch_bend = 31,
    ACTION_pitch_range = 32,
    ACTION_crossfader = 33,
    ACTION_level = 34,
    ACTION_gain = 35,
    ACTION_bass = 36,
    ACTION_kill_bass = 37,
    ACTION_bassfader = 38,
    ACTION_medium = 39,
    ACTION_kill_medium = 40,
    ACTION_mediumfader = 41,
    ACTION_high = 42,
    ACTION_kill_high = 43,
    ACTION_highfader = 44,
    ACTION_eq_reset = 45,
    ACTION_menu = 46,
    ACTION_settings = 47,
    ACTION_effect_select = 48,
    ACTION_loop = 49,
    ACTION_loop_in = 50,
    ACTION_loop_out = 51,
    ACTION_loop_length = 52,
    ACTION_loop_select = 53,
    ACTION_loop_shift = 54,
    ACTION_loop_half = 55,
    ACTION_loop_double = 56,
    ACTION_loop_half_double = 57,
    ACTION_set_cue = 58,
    ACTION_goto_cue = 59,
    ACTION_delete_cue = 60,
    ACTION_song_pos = 61,
    ACTION_scratch = 62,
    ACTION_scratch_touchwheel = 63,
    ACTION_hold = 64,
    ACTION_nudge = 65,
    ACTION_skip_beat = 66,
    ACTION_zoom = 67,
    ACTION_seek = 68,
    ACTION_edit_bpm = 69,
    ACTION_adjust_cbg = 70,
    ACTION_adjust_cbg4 = 71,
    ACTION_goto_mixpoint = 72,
    ACTION_set_mixpoint = 73,
    ACTION_edit_comment = 74,
    ACTION_panel = 75,
    ACTION_show_panel = 76,
    ACTION_hide_panel = 77,
    ACTION_reset_xp10 = 78,
    ACTION_lock_panel = 79,
    ACTION_favorite_folder = 80,
    ACTION_scan_hd = 81,
    ACTION_scan_cd = 82,
    ACTION_delete_cd = 83,
    ACTION_automix = 84,
    ACTION_automix_prepare_next = 85,
    ACTION_automix_config = 86,
    ACTION_randomize = 87,
    ACTION_onlynew = 88,
    ACTION_repeat_playlist = 89,
    ACTION_load_playlist = 90,
    ACTION_save_playlist = 91,
    ACTION_search = 92,
    ACTION_record = 93,
    ACTION_record_cut = 94,
    ACTION_enable_effect = 95,
    ACTION_disable_effect = 96,
    ACTION_toggle_effect = 97,
    ACTION_toggle_effect_bank = 98,
    ACTION_sample_play = 99,
    ACTION_sample_play_now = 100,
    ACTION_sample_loop = 101,
    ACTION_sample_load = 102,
    ACTION_sample_save = 103,
    ACTION_sample_record = 104,
    ACTION_sample_volume = 105,
    ACTION_arranger_volume = 106,
    ACTION_sample_select = 107,
    ACTION_show_popup_sample_select = 108,
    ACTION_show_popup_sample_load = 109,
    ACTION_load = 110,
    ACTION_key = 111,
    ACTION_toggle_keylock = 112,
    ACTION_refresh_ui = 113,
    ACTION_get_media_info = 114,
    ACTION_hot_cue = 115,
    ACTION_set_cue_name = 116,
    ACTION_set_effect_param1 = 117,
    ACTION_set_effect_param2 = 118,
    ACTION_set_effect_param3 = 119,
    ACTION_set_effect_param4 = 120,
    ACTION_set_effect_param5 = 121,
    ACTION_set_limits_param1 = 122,
    ACTION_set_limits_param2 = 123,
    ACTION_reset_all_effects = 124,
    ACTION_reverse = 125,
    ACTION_unload_deck = 126,
    ACTION_arranger_start = 127,
    ACTION_arranger_stop = 128,
    ACTION_arranger_start_stop = 129,
    ACTION_arranger_toggle_beat = 130,
    ACTION_arranger_sample_load = 131,
    ACTION_arranger_tempo = 132,
    ACTION_start_analyze_file = 133,
    ACTION_stop_analyze_file = 134,
    ACTION_pfl_select = 135,
    ACTION_crossfader_toggle_source_left = 136,
    ACTION_crossfader_toggle_source_right = 137,
    ACTION_database_error = 138,
    ACTION_browser_error = 139,
    ACTION_drag2sample = 140,
    ACTION_resetBPM = 141,
    ACTION_moveGrid = 142,
    ACTION_midi_status = 143,
    ACTION_scratch_mode = 144,
    ACTION_browser_up_down = 145,
    ACTION_browser_folder_files = 146,
    ACTION_browser_load_deck = 147,
    ACTION_loop_extract = 148,
    ACTION_loop_extract_single = 149,
    ACTION_double_bpm = 150,
    ACTION_divide_bpm = 151,
    ACTION_modify_bpm = 152,
    ACTION_track_beat = 153,
    ACTION_condition_one = 154,
    ACTION_condition_two = 155,
    ACTION_condition_three = 156,
    ACTION_condition_four = 157,
    ACTION_condition_five = 158,
    ACTION_condition_six = 159,
    ACTION_condition_seven = 160,
    ACTION_condition_eight = 161,
    ACTION_midi_signal = 162,
    ACTION_toggle_easy_loop_mode = 163,
    ACTION_arrow_pressed = 164,
    ACTION_toggle_crt_arranger_beat = 165,
    ACTION_database = 166,
    ACTION_browse_effect = 167,
    ACTION_browse_effect_1 = 168,
    ACTION_browse_effect_2 = 169,
    ACTION_browse_effect_3 = 170,
    ACTION_browse_effect_4 = 171,
    ACTION_mouse_detected_bpm = 172,
    ACTION_browser_displayTracks_number_duration = 173,
    ACTION_reset_first_beat_notPlaying = 174,
    ACTION_smart_cue = 175,
    ACTION_update_all_tracks_tables = 176,
    ACTION_update_tracks_indexes = 177,
    ACTION_panel_select_menu = 178,
    ACTION_extend_browser = 179,
    ACTION_bank_wetness = 180,
    ACTION_shift_cue_panel = 181,
    ACTION_set_recording_volume = 182,
    ACTION_set_wetness_lmits = 183,
    ACTION_enable_macro_fx_panel = 184,
    ACTION_disable_macro_fx_panel = 185,
    ACTION_toggle_macro_fx_panel = 186,
    ACTION_set_macro_fx_amount = 187,
    ACTION_set_pass_filter_amount = 188,
    ACTION_toggle_pass_filter = 189,
    ACTION_loop_toggle = 190,
    ACTION_loop_move_selection = 191,
    ACTION_toggle_key = 192,
    ACTION_loading_files = 193,
    ACTION_scan_files_finished = 194,
    ACTION_tags_to_read_number = 195,
    ACTION_browser_load_deck_or_expand = 196,
    ACTION_browser_toggle_folder_or_files = 197,
    ACTION_BPM_tap_listen_toggle = 198,
    ACTION_BPM_tap = 199,
    ACTION_running_loop_mode = 200,
    ACTION_deck_record = 201,
    ACTION_automix_continue = 202,
    ACTION_file_prelisten = 203,
    ACTION_sample_renamed = 204,
    ACTION_record_save_dialog = 205,
    ACTION_encode_start = 206,
    ACTION_led_jog = 207,
    ACTION_magic_fade = 208,
    ACTION_song_end_time_alert = 209,
    ACTION_mix_best_song = 210,
    ACTION_load_best_song = 211,
};

enum UIActionCategoryEnum : int {
    ACTION_CATEGORY_none = 0,
    ACTION_CATEGORY_application = 1,
    ACTION_CATEGORY_browser = 2,
    ACTION_CATEGORY_turntable = 3,
    ACTION_CATEGORY_bpm = 4,
    ACTION_CATEGORY_cue = 5,
    ACTION_CATEGORY_mixer = 6,
    ACTION_CATEGORY_pitch = 7,
    ACTION_CATEGORY_loop = 8,
    ACTION_CATEGORY_effects = 9,
    ACTION_CATEGORY_sample = 10,
    ACTION_CATEGORY_sequencer = 11,
    ACTION_CATEGORY_features = 12,
    ACTION_CATEGORY_output_led = 13,
};
inline constexpr int UIActionCategoryCount = 14;

struct UIActionRow {
    int value;
    int category;            // a row of UIActionCategories
    const char* name;        // as written in skins, shortcut and mapping files
    const char* description; // help text, may hold simple HTML
};

struct UINamedRow {
    int id;
    const char* name;
};

extern const std::array<UIActionRow, UIActionCount> UIActions;
extern const std::array<UINamedRow, UIActionCategoryCount> UIActionCategories;

// Blanks and double quotes are removed, then the name is compared with the
// action names ignoring case; the first match wins, ACTION_nothing otherwise.
UIActionEnum get_action_id_by_name(const QString& name);

// ---------------------------------------------------------------- value kinds

enum UIValueEnum : int {
    VALUE_reset = 0,
    VALUE_auto = 1,
    VALUE_cut = 2,
    VALUE_boost = 3,
    VALUE_increment = 4,
    VALUE_decrement = 5,
    VALUE_set = 6,
    VALUE_temporary = 7,
    VALUE_string = 8,
    VALUE_range = 9,
};
inline constexpr int UIValueCount = 10;

struct UIValueRow {
    int id;
    const char* token; // what the text form of a value uses
    const char* name;
    const char* description;
};

extern const std::array<UIValueRow, UIValueCount> UIValues;

// ---------------------------------------------------------------- settings categories

// 0..13 are the named categories (element names of the settings file, tab
// titles); 14..19 travel only as change notices and have no name.
enum SettingsCategory_enum : int {
    SETTINGS_audio = 0,
    SETTINGS_connect = 1,
    SETTINGS_effects = 2,
    SETTINGS_skin = 3,
    SETTINGS_midi = 4,
    SETTINGS_mapping = 5,
    SETTINGS_keyboard = 6,
    SETTINGS_db = 7,
    SETTINGS_record = 8,
    SETTINGS_editor = 9,
    SETTINGS_general = 10,
    SETTINGS_mixer = 11,
    SETTINGS_browser = 12,
    SETTINGS_about = 13,
    SETTINGS_eq_switch = 14,
    SETTINGS_eq_kill_switch = 15,
    SETTINGS_limiter_switch = 16,
    SETTINGS_waveform_colors = 17,
    SETTINGS_high_performance = 18,
    SETTINGS_notice_19 = 19,
};
inline constexpr int SettingsCategoryCount = 14;      // named categories
inline constexpr int SettingsCategorySlotCount = 20;  // 0..19

extern const std::array<UINamedRow, SettingsCategoryCount> SettingsCategories;

// ---------------------------------------------------------------- channels

enum UIChannelIdEnum : int {
    CHANNEL_active = -1,      // the active deck
    CHANNEL_default = 0,      // the application
    CHANNEL_deck1 = 1,
    CHANNEL_deck2 = 2,
    CHANNEL_deck1_player = 100,
    CHANNEL_deck2_player = 200,
    CHANNEL_deck1_sample1 = 1001,
    CHANNEL_deck1_sample2 = 1002,
    CHANNEL_deck1_sample3 = 1003,
    CHANNEL_deck1_sample4 = 1004,
    CHANNEL_deck2_sample1 = 2001,
    CHANNEL_deck2_sample2 = 2002,
    CHANNEL_deck2_sample3 = 2003,
    CHANNEL_deck2_sample4 = 2004,
    CHANNEL_deck1_sequencer = 10000,
    CHANNEL_deck1_sequencer_row1 = 10001,
    CHANNEL_deck1_sequencer_row2 = 10002,
    CHANNEL_deck1_sequencer_row3 = 10003,
    CHANNEL_deck1_sequencer_row4 = 10004,
    CHANNEL_deck2_sequencer = 20000,
    CHANNEL_deck2_sequencer_row1 = 20001,
    CHANNEL_deck2_sequencer_row2 = 20002,
    CHANNEL_deck2_sequencer_row3 = 20003,
    CHANNEL_deck2_sequencer_row4 = 20004,
    CHANNEL_deck1_input = 100000,
    CHANNEL_deck2_input = 200000,
};

// "default" for 0, "active" for -1, else the decimal number.
QString get_channel_name(int channel);
// Blanks and double quotes removed; "active" -> -1, "default" -> 0 (any case),
// else the decimal integer; anything else gives 0.
int get_channel_id_by_name(const QString& name);

// ---------------------------------------------------------------- musical keys

// A key is 0..23: 0..11 major keys from A, 12..23 minor keys from a.
inline constexpr int KeyCount = 24;
extern const std::array<const char*, KeyCount> key_name;
extern const std::array<const char*, KeyCount> open_key_name;
// The Camelot wheel's codes: "1B".."12B" for major, "1A".."12A" for minor keys.
extern const std::array<const char*, KeyCount> camelot_key_name;
// Six ascending key indices separated by single blanks: the keys that mix well.
extern const std::array<const char*, KeyCount> matching_keys;

// ---------------------------------------------------------------- loops, pre-listen, pitch

// Loop lengths in beats that count as defined.
extern const std::array<double, 12> loop_value_vector;
// Labels of the loop-length display, by row.
extern const std::array<UINamedRow, 10> UILoopLengths;
// Pre-listen times in seconds, in the order the browser page offers them.
extern const std::array<int, 4> prelisten_time;
// Pitch ranges in percent; the setting "pitch-range" stores an index.
extern const std::array<int, 10> pitch_range;

// ---------------------------------------------------------------- equaliser types

// Names of the equaliser types; the mixer setting "eq_type" stores an index.
inline constexpr int EqTypeCount = 4;
extern const std::array<const char*, EqTypeCount> eqTypeString;

// ---------------------------------------------------------------- skin keywords

struct UIKeywordRow {
    int id;
    const char* keyword;
    const char* description;
};

// The kinds of XML skin elements, numbered as the rows of UIElements.
enum UIElementsEnum : int {
    ELEMENT_none = -1,
    ELEMENT_logo = 0,
    ELEMENT_button = 1,
    ELEMENT_slider = 2,
    ELEMENT_slider2d = 3,
    ELEMENT_browser = 4,
    ELEMENT_rhythm = 5,
    ELEMENT_songpos = 6,
    ELEMENT_scratch = 7,
    ELEMENT_textzone = 8,
    ELEMENT_visual = 9,
    ELEMENT_dropzone = 10,
    ELEMENT_grabzone = 11,
    ELEMENT_panel = 12,
    ELEMENT_group = 13,
    ELEMENT_skin = 14,
};

struct UIElementRow {
    int id;
    const char* keyword;
    bool container;
};

extern const std::array<UIElementRow, 15> UIElements;
extern const std::array<UIKeywordRow, 6> UIOrientations;
extern const std::array<UIKeywordRow, 6> UIDirections;
extern const std::array<UINamedRow, 3> UITextAligns;
extern const std::array<UIKeywordRow, 2> UIRhythmTypes;
extern const std::array<UIKeywordRow, 3> UISongposTypes;
extern const std::array<UIKeywordRow, 22> UIVisualSources;
extern const std::array<UIKeywordRow, 7> UIVisualTypes;

// ---------------------------------------------------------------- library name lists

namespace dbase {

// Columns of the track table.
enum ColumnEnum : int {
    COLUMN_id = 0,
    COLUMN_title = 1,
    COLUMN_artist = 2,
    COLUMN_bpm = 3,
    COLUMN_length = 4,
    COLUMN_genre = 5,
    COLUMN_match = 6,
    COLUMN_key = 7,
    COLUMN_album = 8,
    COLUMN_bitrate = 9,
    COLUMN_comment = 10,
    COLUMN_composer = 11,
    COLUMN_coverimage = 12,
    COLUMN_album_artist = 13,
    COLUMN_tracknumber = 14,
    COLUMN_drive = 15,
    COLUMN_file_path = 16,
    COLUMN_file_name = 17,
    COLUMN_absolute_path = 18,
    COLUMN_file_type = 19,
    COLUMN_file_size = 20,
    COLUMN_rating = 21,
    COLUMN_file_date = 22,
    COLUMN_year = 23,
    COLUMN_play_count = 24,
    COLUMN_first_played = 25,
    COLUMN_last_played = 26,
    COLUMN_first_seen = 27,
};
inline constexpr int ColumnCount = 28;

// Built once before main runs; read-only afterwards.
extern const QStringList historyNodesNames;
extern const QStringList columnNames;
extern const QList<bool> defaultcolumnsview;
extern const QStringList searchOptionsKeyNames;

} // namespace dbase
} // namespace dj
