// Command handlers: transport, cues and scratching.
#include "audio/engine/engine_controller.h"

namespace dj::audio {

void BassControl::transportAction(UIActionEnum action, int channel, BassStream* deck, control_value& value)
{
    Q_UNUSED(channel);
    Q_UNUSED(deck);
    Q_UNUSED(value);
    switch (action) {
    case ACTION_play:
        break;
    case ACTION_pause:
        break;
    case ACTION_stop:
        break;
    case ACTION_play_pause:
        break;
    case ACTION_cue_stop:
        break;
    case ACTION_cue_play:
        break;
    case ACTION_set_cue:
        break;
    case ACTION_goto_cue:
        break;
    case ACTION_delete_cue:
        break;
    case ACTION_song_pos:
        break;
    case ACTION_scratch:
        break;
    case ACTION_scratch_touchwheel:
        break;
    case ACTION_skip_beat:
        break;
    case ACTION_seek:
        break;
    case ACTION_hot_cue:
        break;
    case ACTION_set_cue_name:
        break;
    case ACTION_reverse:
        break;
    case ACTION_unload_deck:
        break;
    case ACTION_scratch_mode:
        break;
    case ACTION_smart_cue:
        break;
    default:
        break;
    }
}

} // namespace dj::audio
