// PortMidi through the layer against the ALSA sequencer, where this machine
// has one: the test's own client offers ports that PortMidi must list, read
// and the device-set check must notice. Skipped where there is no sequencer.
#include "platform/midi/midi.h"

#include <alsa/asoundlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

// A sequencer client of the test with ports others may subscribe to.
class SequencerClient {
public:
    // Opens the default sequencer for both input and output. If the open fails, seq_ stays null,
    // which ok() reports and the destructor skips.
    SequencerClient()
    {
        if (snd_seq_open(&seq_, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0)
            seq_ = nullptr;
        else
            snd_seq_set_client_name(seq_, "Orvane Test Client");
    }
    ~SequencerClient()
    {
        if (seq_)
            snd_seq_close(seq_);
    }
    SequencerClient(const SequencerClient&) = delete;
    SequencerClient& operator=(const SequencerClient&) = delete;

    bool ok() const { return seq_ != nullptr; }
    int client() const { return snd_seq_client_id(seq_); }
    // Creates a port others can read from and subscribe to, and returns the new port number or a
    // negative error.
    int addSource(const char* name)
    {
        return snd_seq_create_simple_port(seq_, name, SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                          SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    }
    // Creates a port others can write to and subscribe to write into.
    int addSink(const char* name)
    {
        return snd_seq_create_simple_port(seq_, name, SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                          SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    }
    // Sends the event from the given port to every subscriber, directly rather than through a
    // queue.
    void send(int port, snd_seq_event_t& event)
    {
        snd_seq_ev_set_source(&event, port);
        snd_seq_ev_set_subs(&event);
        snd_seq_ev_set_direct(&event);
        snd_seq_event_output_direct(seq_, &event);
    }

private:
    snd_seq_t* seq_ = nullptr;
};

// Scans PortMidi's list for the first device with that name and direction, and returns pmNoDevice
// if there is none.
midi::PmDeviceID findDevice(const std::string& name, bool input)
{
    for (midi::PmDeviceID id = 0; id < midi::Pm_CountDevices(); ++id) {
        const midi::PmDeviceInfo* info = midi::Pm_GetDeviceInfo(id);
        if (info && info->name == name && info->input == int(input))
            return id;
    }
    return midi::pmNoDevice;
}

TEST(MidiLayerSequencer, ListsReadsAndNoticesTheTestsPorts)
{
    if (!std::filesystem::exists("/dev/snd/seq"))
        GTEST_SKIP() << "no ALSA sequencer on this machine (/dev/snd/seq is missing)";
    SequencerClient client;
    if (!client.ok())
        GTEST_SKIP() << "the ALSA sequencer cannot be opened";
    const int source = client.addSource("Orvane Test Source");
    const int sink = client.addSink("Orvane Test Sink");
    ASSERT_GE(source, 0);
    ASSERT_GE(sink, 0);

    // The test's ports exist before initialisation, so the real PortMidi lists them.
    midi::setBackend(nullptr);
    midi::Pm_Initialize();
    midi::Pt_Start(1, nullptr, nullptr);
    // The source port is an input to PortMidi, and the sink is an output.
    const midi::PmDeviceID in = findDevice("Orvane Test Source", true);
    const midi::PmDeviceID out = findDevice("Orvane Test Sink", false);
    ASSERT_NE(in, midi::pmNoDevice);
    ASSERT_NE(out, midi::pmNoDevice);
    // Both devices belong to the test's client at the port numbers created, report no card (-1)
    // and are not the loopback.
    for (const auto& [id, port] : {std::pair{in, source}, std::pair{out, sink}}) {
        const midi::PmDeviceInfo* info = midi::Pm_GetDeviceInfo(id);
        EXPECT_STREQ(info->interf, "ALSA");
        EXPECT_EQ(info->client, client.client());
        EXPECT_EQ(info->port, port);
        EXPECT_EQ(info->card, -1);
        EXPECT_FALSE(info->loopback);
    }

    midi::PortMidiStream* stream = nullptr;
    ASSERT_EQ(midi::Pm_OpenInput(&stream, in, nullptr, 256, nullptr, nullptr), midi::pmNoError);
    EXPECT_EQ(midi::Pm_Needs_Update(), 0) << "opening a stream changes no port the check sees";
    snd_seq_event_t note;
    snd_seq_ev_clear(&note);
    snd_seq_ev_set_noteon(&note, 0, 60, 100);
    client.send(source, note);
    // The 15 bytes are packed four to an event, which makes 4 events (4 + 4 + 4 + 3) after the
    // note, 5 in all.
    unsigned char sysex[15] = {0xF0, 0x7E, 0x00, 0x06, 0x02, 0x00, 0x20, 0x7F,
                               0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xF7};
    snd_seq_event_t dump;
    snd_seq_ev_clear(&dump);
    snd_seq_ev_set_sysex(&dump, sizeof sysex, sysex);
    client.send(source, dump);

    std::vector<midi::PmEvent> got;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Delivery through the sequencer is not immediate, so events are gathered by polling for up to
    // two seconds, sleeping 5 ms after each empty round.
    while (got.size() < 5 && std::chrono::steady_clock::now() < until) {
        midi::PmEvent events[16];
        const int n = midi::Pm_Poll(stream) == midi::pmGotData ? midi::Pm_Read(stream, events, 16) : 0;
        got.insert(got.end(), events, events + std::max(n, 0));
        if (n <= 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(got.size(), 5u) << "a note and a SysEx in four events";
    EXPECT_EQ(got[0].message, midi::Pm_Message(0x90, 60, 100));
    std::vector<unsigned char> bytes;
    // Unpacks each event lowest byte first and stops at 15 bytes, so the unused bytes of the last
    // event are ignored.
    for (std::size_t i = 1; i < got.size(); ++i) {
        for (int k = 0; k < 4 && bytes.size() < sizeof sysex; ++k)
            bytes.push_back(static_cast<unsigned char>((got[i].message >> (8 * k)) & 0xFF));
    }
    EXPECT_EQ(bytes, std::vector<unsigned char>(sysex, sysex + sizeof sysex));
    midi::Pm_Close(stream);

    // A port added after initialisation changes the digest at once, but the device list stays as
    // it was until a terminate and initialise. That new initialisation stores the new digest, so
    // the check is back to 0.
    client.addSource("Orvane Test Late");
    EXPECT_EQ(midi::Pm_Needs_Update(), 1);
    EXPECT_EQ(findDevice("Orvane Test Late", true), midi::pmNoDevice) << "PortMidi's list is its start's";
    midi::Pm_Terminate();
    midi::Pm_Initialize();
    EXPECT_NE(findDevice("Orvane Test Late", true), midi::pmNoDevice);
    EXPECT_EQ(midi::Pm_Needs_Update(), 0);
    midi::Pm_Terminate();
    midi::setBackend(nullptr);
}

}  // namespace
