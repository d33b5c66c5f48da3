#pragma once
// What stands behind the MIDI layer: PortMidi over the ALSA sequencer, or a
// test's fake (midi::FakeBackend). The layer calls it under its lock only.

#include "platform/midi/midi_types.h"

#include <vector>

namespace midi {

class Backend {
public:
    virtual ~Backend() = default;

    virtual PmError initialize() = 0;
    virtual PmError terminate() = 0;
    virtual int countDevices() = 0;
    virtual const PmDeviceInfo* deviceInfo(PmDeviceID id) = 0;
    virtual PmError openInput(PortMidiStream** stream, PmDeviceID id, void* driverInfo, std::int32_t bufferSize,
                              PmTimeProcPtr timeProc, void* timeInfo) = 0;
    virtual PmError openOutput(PortMidiStream** stream, PmDeviceID id, void* driverInfo, std::int32_t bufferSize,
                               PmTimeProcPtr timeProc, void* timeInfo, std::int32_t latency) = 0;
    virtual PmError setFilter(PortMidiStream* stream, std::int32_t filters) = 0;
    virtual PmError poll(PortMidiStream* stream) = 0;
    virtual int read(PortMidiStream* stream, PmEvent* buffer, std::int32_t length) = 0;
    virtual PmError writeShort(PortMidiStream* stream, PmTimestamp when, PmMessage message) = 0;
    virtual PmError writeSysEx(PortMidiStream* stream, PmTimestamp when, unsigned char* message) = 0;
    virtual PmError close(PortMidiStream* stream) = 0;
    virtual void hostErrorText(char* text, unsigned int length) = 0;
    virtual PtError timeStart(int resolution, PtCallback* callback, void* userData) = 0;
    virtual PtTimestamp time() = 0;

    // The sequencer's current ports (not PortMidi's list of its last
    // initialisation); false, with no port, when the sequencer cannot be opened.
    virtual bool sequencerPorts(std::vector<SequencerPort>& ports) = 0;
};

}  // namespace midi
