#pragma once
// The MIDI layer's own small types, shaped like PortMidi's so that callers
// keep PortMidi's call shapes and codes without including its header.

#include <cstdint>
#include <string>

namespace midi {

using PmError = int;
inline constexpr PmError pmNoError = 0;
inline constexpr PmError pmNoData = 0;
inline constexpr PmError pmGotData = 1;
inline constexpr PmError pmHostError = -10000;
inline constexpr PmError pmInvalidDeviceId = -9999;
inline constexpr PmError pmInsufficientMemory = -9998;
inline constexpr PmError pmBufferTooSmall = -9997;
inline constexpr PmError pmBufferOverflow = -9996;
inline constexpr PmError pmBadPtr = -9995;
inline constexpr PmError pmBadData = -9994;
inline constexpr PmError pmInternalError = -9993;
inline constexpr PmError pmBufferMaxSize = -9992;

using PmDeviceID = int;
inline constexpr PmDeviceID pmNoDevice = -1;
using PmTimestamp = std::int32_t;
using PmMessage = std::int32_t;
using PmTimeProcPtr = PmTimestamp (*)(void* timeInfo);
using PortMidiStream = void;

// Status in bits 0-7, data 1 in bits 8-15, data 2 in bits 16-23.
constexpr PmMessage Pm_Message(int status, int data1, int data2)
{
    return PmMessage(((data2 << 16) & 0xFF0000) | ((data1 << 8) & 0xFF00) | (status & 0xFF));
}

using PtError = int;
inline constexpr PtError ptNoError = 0;
inline constexpr PtError ptHostError = -10000;
inline constexpr PtError ptAlreadyStarted = -9999;
using PtTimestamp = std::int32_t;
using PtCallback = void(PtTimestamp timestamp, void* userData);

struct PmEvent {
    PmMessage message = 0;
    PmTimestamp timestamp = 0;
};

// Filter bits: one per system message (0xF0 + bit) and per channel message
// kind (0x10 + the status's upper nibble), as PortMidi numbers them.
inline constexpr std::int32_t PM_FILT_SYSEX = 1 << 0x00;
inline constexpr std::int32_t PM_FILT_CLOCK = 1 << 0x08;
inline constexpr std::int32_t PM_FILT_ACTIVE = 1 << 0x0E;
inline constexpr std::int32_t PM_FILT_NOTE = (1 << 0x19) | (1 << 0x18);
inline constexpr std::int32_t PM_FILT_CONTROL = 1 << 0x1B;

// Whether a filter drops a message with this status byte.
constexpr bool filtered(std::int32_t filters, int status)
{
    const int bit = status >= 0xF0 ? status - 0xF0 : 0x10 + ((status >> 4) & 0xF);
    return status >= 0x80 && (filters & (1 << bit)) != 0;
}

// One PortMidi device with what the sequencer says of its port.
struct PmDeviceInfo {
    int structVersion = 1;
    const char* interf = "";  // "ALSA"
    const char* name = "";    // the sequencer port's name
    int input = 0;
    int output = 0;
    int opened = 0;
    int client = -1;  // sequencer address; -1 when the port is gone
    int port = -1;
    int card = -1;          // sound card of the port's client; -1 for none
    bool loopback = false;  // a port of the kernel's "Midi Through" client
};

// One port of the sequencer's listing, in PortMidi's order and with its rules
// (client 0 and ports without subscription rights left out).
struct SequencerPort {
    int client = 0;
    int port = 0;
    int card = -1;
    bool loopback = false;
    bool input = false;   // others may read from it: PortMidi lists an input
    bool output = false;  // others may write to it: PortMidi lists an output
    std::string clientName;
    std::string portName;
};

}  // namespace midi
