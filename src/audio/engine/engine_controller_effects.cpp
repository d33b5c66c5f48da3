// Command handlers: effects.
#include "audio/engine/engine_controller.h"

namespace dj::audio {

void BassControl::effectAction(UIActionEnum action, int channel, BassStream* deck, control_value& value)
{
    Q_UNUSED(channel);
    Q_UNUSED(deck);
    Q_UNUSED(value);
    switch (action) {
    case ACTION_effect_select:
        break;
    case ACTION_enable_effect:
        break;
    case ACTION_disable_effect:
        break;
    case ACTION_toggle_effect:
        break;
    case ACTION_toggle_effect_bank:
        break;
    case ACTION_set_effect_param1:
        break;
    case ACTION_set_effect_param2:
        break;
    case ACTION_set_effect_param3:
        break;
    case ACTION_set_effect_param4:
        break;
    case ACTION_set_effect_param5:
        break;
    case ACTION_set_limits_param1:
        break;
    case ACTION_set_limits_param2:
        break;
    case ACTION_reset_all_effects:
        break;
    case ACTION_browse_effect:
        break;
    case ACTION_browse_effect_1:
        break;
    case ACTION_browse_effect_2:
        break;
    case ACTION_browse_effect_3:
        break;
    case ACTION_browse_effect_4:
        break;
    case ACTION_bank_wetness:
        break;
    case ACTION_set_wetness_lmits:
        break;
    case ACTION_set_macro_fx_amount:
        break;
    default:
        break;
    }
}

} // namespace dj::audio
