// Command handlers: sample slots and sequencer.
#include "audio/engine/engine_controller.h"

namespace dj::audio {

void BassControl::sampleAction(UIActionEnum action, int channel, BassStream* deck, control_value& value)
{
    Q_UNUSED(channel);
    Q_UNUSED(deck);
    Q_UNUSED(value);
    switch (action) {
    case ACTION_sample_play:
        break;
    case ACTION_sample_play_now:
        break;
    case ACTION_sample_loop:
        break;
    case ACTION_sample_load:
        break;
    case ACTION_sample_save:
        break;
    case ACTION_sample_record:
        break;
    case ACTION_sample_volume:
        break;
    case ACTION_arranger_volume:
        break;
    case ACTION_sample_select:
        break;
    case ACTION_arranger_start:
        break;
    case ACTION_arranger_stop:
        break;
    case ACTION_arranger_start_stop:
        break;
    case ACTION_arranger_toggle_beat:
        break;
    case ACTION_arranger_sample_load:
        break;
    case ACTION_arranger_tempo:
        break;
    case ACTION_drag2sample:
        break;
    case ACTION_loop_extract:
        break;
    case ACTION_loop_extract_single:
        break;
    case ACTION_arrow_pressed:
        break;
    case ACTION_toggle_crt_arranger_beat:
        break;
    case ACTION_deck_record:
        break;
    case ACTION_sample_renamed:
        break;
    default:
        break;
    }
}

} // namespace dj::audio
