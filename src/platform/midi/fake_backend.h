#pragma once
// A scripted MIDI back end for tests: sequencer ports that come and go, input
// events with time stamps, recorded writes, refused opens, poll and read
// errors and a test clock. Like PortMidi, its device list is the port set of
// its last initialisation, while the check sees the ports of the moment.
// It counts calls that overlap (the layer's lock should prevent them).

#include "platform/midi/midi_backend.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace midi {

class FakeBackend final : public Backend {
public:
    struct Write {
        std::string port;  // the port's name
        PmTimestamp when = 0;
        PtTimestamp at = 0;  // the test clock at the write
        std::vector<unsigned char> bytes;
        bool sysex = false;
    };

    // Adds a port of a client of its own (numbers from 128 up); returns the
    // client number. A loopback port echoes what is written to it.
    int addPort(const std::string& name, bool input, bool output, int card = -1);
    int addLoopback();  // client 14, "Midi Through", port "Midi Through Port-0"
    void plug(const SequencerPort& port);
    void unplug(int client);
    void setSequencerMissing(bool missing);

    // Events the port sends (read through its input stream).
    void send(const std::string& port, const std::vector<PmEvent>& events);
    // A SysEx message split into events of four bytes each, least first.
    static std::vector<PmEvent> sysexEvents(const std::vector<unsigned char>& bytes, PmTimestamp timestamp);

    // Opens of the port fail with pmHostError and this text until allowed.
    void refuseOpen(const std::string& port, const std::string& hostText);
    void allowOpen(const std::string& port);
    // The next poll or read of the port's input stream gives this error.
    void failNextPoll(const std::string& port, PmError error);
    void failNextRead(const std::string& port, PmError error);

    void setTime(PtTimestamp now);
    std::vector<Write> writes() const;
    int filterOf(const std::string& port) const;
    int openStreams() const;
    int mostOpenStreams() const;  // the most streams open at one time
    int opens() const;  // streams opened since the back end was made
    int overlaps() const { return overlaps_.load(); }
    int calls() const { return calls_.load(); }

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
        std::string name;
    };
    struct Stream {
        PmDeviceID id = pmNoDevice;
        std::int32_t filters = 0;
    };
    class Entry;
    PmError open(PortMidiStream** stream, PmDeviceID id, bool input);
    Stream* streamOf(PortMidiStream* stream, bool input);
    PmError hostError(const std::string& text);
    void echo(const std::string& port, const std::vector<PmEvent>& events);

    mutable std::mutex mutex_;
    std::vector<SequencerPort> ports_;
    bool sequencerMissing_ = false;
    int nextClient_ = 128;
    std::vector<Device> devices_;
    std::map<std::string, std::deque<PmEvent>> pending_;  // by port name
    std::map<std::string, std::string> refused_;
    std::map<std::string, PmError> pollErrors_, readErrors_;
    std::vector<std::unique_ptr<Stream>> streams_;
    std::vector<Write> writes_;
    std::string hostText_;
    PtTimestamp now_ = 0;
    int opens_ = 0;
    std::size_t mostOpen_ = 0;
    std::atomic<int> active_{0};
    std::atomic<int> overlaps_{0};
    std::atomic<int> calls_{0};
};

}  // namespace midi
