// Command handlers: tempo, pitch, key and beat grid.
#include "audio/engine/engine_controller.h"

namespace dj::audio {

void BassControl::tempoAction(UIActionEnum action, int channel, BassStream* deck, control_value& value)
{
    Q_UNUSED(channel);
    Q_UNUSED(deck);
    Q_UNUSED(value);
    switch (action) {
    case ACTION_sync:
        break;
    case ACTION_pitch:
        break;
    case ACTION_pitch_reset:
        break;
    case ACTION_pitch_bend:
        break;
    case ACTION_pitch_range:
        break;
    case ACTION_edit_bpm:
        break;
    case ACTION_key:
        break;
    case ACTION_toggle_keylock:
        break;
    case ACTION_resetBPM:
        break;
    case ACTION_moveGrid:
        break;
    case ACTION_double_bpm:
        break;
    case ACTION_divide_bpm:
        break;
    case ACTION_modify_bpm:
        break;
    case ACTION_reset_first_beat_notPlaying:
        break;
    case ACTION_toggle_key:
        break;
    case ACTION_BPM_tap_listen_toggle:
        break;
    case ACTION_BPM_tap:
        break;
    default:
        break;
    }
}

} // namespace dj::audio
