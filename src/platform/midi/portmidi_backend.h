#pragma once
// PortMidi over the ALSA sequencer. Beside PortMidi's device list it keeps a
// listing of the sequencer's ports (its own client, which makes no port) for
// the addresses of PortMidi's devices and for the device-set check.

#include "platform/midi/midi_backend.h"

#include <string>

struct _snd_seq;

namespace midi {

class PortMidiBackend final : public Backend {
public:
    PortMidiBackend() = default;
    PortMidiBackend(const PortMidiBackend&) = delete;
    PortMidiBackend& operator=(const PortMidiBackend&) = delete;
    ~PortMidiBackend() override;

    PmError initialize() override;
    PmError terminate() override;
    int countDevices() override;
    const PmDeviceInfo* deviceInfo(PmDeviceID id) override;
    PmError openInput(PortMidiStream** stream, PmDeviceID id, void* driverInfo, std::int32_t bufferSize,
                      PmTimeProcPtr timeProc, void* timeInfo) override;
    PmError openOutput(PortMidiStream** stream, PmDeviceID id, void* driverInfo, std::int32_t bufferSize,
                       PmTimeProcPtr timeProc, void* timeInfo, std::int32_t latency) override;
    PmError setFilter(PortMidiStream* stream, std::int32_t filters) override;
    PmError poll(PortMidiStream* stream) override;
    int read(PortMidiStream* stream, PmEvent* buffer, std::int32_t length) override;
    PmError writeShort(PortMidiStream* stream, PmTimestamp when, PmMessage message) override;
    PmError writeSysEx(PortMidiStream* stream, PmTimestamp when, unsigned char* message) override;
    PmError close(PortMidiStream* stream) override;
    void hostErrorText(char* text, unsigned int length) override;
    PtError timeStart(int resolution, PtCallback* callback, void* userData) override;
    PtTimestamp time() override;
    bool sequencerPorts(std::vector<SequencerPort>& ports) override;

private:
    struct Device {
        PmDeviceInfo info;
        std::string interf;
        std::string name;
    };
    void describeDevices();

    _snd_seq* sequencer_ = nullptr;
    std::vector<Device> devices_;
};

}  // namespace midi
