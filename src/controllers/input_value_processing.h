#pragma once
// What one received MIDI message or HID report does through one binding of a
// console: the raw value of the bound control, the value on the UI scale by
// the kind of input, the held-button repeats, the conditions, the action sent
// and the release; and the repeats of held pitch and browser buttons at the
// end of each turn of the input thread. No thread and no signal: the input
// thread sends what these functions give back.
#include "app/core/repeater_buttons.h"
#include "app/vocabulary/control_value.h"
#include "controllers/hid_input_values.h"
#include "controllers/types/console_action.h"
#include "platform/midi/midi_types.h"

#include <QtCore/QList>

#include <array>

namespace dj::midi {

// One action for the engine.
struct InputAction {
    UIActionEnum action = ACTION_nothing;
    int channel = 0;
    control_value value;

    bool operator==(const InputAction&) const = default;
};

// A held pitch or browser button and the value it repeats.
struct HoldRecord {
    control_value value;
    bool held = false;
};

// The holds of one input thread's loop, with their turn counters.
struct InputHolds {
    std::array<HoldRecord, 2> pitch;  // deck 1, deck 2
    int pitchCounter = 0;
    HoldRecord browser;
    int browserCounter = 0;
    int browserDelay = 35;  // turns until the next browser repeat
};

// The message a binding is matched against: a MIDI message with its batch
// (wire order), or one HID report with the previous reports of its console.
struct InputMessage {
    const ::midi::PmEvent* batch = nullptr;
    int count = 0;  // messages in the batch
    int index = 0;  // this message's place in it

    const unsigned char* report = nullptr;
    int length = 0;
    const HidReportTable* previousReports = nullptr;

    bool isHid() const { return report != nullptr; }

    static InputMessage midi(const ::midi::PmEvent* batch, int count, int index)
    {
        InputMessage message;
        message.batch = batch;
        message.count = count;
        message.index = index;
        return message;
    }
    static InputMessage hid(const unsigned char* report, int length, const HidReportTable& previous)
    {
        InputMessage message;
        message.report = report;
        message.length = length;
        message.previousReports = &previous;
        return message;
    }
};

// What one turn of the input thread knows about the console.
struct InputTurn {
    int deviceChannel = 0;  // the console's MIDI channel (0..15)
    bool takeover = false;  // soft takeover is on for this turn
};

struct BindingResult {
    QList<InputAction> actions;  // to send, in order
    bool carry = false;          // the message ends its batch and waits for its low 7 bits
};

// Runs one binding against one message. Changes the repeater (a pressed or
// released button with a repeat interval) and the holds (pitch and browser
// buttons).
BindingResult processBinding(const ConsoleAction& binding, const InputMessage& message, const InputTurn& turn,
                             RepeaterButtons& repeater, InputHolds& holds);

// The repeats of held pitch and browser buttons due at the end of a turn;
// advances the hold counters by one turn.
QList<InputAction> holdRepeats(InputHolds& holds);

// True when some value of the binding would need a division by zero (a range
// whose "min" equals its "max", or 0 steps per turn): such values send nothing.
bool bindingValueDividesByZero(const ConsoleAction& binding);

}  // namespace dj::midi
