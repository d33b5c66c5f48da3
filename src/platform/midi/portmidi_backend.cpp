/*
 * Implements the MIDI back end over PortMidi and the ALSA sequencer, and most calls pass straight
 * to PortMidi with the layer's types cast to PortMidi's. initialize runs PortMidi's initialisation
 * and then describeDevices. describeDevices copies each PortMidi device into devices_ with strings
 * it owns, then matches the device against a fresh sequencer listing to fill in its client, port,
 * card and loopback fields. terminate clears that list before PortMidi terminates, so pointers
 * from deviceInfo are no longer valid after it. The sequencer handle is opened on first use by
 * sequencerPorts, kept for later listings and closed in the destructor.
 */
#include "platform/midi/portmidi_backend.h"

#include <alsa/asoundlib.h>
#include <portmidi.h>
#include <porttime.h>

#include <cstring>

#include <unistd.h>

namespace midi {

namespace {

// True only for a kernel client whose name is exactly "Midi Through"; a user-space client with
// that name does not count.
bool isLoopbackClient(snd_seq_client_info_t* client)
{
    return snd_seq_client_info_get_type(client) == SND_SEQ_KERNEL_CLIENT &&
           std::strcmp(snd_seq_client_info_get_name(client), "Midi Through") == 0;
}

}  // namespace

PortMidiBackend::~PortMidiBackend()
{
    // sequencer_ is non-null only after a successful snd_seq_open in sequencerPorts, so this close
    // pairs with that open.
    if (sequencer_)
        snd_seq_close(sequencer_);
}

PmError PortMidiBackend::initialize()
{
    const PmError result = ::Pm_Initialize();
    // The device list is rebuilt even when PortMidi's initialisation fails; PortMidi's count then
    // decides the number of entries.
    describeDevices();
    return result;
}

PmError PortMidiBackend::terminate()
{
    // After this, countDevices is 0 and deviceInfo returns null for every id until the next
    // initialize.
    devices_.clear();
    return ::Pm_Terminate();
}

// PortMidi's devices with the sequencer addresses of their ports: matched by
// direction and name in listing order (a port that vanished in between keeps
// the address -1).
void PortMidiBackend::describeDevices()
{
    devices_.clear();
    std::vector<SequencerPort> ports;
    // A failed listing leaves ports empty, so every device keeps the address -1.
    sequencerPorts(ports);
    // There is one mark per direction, so a port that both reads and writes can be matched once by
    // an input device and once by an output device of the same name.
    std::vector<bool> inputTaken(ports.size()), outputTaken(ports.size());
    const int count = ::Pm_CountDevices();
    // A negative count from PortMidi yields an empty list.
    devices_.resize(std::size_t(count > 0 ? count : 0));
    for (int id = 0; id < count; ++id) {
        Device& d = devices_[std::size_t(id)];
        if (const ::PmDeviceInfo* info = ::Pm_GetDeviceInfo(id)) {
            d.interf = info->interf ? info->interf : "";
            d.name = info->name ? info->name : "";
            d.info.input = info->input;
            d.info.output = info->output;
        }
        // The first unmatched port of the right direction with the same name wins. For example,
        // two inputs both named "X" on clients 20 and 24 take the addresses of 20 and 24 in
        // listing order.
        for (std::size_t i = 0; i < ports.size(); ++i) {
            std::vector<bool>& taken = d.info.input ? inputTaken : outputTaken;
            const bool direction = d.info.input ? ports[i].input : ports[i].output;
            if (!direction || taken[i] || ports[i].portName != d.name)
                continue;
            taken[i] = true;
            d.info.client = ports[i].client;
            d.info.port = ports[i].port;
            d.info.card = ports[i].card;
            d.info.loopback = ports[i].loopback;
            break;
        }
    }
    for (Device& d : devices_) {  // pointers into the strings once the vector is final
        d.info.interf = d.interf.c_str();
        d.info.name = d.name.c_str();
    }
}

int PortMidiBackend::countDevices() { return int(devices_.size()); }

const PmDeviceInfo* PortMidiBackend::deviceInfo(PmDeviceID id)
{
    // Ids past the list give null, and after terminate that is every id.
    if (id < 0 || std::size_t(id) >= devices_.size())
        return nullptr;
    Device& d = devices_[std::size_t(id)];
    // Only opened is refreshed from PortMidi on each call; the other fields stay as they were
    // described at initialisation.
    if (const ::PmDeviceInfo* info = ::Pm_GetDeviceInfo(id))
        d.info.opened = info->opened;
    return &d.info;
}

PmError PortMidiBackend::openInput(PortMidiStream** stream, PmDeviceID id, void* driverInfo, std::int32_t bufferSize,
                                   PmTimeProcPtr timeProc, void* timeInfo)
{
    // The cast turns the layer's time procedure into PortMidi's; both take a void pointer and
    // return an int32 timestamp.
    return ::Pm_OpenInput(stream, id, driverInfo, bufferSize, reinterpret_cast<::PmTimeProcPtr>(timeProc), timeInfo);
}

PmError PortMidiBackend::openOutput(PortMidiStream** stream, PmDeviceID id, void* driverInfo, std::int32_t bufferSize,
                                    PmTimeProcPtr timeProc, void* timeInfo, std::int32_t latency)
{
    return ::Pm_OpenOutput(stream, id, driverInfo, bufferSize, reinterpret_cast<::PmTimeProcPtr>(timeProc), timeInfo,
                           latency);
}

PmError PortMidiBackend::setFilter(PortMidiStream* stream, std::int32_t filters)
{
    return ::Pm_SetFilter(stream, filters);
}

PmError PortMidiBackend::poll(PortMidiStream* stream) { return ::Pm_Poll(stream); }

int PortMidiBackend::read(PortMidiStream* stream, PmEvent* buffer, std::int32_t length)
{
    // This guards the cast below: the layer's PmEvent must match PortMidi's in size so that a
    // buffer of length events lines up.
    static_assert(sizeof(PmEvent) == sizeof(::PmEvent));
    return ::Pm_Read(stream, reinterpret_cast<::PmEvent*>(buffer), length);
}

PmError PortMidiBackend::writeShort(PortMidiStream* stream, PmTimestamp when, PmMessage message)
{
    return ::Pm_WriteShort(stream, when, message);
}

PmError PortMidiBackend::writeSysEx(PortMidiStream* stream, PmTimestamp when, unsigned char* message)
{
    return ::Pm_WriteSysEx(stream, when, message);
}

PmError PortMidiBackend::close(PortMidiStream* stream) { return ::Pm_Close(stream); }

void PortMidiBackend::hostErrorText(char* text, unsigned int length) { ::Pm_GetHostErrorText(text, length); }

PtError PortMidiBackend::timeStart(int resolution, PtCallback* callback, void* userData)
{
    return ::Pt_Start(resolution, callback, userData);
}

PtTimestamp PortMidiBackend::time() { return ::Pt_Time(); }

bool PortMidiBackend::sequencerPorts(std::vector<SequencerPort>& ports)
{
    // Cleared first so that every false return leaves no port, as the interface promises.
    ports.clear();
    // Without the device node alsa-lib would print its failure at every check.
    if (!sequencer_ && ::access("/dev/snd/seq", F_OK) != 0)
        return false;
    // On failure the handle is reset, so the next call tries to open it again.
    if (!sequencer_ && snd_seq_open(&sequencer_, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0) {
        sequencer_ = nullptr;
        return false;
    }
    snd_seq_client_info_t* client = nullptr;
    snd_seq_port_info_t* port = nullptr;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    // A client of -1 makes query_next_client start at the first client; the port is set to -1
    // below for the same reason.
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(sequencer_, client) >= 0) {
        const int number = snd_seq_client_info_get_client(client);
        // The system client, number 0, is left out.
        if (number == SND_SEQ_CLIENT_SYSTEM)
            continue;
        snd_seq_port_info_set_client(port, number);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(sequencer_, port) >= 0) {
            const unsigned caps = snd_seq_port_info_get_capability(port);
            SequencerPort p;
            // Only subscription rights count: readable ports become inputs and writable ports
            // become outputs, and a port with neither is skipped.
            p.input = (caps & SND_SEQ_PORT_CAP_SUBS_READ) != 0;
            p.output = (caps & SND_SEQ_PORT_CAP_SUBS_WRITE) != 0;
            if (!p.input && !p.output)
                continue;
            p.client = number;
            p.port = snd_seq_port_info_get_port(port);
            p.card = snd_seq_client_info_get_card(client);
            p.loopback = isLoopbackClient(client);
            p.clientName = snd_seq_client_info_get_name(client);
            p.portName = snd_seq_port_info_get_name(port);
            ports.push_back(std::move(p));
        }
    }
    return true;
}

}  // namespace midi
