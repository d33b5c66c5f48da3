#include "platform/midi/fake_backend.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace midi {

// Counts a back-end call and whether another one was running meanwhile.
class FakeBackend::Entry {
public:
    // Built before mutex_ is taken, so two callers that reach the back end at the same time both
    // get counted even though the mutex would serialise them.
    explicit Entry(FakeBackend& fake) : fake_(fake)
    {
        ++fake_.calls_;
        // fetch_add returns the previous count; anything above zero means another call was inside.
        if (fake_.active_.fetch_add(1) > 0)
            ++fake_.overlaps_;
        std::this_thread::yield();  // widens the window an unlocked caller would hit
    }
    ~Entry() { fake_.active_.fetch_sub(1); }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

private:
    FakeBackend& fake_;
};

namespace {

constexpr std::size_t longestSysEx = 65536;

// Recovers the wire bytes from the packed message, low byte first, with the count set by the
// status byte. Example: 0x00403C90 has status 0x90, so it gives 3 bytes, 90 3C 40. Status 0xC5
// gives 2 bytes, and 0xF8 gives 1.
std::vector<unsigned char> shortBytes(PmMessage message)
{
    const int status = message & 0xFF;
    int length = 3;
    if (status >= 0xF8 || status == 0xF6)
        length = 1;
    else if ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 || status == 0xF1 || status == 0xF3)
        length = 2;
    std::vector<unsigned char> bytes;
    for (int i = 0; i < length; ++i)
        bytes.push_back(static_cast<unsigned char>((message >> (8 * i)) & 0xFF));
    return bytes;
}

}  // namespace

int FakeBackend::addPort(const std::string& name, bool input, bool output, int card)
{
    SequencerPort p;
    {
        std::lock_guard lock(mutex_);
        // The number is taken under the lock, but plug locks again; plug also raises nextClient_
        // past any client it sees.
        p.client = nextClient_++;
    }
    p.card = card;
    p.input = input;
    p.output = output;
    p.clientName = name;
    p.portName = name;
    plug(p);
    return p.client;
}

int FakeBackend::addLoopback()
{
    SequencerPort p;
    p.client = 14;
    p.loopback = true;
    p.input = p.output = true;
    p.clientName = "Midi Through";
    p.portName = "Midi Through Port-0";
    plug(p);
    return p.client;
}

void FakeBackend::plug(const SequencerPort& port)
{
    std::lock_guard lock(mutex_);
    // Keeps later addPort numbers above explicitly plugged clients, including client 14 from
    // addLoopback when the counter is still below 15.
    nextClient_ = std::max(nextClient_, port.client + 1);
    // Inserts before the first port with a greater client, or the same client and a greater port.
    // Ports stay sorted, and an equal entry goes after the existing ones.
    const auto at = std::find_if(ports_.begin(), ports_.end(), [&](const SequencerPort& p) {
        return p.client > port.client || (p.client == port.client && p.port > port.port);
    });
    ports_.insert(at, port);  // the sequencer lists by client and port number
}

void FakeBackend::unplug(int client)
{
    std::lock_guard lock(mutex_);
    // Removes every port of the client; devices_ keeps them until the next initialize, and opens
    // of them then fail with "No such device".
    std::erase_if(ports_, [&](const SequencerPort& p) { return p.client == client; });
}

void FakeBackend::setSequencerMissing(bool missing)
{
    std::lock_guard lock(mutex_);
    sequencerMissing_ = missing;
}

void FakeBackend::send(const std::string& port, const std::vector<PmEvent>& events)
{
    std::lock_guard lock(mutex_);
    auto& queue = pending_[port];
    queue.insert(queue.end(), events.begin(), events.end());
}

std::vector<PmEvent> FakeBackend::sysexEvents(const std::vector<unsigned char>& bytes, PmTimestamp timestamp)
{
    std::vector<PmEvent> events;
    // Example: F0 01 02 03 04 F7 gives two events, message 0x030201F0 and then 0xF704. The last
    // event holds only the leftover bytes.
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        PmEvent e;
        e.timestamp = timestamp;
        for (std::size_t k = 0; k < 4 && i + k < bytes.size(); ++k)
            e.message |= PmMessage(std::uint32_t(bytes[i + k]) << (8 * k));
        events.push_back(e);
    }
    return events;
}

void FakeBackend::refuseOpen(const std::string& port, const std::string& hostText)
{
    std::lock_guard lock(mutex_);
    refused_[port] = hostText;
}

void FakeBackend::allowOpen(const std::string& port)
{
    std::lock_guard lock(mutex_);
    refused_.erase(port);
}

void FakeBackend::failNextPoll(const std::string& port, PmError error)
{
    std::lock_guard lock(mutex_);
    // One-shot per port: a second call before the poll replaces the first error, and poll erases
    // it once used.
    pollErrors_[port] = error;
}

void FakeBackend::failNextRead(const std::string& port, PmError error)
{
    std::lock_guard lock(mutex_);
    readErrors_[port] = error;
}

void FakeBackend::setTime(PtTimestamp now)
{
    std::lock_guard lock(mutex_);
    now_ = now;
}

std::vector<FakeBackend::Write> FakeBackend::writes() const
{
    std::lock_guard lock(mutex_);
    return writes_;
}

int FakeBackend::filterOf(const std::string& port) const
{
    std::lock_guard lock(mutex_);
    for (const auto& s : streams_) {
        // Returns the filter of the first open input stream of that port, or 0 when none is open.
        if (devices_[std::size_t(s->id)].name == port && devices_[std::size_t(s->id)].info.input)
            return s->filters;
    }
    return 0;
}

int FakeBackend::openStreams() const
{
    std::lock_guard lock(mutex_);
    return int(streams_.size());
}

int FakeBackend::mostOpenStreams() const
{
    std::lock_guard lock(mutex_);
    return int(mostOpen_);
}

int FakeBackend::opens() const
{
    std::lock_guard lock(mutex_);
    return opens_;
}

PmError FakeBackend::initialize()
{
    Entry entry(*this);
    std::lock_guard lock(mutex_);
    // Rebuilds the device list from the live ports, so ids can shift between initialisations. Old
    // deviceInfo pointers refer to the cleared entries.
    devices_.clear();
    if (sequencerMissing_)
        return pmNoError;  // PortMidi starts with no device then
    for (const SequencerPort& p : ports_) {
        // Each port becomes up to two devices: the output first, then the input. Example: one port
        // with both directions gives id 0 as output and id 1 as input.
        for (const bool input : {false, true}) {  // PortMidi lists a port's output first
            if (input ? !p.input : !p.output)
                continue;
            Device d;
            d.name = p.portName;
            d.info.interf = "ALSA";
            d.info.input = input;
            d.info.output = !input;
            d.info.client = p.client;
            d.info.port = p.port;
            d.info.card = p.card;
            d.info.loopback = p.loopback;
            devices_.push_back(std::move(d));
        }
    }
    // The name pointers are set only after the vector has stopped growing, because reallocation
    // during push_back moves the strings and would leave earlier c_str pointers dangling.
    for (Device& d : devices_)
        d.info.name = d.name.c_str();
    return pmNoError;
}

PmError FakeBackend::terminate()
{
    Entry entry(*this);
    std::lock_guard lock(mutex_);
    devices_.clear();
    streams_.clear();
    return pmNoError;
}

int FakeBackend::countDevices()
{
    Entry entry(*this);
    std::lock_guard lock(mutex_);
    return int(devices_.size());
}

const PmDeviceInfo* FakeBackend::deviceInfo(PmDeviceID id)
{
    Entry entry(*this);
    std::lock_guard lock(mutex_);
    if (id < 0 || std::size_t(id) >= devices_.size())
        return nullptr;
    return &devices_[std::size_t(id)].info;
}

// Callers hold mutex_; the text waits here until hostErrorText fetches it.
PmError FakeBackend::hostError(const std::string& text)
{
    hostText_ = text;
    return pmHostError;
}

// Checks run in a fixed order. A null out-pointer gives pmBadPtr. A bad id, a wrong direction or
// an already opened device gives pmInvalidDeviceId. A refused name gives its host text. A port
// missing from the live set, or a missing sequencer, gives "No such device". So each device has at
// most one open stream at a time.
PmError FakeBackend::open(PortMidiStream** stream, PmDeviceID id, bool input)
{
    std::lock_guard lock(mutex_);
    if (!stream)
        return pmBadPtr;
    *stream = nullptr;
    if (id < 0 || std::size_t(id) >= devices_.size())
        return pmInvalidDeviceId;
    Device& d = devices_[std::size_t(id)];
    if ((input ? !d.info.input : !d.info.output) || d.info.opened)
        return pmInvalidDeviceId;
    if (const auto refused = refused_.find(d.name); refused != refused_.end())
        return hostError(refused->second);
    const bool present = std::any_of(ports_.begin(), ports_.end(), [&](const SequencerPort& p) {
        return p.client == d.info.client && p.port == d.info.port;
    });
    if (!present || sequencerMissing_)
        return hostError("No such device");
    d.info.opened = 1;
    ++opens_;
    streams_.push_back(std::make_unique<Stream>());
    streams_.back()->id = id;
    // mostOpen_ only grows; close does not lower it.
    mostOpen_ = std::max(mostOpen_, streams_.size());
    *stream = streams_.back().get();
    return pmNoError;
}

PmError FakeBackend::openInput(PortMidiStream** stream, PmDeviceID id, void*, std::int32_t, PmTimeProcPtr, void*)
{
    Entry entry(*this);
    return open(stream, id, true);
}

PmError FakeBackend::openOutput(PortMidiStream** stream, PmDeviceID id, void*, std::int32_t, PmTimeProcPtr, void*,
                                std::int32_t)
{
    Entry entry(*this);
    return open(stream, id, false);
}

// Null both for an unknown stream and for a stream of the other direction. Example: passing an
// output stream to poll gives pmBadPtr.
FakeBackend::Stream* FakeBackend::streamOf(PortMidiStream* stream, bool input)
{
    for (const auto& s : streams_) {
        if (s.get() == stream)
            return devices_[std::size_t(s->id)].info.input == int(input) ? s.get() : nullptr;
    }
    return nullptr;
}

PmError FakeBackend::setFilter(PortMidiStream* stream, std::int32_t filters)
{
    Entry entry(*this);
    std::lock_guard lock(mutex_);
    Stream* s = streamOf(stream, true);
    if (!s)
        return pmBadPtr;
    s->filters = filters;
    return pmNoError;
}

PmError FakeBackend::poll(PortMidiStream* stream)
{
    Entry entry(*this);
    std::lock_guard lock(mutex_);
    Stream* s = streamOf(stream, true);
    if (!s)
        return pmBadPtr;
    const std::string& name = devices_[std::size_t(s->id)].name;
    if (const auto error = pollErrors_.find(name); error != pollErrors_.end()) {
        const PmError e = error->second;
        pollErrors_.erase(error);
        // A scripted pmHostError also sets the text that hostErrorText returns; other errors pass
        // through as they are.
        return e == pmHostError ? hostError("poll failed") : e;
    }
    const auto queue = pending_.find(name);
    return queue != pending_.end() && !queue->second.empty() ? pmGotData : pmNoData;
}

int FakeBackend::read(PortMidiStream* stream, PmEvent* buffer, std::int32_t length)
{
    Entry entry(*this);
    std::lock_guard lock(mutex_);
    Stream* s = streamOf(stream, true);
    if (!s || !buffer)
        return pmBadPtr;
    const std::string& name = devices_[std::size_t(s->id)].name;
    if (const auto error = readErrors_.find(name); error != readErrors_.end()) {
        const PmError e = error->second;
        readErrors_.erase(error);
        return e == pmHostError ? hostError("read failed") : e;
    }
    auto& queue = pending_[name];
    int count = 0;
    // Events the stream's filter drops are popped but not counted, so a read can return 0 even
    // with events queued. Up to length events are copied in send order.
    while (count < length && !queue.empty()) {
        const PmEvent e = queue.front();
        queue.pop_front();
        if (!filtered(s->filters, e.message & 0xFF))
            buffer[count++] = e;
    }
    return count;
}

// Called with mutex_ held. It looks only at the device list of the last initialize, and queues
// nothing unless that port is a loopback.
void FakeBackend::echo(const std::string& port, const std::vector<PmEvent>& events)
{
    for (const Device& d : devices_) {
        if (d.name == port && d.info.loopback) {
            auto& queue = pending_[port];
            queue.insert(queue.end(), events.begin(), events.end());
            return;
        }
    }
}

PmError FakeBackend::writeShort(PortMidiStream* stream, PmTimestamp when, PmMessage message)
{
    Entry entry(*this);
    std::lock_guard lock(mutex_);
    Stream* s = streamOf(stream, false);
    if (!s)
        return pmBadPtr;
    const std::string& name = devices_[std::size_t(s->id)].name;
    writes_.push_back({name, when, now_, shortBytes(message), false});
    // The echo takes the clock's time, not the requested when.
    echo(name, {PmEvent{message, now_}});
    return pmNoError;
}

PmError FakeBackend::writeSysEx(PortMidiStream* stream, PmTimestamp when, unsigned char* message)
{
    Entry entry(*this);
    std::lock_guard lock(mutex_);
    Stream* s = streamOf(stream, false);
    if (!s)
        return pmBadPtr;
    if (!message || message[0] != 0xF0)
        return pmBadData;
    std::vector<unsigned char> bytes;
    // Copies up to and including the F7 that ends the message, within longestSysEx bytes. A status
    // byte (0x80 or above) before that F7 gives pmBadData. Example: F0 01 F7 records 3 bytes, and
    // F0 01 90 fails at the 0x90.
    for (std::size_t i = 0; i < longestSysEx; ++i) {
        bytes.push_back(message[i]);
        if (message[i] == 0xF7)
            break;
        if (i > 0 && message[i] >= 0x80)
            return pmBadData;
    }
    // Reached when no F7 appeared within longestSysEx bytes; bytes is never empty because the loop
    // stores at least one byte.
    if (bytes.back() != 0xF7)
        return pmBadData;
    const std::string& name = devices_[std::size_t(s->id)].name;
    writes_.push_back({name, when, now_, bytes, true});
    echo(name, sysexEvents(bytes, now_));
    return pmNoError;
}

PmError FakeBackend::close(PortMidiStream* stream)
{
    Entry entry(*this);
    std::lock_guard lock(mutex_);
    const auto at = std::find_if(streams_.begin(), streams_.end(), [&](const auto& s) { return s.get() == stream; });
    if (at == streams_.end())
        return pmBadPtr;
    // Clearing opened lets the device be opened again; the stream pointer becomes invalid once it
    // is erased.
    devices_[std::size_t((*at)->id)].info.opened = 0;
    streams_.erase(at);
    return pmNoError;
}

void FakeBackend::hostErrorText(char* text, unsigned int length)
{
    Entry entry(*this);
    std::lock_guard lock(mutex_);
    if (!text || length == 0)
        return;
    // Truncates to length-1 characters plus a terminating NUL, then clears the text. Example:
    // length 4 with "No such device" gives "No " followed by NUL, and a second call gives an empty
    // string.
    const std::size_t n = std::min<std::size_t>(hostText_.size(), length - 1);
    std::memcpy(text, hostText_.data(), n);
    text[n] = '\0';
    hostText_.clear();
}

// Ignores its arguments; the clock moves only through setTime.
PtError FakeBackend::timeStart(int, PtCallback*, void*)
{
    Entry entry(*this);
    return ptNoError;
}

PtTimestamp FakeBackend::time()
{
    Entry entry(*this);
    std::lock_guard lock(mutex_);
    return now_;
}

bool FakeBackend::sequencerPorts(std::vector<SequencerPort>& ports)
{
    Entry entry(*this);
    std::lock_guard lock(mutex_);
    ports.clear();
    if (sequencerMissing_)
        return false;
    // Reports the live ports, not the snapshot in devices_; this is what the device-set check
    // hashes.
    ports = ports_;
    return true;
}

}  // namespace midi
