// Command handlers: track loading, library and automix.
#include "audio/engine/engine_controller.h"

namespace dj::audio {

void BassControl::trackAction(UIActionEnum action, int channel, BassStream* deck, control_value& value)
{
    Q_UNUSED(channel);
    Q_UNUSED(deck);
    Q_UNUSED(value);
    switch (action) {
    case ACTION_mix:
        break;
    case ACTION_mix_load:
        break;
    case ACTION_automix:
        break;
    case ACTION_automix_prepare_next:
        break;
    case ACTION_automix_config:
        break;
    case ACTION_load:
        break;
    case ACTION_get_media_info:
        break;
    case ACTION_stop_analyze_file:
        break;
    case ACTION_database:
        break;
    case ACTION_automix_continue:
        break;
    case ACTION_file_prelisten:
        break;
    case ACTION_mix_best_song:
        break;
    case ACTION_load_best_song:
        break;
    default:
        break;
    }
}

} // namespace dj::audio
