#pragma once
// Where a MIDI port sits in the ALSA sequencer: the address a device record
// keeps of its input and output port. The output device asks the MIDI layer
// for the port's sound card through it.
namespace dj::midi {

struct MidiEndpoint {
    int client = -1;  // -1: no port
    int port = -1;

    bool isValid() const { return client >= 0 && port >= 0; }
    bool operator==(const MidiEndpoint&) const = default;
};

}  // namespace dj::midi
