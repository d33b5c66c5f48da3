#pragma once
// An audio parameter as the views receive it, and the packer that builds it.
#include "app/vocabulary/control_value.h"

#include <QtCore/QMetaType>
#include <QtCore/QVariant>

namespace dj {

struct AudioProp {
    double uiValue = 0.0;       // control position 0..32766
    double value = 0.0;         // the parameter's audio value
    double defaultValue = 0.0;
    bool flag = false;          // set only for the deck's pass-filter amount
    bool pending = false;       // uiValue is the position soft takeover holds

    bool operator==(const AudioProp&) const = default;
};

namespace audio {

// A QVariant holding the AudioProp of `p`: its position on the centred or
// linear UI scale, or its pending UI position while soft takeover holds it.
QVariant audio_prop_variant(const AudioProperty& p, bool centred, bool flag);

} // namespace audio
} // namespace dj

Q_DECLARE_METATYPE(dj::AudioProp)
