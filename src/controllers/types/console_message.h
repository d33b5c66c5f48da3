#pragma once
// One message of a controller control: its kind, its value range, and where
// it is found: a MIDI message pattern or a field of a HID report.
#include "controllers/types/hid_message.h"
#include "controllers/types/midi_message_parser.h"

namespace dj {

// The "type" attribute of a mapping file's input and output messages.
enum ConsoleMessageType_enum : int {
    CONSOLE_MESSAGE_toggle = 0,        // "toggle": a button; outputs get 127 or 0
    CONSOLE_MESSAGE_interval = 1,      // "interval": a slider or knob; outputs get 0..127
    CONSOLE_MESSAGE_pad_interval = 2,  // "pad_interval": a velocity pad (inputs only)
};

struct ConsoleMessage {
    ConsoleMessageType_enum type = CONSOLE_MESSAGE_toggle;
    int min = 0;  // value range
    int max = 127;
    MidiMessageParser midiMessage;  // empty and invalid until parsed
    HidMessage hidMessage;          // invalid until set

    bool operator==(const ConsoleMessage&) const = default;
};

}  // namespace dj
