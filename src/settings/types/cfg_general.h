#pragma once
// The general options: published whole by the general page, read by the
// engine, the decks and the views.
#include <QtCore/QMetaType>
#include <QtCore/QVariant>

namespace dj {

struct cfg_general {
    int max_file_size_decompression = 0;  // "max-file-size-decompression", minutes (30 = always)
    bool skin_resizing_fast = false;      // "skin-resizing-fast"
    bool pitch_reset = false;             // "pitch-reset": pitch reset when a track loads
    bool eq_reset = false;                // "EQ-reset"
    bool fx_reset = false;                // "FX-reset"
    bool auto_pitch_matching = false;     // "auto-pitch-matching"
    bool auto_headphones = false;         // "auto-headphones"
    bool cpu_optimization = false;        // "cpu-optimization"
    int song_end_alert = 0;               // "song-end-alert", seconds before the end
    bool tonality_standard_notation = false;  // "tonality-standard-notation": key names, else Open Key
    int jog_pitch_bend_sensitivity = 0;   // "jog-pitch-bend-sensitivity", percent
    int scratch_sensitivity = 0;          // "scratch-sensitivity", percent
    int cue_sensitivity = 0;              // "cue-sensitivity", percent
    bool magic_fade_pitch_reset = false;  // "magic_fade_pitch_reset"
    bool auto_cue_first_beat = false;     // "auto_cue_first_beat"
    bool sequencer_auto_sync = false;     // "sequencer_auto_sync"
    bool eq_kill_enabled = true;          // EQ kill switches active (not stored)
    bool eq_enabled = true;               // deck equalisers active (not stored)
    bool limiter_enabled = true;          // master limiter active (not stored)
    QVariant high_performance;            // bool, "high_performance"; invalid until read
    QVariant high_performance_in_force;   // bool, "high_performance" as last read
    QVariant spare;                       // copied along; nothing reads it

    bool operator==(const cfg_general&) const = default;
};

} // namespace dj

Q_DECLARE_METATYPE(dj::cfg_general)
