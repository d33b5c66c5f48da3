// The numbers of the audio state codes are a contract with the skins, the
// controller mappings and the library: checked at compile time.
#include "audio/engine/types/audio_enum.h"

#include <utility>

namespace {

using namespace dj;

// Pins every audio state code to its number at compile time, so a renumbered or reordered
// enumerator breaks the build instead of reaching the skins or mappings. The table pairs each
// enumerator with the number it must have, and two consteval scans walk it inside static_asserts.
// One scan compares each enumerator's value with its listed number, and the other requires the
// numbers to rise strictly. A size check fixes the entry count at 125, and a last assertion fixes
// the enum's storage width, so nothing is left to run at test time.
constexpr std::pair<AUDIOEnum, int> kCodes[] = {
    {AUDIO_peak_detected, 0}, {AUDIO_peak_count, 1}, {AUDIO_peak_scan_finished, 2},
    {AUDIO_length, 4}, {AUDIO_song_position, 5}, {AUDIO_cue_set, 6}, {AUDIO_cue_removed, 7},
    {AUDIO_cue_deleted, 8}, {AUDIO_cue_preview, 9}, {AUDIO_track_loaded, 10}, {AUDIO_play, 11},
    {AUDIO_pause, 12}, {AUDIO_stop, 13}, {AUDIO_track_ended, 14}, {AUDIO_master_volume, 15},
    {AUDIO_level, 16}, {AUDIO_crossfader, 17}, {AUDIO_bassfader, 18}, {AUDIO_mediumfader, 19},
    {AUDIO_highfader, 20}, {AUDIO_active_deck, 21}, {AUDIO_media_info, 22}, {AUDIO_key, 23},
    {AUDIO_keylock, 24}, {AUDIO_key_results, 25}, {AUDIO_pitch, 27}, {AUDIO_stretch_ratio, 28},
    {AUDIO_pitch_reset_started, 29}, {AUDIO_pitch_reset_stopped, 30}, {AUDIO_gain, 31},
    {AUDIO_bass, 32}, {AUDIO_medium, 33}, {AUDIO_high, 34}, {AUDIO_kill_bass, 35},
    {AUDIO_kill_medium, 36}, {AUDIO_kill_high, 37}, {AUDIO_beats, 39}, {AUDIO_bpm_results, 40},
    {AUDIO_media_info_read, 41}, {AUDIO_visuals, 43}, {AUDIO_effects, 44}, {AUDIO_samples, 45},
    {AUDIO_sample_stopped, 46}, {AUDIO_sample_record_timeout, 47}, {AUDIO_sample_cleared, 48},
    {AUDIO_record, 49}, {AUDIO_loop, 50}, {AUDIO_pitch_range, 51}, {AUDIO_reverse, 52},
    {AUDIO_track_unloaded, 54}, {AUDIO_headphone_volume, 55}, {AUDIO_headphone_mix, 56},
    {AUDIO_mic_volume, 57}, {AUDIO_mic, 58}, {AUDIO_automix, 59}, {AUDIO_automix_next, 60},
    {AUDIO_automix_trigger, 61}, {AUDIO_track_end_reached, 62}, {AUDIO_automix_progress, 63},
    {AUDIO_arranger_playing, 64}, {AUDIO_arranger_position, 65},
    {AUDIO_arranger_sample_config, 66}, {AUDIO_arranger_sample_name, 67},
    {AUDIO_arranger_volume, 68}, {AUDIO_analyze_status, 70}, {AUDIO_pfl_select, 71},
    {AUDIO_crossfader_source_left, 72}, {AUDIO_crossfader_source_right, 73},
    {AUDIO_loop_shift, 75}, {AUDIO_loop_length, 76}, {AUDIO_goto_cue, 77},
    {AUDIO_scratch_mode, 78}, {AUDIO_browser_up_down, 79}, {AUDIO_browser_folder_files, 80},
    {AUDIO_browser_load_deck, 81}, {AUDIO_track_beat, 82}, {AUDIO_condition_one, 83},
    {AUDIO_condition_two, 84}, {AUDIO_condition_three, 85}, {AUDIO_condition_four, 86},
    {AUDIO_condition_five, 87}, {AUDIO_condition_six, 88}, {AUDIO_condition_seven, 89},
    {AUDIO_condition_eight, 90}, {AUDIO_midi_signal, 91}, {AUDIO_easy_loop_mode, 92},
    {AUDIO_arrow_pressed, 93}, {AUDIO_track_played, 94}, {AUDIO_sync, 95},
    {AUDIO_pitch_bend, 96}, {AUDIO_smart_cue_preview, 97}, {AUDIO_update_tracks_indexes, 98},
    {AUDIO_panel, 99}, {AUDIO_zoom, 100}, {AUDIO_effect_bank_status, 101},
    {AUDIO_effect_bank_wetness, 102}, {AUDIO_extend_browser, 103},
    {AUDIO_shift_cue_panel, 104}, {AUDIO_recording_volume, 105}, {AUDIO_effect_limits, 106},
    {AUDIO_wetness_limits, 107}, {AUDIO_macro_fx_panel, 108}, {AUDIO_macro_fx_amount, 109},
    {AUDIO_pass_filter_amount, 110}, {AUDIO_pass_filter, 111}, {AUDIO_deck_mode, 112},
    {AUDIO_loop_beats, 114}, {AUDIO_toggle_key, 115}, {AUDIO_scan_files_finished, 116},
    {AUDIO_tags_to_read_number, 117}, {AUDIO_browser_load_deck_or_expand, 118},
    {AUDIO_browser_toggle_folder_or_files, 119}, {AUDIO_bpm_tap_listen, 120},
    {AUDIO_bpm_tap, 121}, {AUDIO_running_loop_mode, 122}, {AUDIO_deck_record, 123},
    {AUDIO_record_buffer_status, 124}, {AUDIO_file_prelisten, 125}, {AUDIO_record_stopped, 127},
    {AUDIO_encode_progress, 129}, {AUDIO_encode_finished, 131}, {AUDIO_magic_fade, 132},
    {AUDIO_song_end_alert, 133}, {AUDIO_mix_best_song, 134}, {AUDIO_load_best_song, 135},
};

// Codes 0..135 without the eleven unused ones, each named once.
static_assert(std::size(kCodes) == 136 - 11);

// Returns false at the first pair whose enumerator converts to a different int. For example, if
// AUDIO_pitch became 26, the pair {AUDIO_pitch, 27} would fail and the static_assert below would
// stop compilation.
consteval bool everyCodeHasItsNumber()
{
    // The structured binding splits each pair into enumerator and expected number; because the
    // loop runs in constant evaluation, a mismatch is a compile error rather than a test failure.
    for (const auto& [code, number] : kCodes) {
        if (static_cast<int>(code) != number)
            return false;
    }
    return true;
}
static_assert(everyCodeHasItsNumber());

// Compares each number with the one before it, starting at index 1 because the first entry has no
// predecessor. The "<=" test rejects both a repeat and a step backwards, so new entries must be
// inserted in numeric order. Together with the first check, it also means no two listed
// enumerators can share a value.
consteval bool numbersAscendWithoutRepeats()
{
    for (std::size_t i = 1; i < std::size(kCodes); ++i) {
        if (kCodes[i].second <= kCodes[i - 1].second)
            return false;
    }
    return true;
}
static_assert(numbersAscendWithoutRepeats());

// Fails the build if the enum's underlying storage stops being the size of an int, a part of the
// numeric contract that the value checks above cannot see.
static_assert(sizeof(AUDIOEnum) == sizeof(int));

} // namespace
