#pragma once
// Every type that travels as an audio state payload, and their registration.
#include "audio/engine/types/analyze_data.h"
#include "audio/engine/types/arranger_sample_config.h"
#include "audio/engine/types/audio_cue.h"
#include "audio/engine/types/audio_effects.h"
#include "audio/engine/types/audio_enum.h"
#include "audio/engine/types/audio_length.h"
#include "audio/engine/types/audio_loop.h"
#include "audio/engine/types/audio_media_info.h"
#include "audio/engine/types/audio_peak.h"
#include "audio/engine/types/audio_prop.h"
#include "audio/engine/types/audio_record.h"
#include "audio/engine/types/audio_samples.h"
#include "audio/engine/types/audio_song_pos.h"
#include "audio/engine/types/audio_track_info.h"
#include "audio/engine/types/bpm_results.h"
#include "audio/engine/types/circular_buffer_status.h"
#include "audio/engine/types/dj_error.h"
#include "audio/engine/types/effect_bank_status.h"
#include "audio/engine/types/effect_limit_info.h"
#include "audio/engine/types/encode_data.h"
#include "audio/engine/types/key_results.h"
#include "audio/engine/types/panel_info.h"
#include "audio/engine/types/visuals_source.h"

namespace dj {

// Registers "AUDIOEnum", "DJErrorEnum", "control_value", every audio payload
// type by its name and "dj::AUDIOTrackInfo" for queued signals. Every
// producer calls it before its first emission; calling it again does nothing new.
void registerAudioMetaTypes();

} // namespace dj
