#pragma once
// One MIDI device as the controller engine sees it: the MIDI ports of one
// name (an input, an output or both) with the identity the device gave when
// it was asked. The engine rebuilds its records at every rescan and hands out
// copies.
#include "controllers/midi_endpoint.h"
#include "controllers/types/console_id.h"

#include <QtCore/QString>

namespace dj::midi {

struct MidiDevice {
    QString interfaceName;  // the MIDI layer's interface of the first port seen
    bool hasInput = false;
    bool hasOutput = false;
    // The one port name; vendor and product id 0; the identity reply
    // (upper-case hexadecimal) or empty; not HID.
    dj::console_id id;
    MidiEndpoint inputEndpoint;   // the sequencer address of the input port
    MidiEndpoint outputEndpoint;  // ... of the output port
    int inputId = -1;             // the MIDI layer's device id of the input port
    int outputId = -1;            // ... of the output port
};

}  // namespace dj::midi
