#pragma once
// One action that a view sends: the action, its channel and its value.
#include "app/vocabulary/control_value.h"
#include "app/vocabulary/vocabulary.h"

namespace dj::view {

struct ActionBinding {
    UIActionEnum action = ACTION_nothing;
    int channel = 0;
    control_value value;
};

}  // namespace dj::view
