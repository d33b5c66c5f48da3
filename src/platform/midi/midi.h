#pragma once
// The MIDI layer: every PortMidi and PortTime call of the program, with
// PortMidi's shapes, results and error codes. One process-wide lock is held
// around each call (PortMidi serves all streams through one sequencer client,
// whose handle is not safe from two threads); callers sleep outside it.
// Behind it is PortMidi unless a test installs its own back end.

#include "platform/midi/midi_backend.h"

#include <memory>

namespace midi {

// The back end used from now on; null restores PortMidi. The layer starts
// afresh: not initialised, stored device-set digest all zero.
void setBackend(std::shared_ptr<Backend> backend);

// Initialises the back end when it is not initialised and then stores the
// digest of the device set (see Pm_Needs_Update). Every initialisation of the
// program goes through here.
PmError Pm_Initialize();
// Terminates the back end when it is initialised; the stored digest stays.
PmError Pm_Terminate();
int Pm_CountDevices();
// The device's information, valid until the next termination; null for an
// id out of range.
const PmDeviceInfo* Pm_GetDeviceInfo(PmDeviceID id);
PmError Pm_OpenInput(PortMidiStream** stream, PmDeviceID id, void* driverInfo, std::int32_t bufferSize,
                     PmTimeProcPtr timeProc, void* timeInfo);
PmError Pm_OpenOutput(PortMidiStream** stream, PmDeviceID id, void* driverInfo, std::int32_t bufferSize,
                      PmTimeProcPtr timeProc, void* timeInfo, std::int32_t latency);
PmError Pm_SetFilter(PortMidiStream* stream, std::int32_t filters);
PmError Pm_Poll(PortMidiStream* stream);
int Pm_Read(PortMidiStream* stream, PmEvent* buffer, std::int32_t length);
PmError Pm_WriteShort(PortMidiStream* stream, PmTimestamp when, PmMessage message);
PmError Pm_WriteSysEx(PortMidiStream* stream, PmTimestamp when, unsigned char* message);
PmError Pm_Close(PortMidiStream* stream);
void Pm_GetHostErrorText(char* text, unsigned int length);
PtError Pt_Start(int resolution, PtCallback* callback, void* userData);
PtTimestamp Pt_Time();

// 1 when the set of MIDI ports differs from the one digested at the last
// initialisation, else 0.
int Pm_Needs_Update();

// The sequencer's current ports through the back end (under the lock).
std::vector<SequencerPort> sequencerPorts();

}  // namespace midi
