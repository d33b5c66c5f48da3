#pragma once
// One keyboard shortcut: the action, channel and value a key sends.
#include "app/vocabulary/control_value.h"

#include <QtGui/QKeySequence>

namespace dj {

struct KeyboardShorcut {
    UIActionEnum action = ACTION_nothing;
    int channel = 0;       // a UIChannelIdEnum value
    control_value value;
    QKeySequence key;

    bool operator==(const KeyboardShorcut&) const = default;
};

} // namespace dj

Q_DECLARE_METATYPE(dj::KeyboardShorcut)
