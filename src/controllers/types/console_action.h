#pragma once
// One binding of a controller mapping: the action a control triggers, on which
// channel, with which value, under which conditions.
#include "app/vocabulary/control_value.h"
#include "controllers/types/console_control.h"

#include <array>

namespace dj {

struct ConsoleAction {
    UIActionEnum action = ACTION_nothing;
    int channel = 0;                          // a UIChannelIdEnum value
    control_value value;                      // extra holds the repeat interval (ms) of a repeating binding
    std::array<int, 4> conditions{-1, -1, -1, -1};  // -1: not bound to that condition slot
    bool takeover = false;                    // soft takeover of the engine value
    ConsoleControl control;                   // copy of the bound control
    int last_output_value = -1;               // last value written to the control's outputs
    bool output_enabled = true;               // engine state reaches the outputs

    // Name of the bound control (the key of held-button repeats).
    const QString& control_name() const { return control.name; }

    bool operator==(const ConsoleAction&) const = default;
};

} // namespace dj

Q_DECLARE_METATYPE(dj::ConsoleAction)
