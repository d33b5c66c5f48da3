#pragma once
// The rescan's two halves, over the MIDI layer: the device records of the
// ports the layer lists now, and their identities.
#include "controllers/midi_device.h"

#include <QtCore/QList>

namespace dj::midi {

// One record per port name, in the layer's device order: a port whose name a
// record already has (exactly) joins it as its input or output.
QList<MidiDevice> readDeviceRecords();

// Sends the talkover message to every record whose first port name holds the
// model word (any case), in record order; then asks every record that has
// both ports for its identity reply, all at once, and waits for all of them.
// A record without both ports gets an empty text at once. The caller's
// thread is held for the slowest device, not for the sum of them.
void askIdentities(QList<MidiDevice>& records);

}  // namespace dj::midi
