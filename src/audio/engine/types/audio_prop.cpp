/*
 * Builds the AudioProp that the views receive from an engine parameter, wrapped in a QVariant.
 */
#include "audio/engine/types/audio_prop.h"

#include "app/vocabulary/ui_value_scale.h"

namespace dj::audio {

QVariant audio_prop_variant(const AudioProperty& p, bool centred, bool flag)
{
    // As a function-local static, the registration runs only on the first call.
    static const int registered = qRegisterMetaType<AudioProp>("dj::AudioProp");
    Q_UNUSED(registered);

    AudioProp prop;
    prop.uiValue = centred ? AudioValue2UIValue(p.value, p.min, p.max, p.default_value)
                           : AudioValue2UIValue(p.value, p.min, p.max);
    prop.value = p.value;
    prop.defaultValue = p.default_value;
    prop.flag = flag;
    // A pending position of 0 or more replaces the computed one; a negative one leaves it.
    if (p.pending_ui_value >= 0) {
        prop.uiValue = p.pending_ui_value;
        prop.pending = true;
    }
    return QVariant::fromValue(prop);
}

} // namespace dj::audio
