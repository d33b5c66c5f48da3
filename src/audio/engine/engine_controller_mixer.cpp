// Command handlers: mixer, eq and monitoring.
#include "audio/engine/engine_controller.h"

namespace dj::audio {

void BassControl::mixerAction(UIActionEnum action, int channel, BassStream* deck, control_value& value)
{
    Q_UNUSED(channel);
    Q_UNUSED(deck);
    Q_UNUSED(value);
    switch (action) {
    case ACTION_select:
        break;
    case ACTION_master_volume:
        break;
    case ACTION_headphone_volume:
        break;
    case ACTION_headphone_mix:
        break;
    case ACTION_headphone_cue:
        break;
    case ACTION_mic_volume:
        break;
    case ACTION_crossfader:
        break;
    case ACTION_level:
        break;
    case ACTION_gain:
        break;
    case ACTION_bass:
        break;
    case ACTION_kill_bass:
        break;
    case ACTION_bassfader:
        break;
    case ACTION_medium:
        break;
    case ACTION_kill_medium:
        break;
    case ACTION_mediumfader:
        break;
    case ACTION_high:
        break;
    case ACTION_kill_high:
        break;
    case ACTION_highfader:
        break;
    case ACTION_eq_reset:
        break;
    case ACTION_pfl_select:
        break;
    case ACTION_crossfader_toggle_source_left:
        break;
    case ACTION_crossfader_toggle_source_right:
        break;
    case ACTION_set_recording_volume:
        break;
    case ACTION_set_pass_filter_amount:
        break;
    case ACTION_toggle_pass_filter:
        break;
    case ACTION_magic_fade:
        break;
    default:
        break;
    }
}

} // namespace dj::audio
