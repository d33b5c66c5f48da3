// Command handlers: loops.
#include "audio/engine/engine_controller.h"

namespace dj::audio {

void BassControl::loopAction(UIActionEnum action, int channel, BassStream* deck, control_value& value)
{
    Q_UNUSED(channel);
    Q_UNUSED(deck);
    Q_UNUSED(value);
    switch (action) {
    case ACTION_loop:
        break;
    case ACTION_loop_in:
        break;
    case ACTION_loop_out:
        break;
    case ACTION_loop_length:
        break;
    case ACTION_loop_select:
        break;
    case ACTION_loop_shift:
        break;
    case ACTION_loop_half:
        break;
    case ACTION_loop_double:
        break;
    case ACTION_loop_half_double:
        break;
    case ACTION_toggle_easy_loop_mode:
        break;
    case ACTION_loop_toggle:
        break;
    case ACTION_loop_move_selection:
        break;
    case ACTION_running_loop_mode:
        break;
    default:
        break;
    }
}

} // namespace dj::audio
