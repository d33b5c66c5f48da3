// The MIDI layer's calls over the fake (device list, streams, writes, errors,
// the process-wide lock) and over PortMidi itself, with or without a sequencer.
#include "platform/midi/fake_backend.h"
#include "platform/midi/midi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

namespace {

// Each test runs over a fresh fake installed as the backend and removed afterwards.
class MidiLayer : public ::testing::Test {
protected:
    void SetUp() override { midi::setBackend(fake); }
    void TearDown() override { midi::setBackend(nullptr); }

    // Opens with a buffer of 100 events and no driver info, time function or time info. A failed
    // open is recorded as a test failure but does not stop the test.
    static midi::PortMidiStream* openInput(midi::PmDeviceID id)
    {
        midi::PortMidiStream* s = nullptr;
        EXPECT_EQ(midi::Pm_OpenInput(&s, id, nullptr, 100, nullptr, nullptr), midi::pmNoError);
        return s;
    }
    static midi::PortMidiStream* openOutput(midi::PmDeviceID id)
    {
        midi::PortMidiStream* s = nullptr;
        EXPECT_EQ(midi::Pm_OpenOutput(&s, id, nullptr, 100, nullptr, nullptr, 0), midi::pmNoError);
        return s;
    }
    // The buffer is pre-filled with "unchanged" so that a call which writes nothing shows up. The
    // helper returns whatever text the call leaves.
    static std::string hostText()
    {
        char text[256] = "unchanged";
        midi::Pm_GetHostErrorText(text, sizeof text);
        return text;
    }

    std::shared_ptr<midi::FakeBackend> fake = std::make_shared<midi::FakeBackend>();
};

TEST_F(MidiLayer, DevicesAreListedAsAtTheInitialisationWithTheirAddresses)
{
    // With the loopback added first, the listing starts at client 14, then clients from 128 in the
    // order added. The fourth argument gives a card number.
    fake->addLoopback();
    fake->addPort("DJ Console", true, true, 2);  // client 128, card 2
    fake->addPort("Foot Switch", true, false);   // client 129
    midi::Pm_Initialize();
    // This port is added after initialisation, so it is absent from the five devices. It is
    // present in sequencerPorts, which reads the sequencer live: loopback, DJ Console, Foot Switch
    // and Later make 4.
    fake->addPort("Later", true, true);
    ASSERT_EQ(midi::Pm_CountDevices(), 5);
    struct Expected {
        const char* name;
        bool input;
        int client;
        int card;
        bool loopback;
    };
    // A port with both directions appears twice, output then input. Foot Switch is input only and
    // appears once, so 2 + 2 + 1 = 5. Ports without a card report -1.
    const Expected expected[] = {
        {"Midi Through Port-0", false, 14, -1, true}, {"Midi Through Port-0", true, 14, -1, true},
        {"DJ Console", false, 128, 2, false},         {"DJ Console", true, 128, 2, false},
        {"Foot Switch", true, 129, -1, false},
    };
    for (int id = 0; id < 5; ++id) {
        SCOPED_TRACE(id);
        const midi::PmDeviceInfo* info = midi::Pm_GetDeviceInfo(id);
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->name, expected[id].name);
        EXPECT_STREQ(info->interf, "ALSA");
        EXPECT_EQ(info->input, int(expected[id].input));
        EXPECT_EQ(info->output, int(!expected[id].input));
        EXPECT_EQ(info->client, expected[id].client);
        EXPECT_EQ(info->port, 0);
        EXPECT_EQ(info->card, expected[id].card);
        EXPECT_EQ(info->loopback, expected[id].loopback);
    }
    // Ids outside 0 to 4 give null rather than an entry.
    EXPECT_EQ(midi::Pm_GetDeviceInfo(5), nullptr);
    EXPECT_EQ(midi::Pm_GetDeviceInfo(-1), nullptr);
    EXPECT_EQ(midi::sequencerPorts().size(), 4u) << "the listing is the sequencer's of the moment";
}

TEST_F(MidiLayer, InputEventsArriveInOrderWithTheirTimeStampsAndFilter)
{
    fake->addPort("DJ Console", true, true);
    midi::Pm_Initialize();
    // Id 1 is the console's input, and id 0 is its output.
    midi::PortMidiStream* in = openInput(1);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(midi::Pm_Poll(in), midi::pmNoData);
    EXPECT_EQ(midi::Pm_SetFilter(in, midi::PM_FILT_ACTIVE | midi::PM_FILT_CLOCK), midi::pmNoError);
    // Of the four events with time stamps 10 to 13, the filter drops 0xFE and 0xF8, leaving the
    // note and the control change.
    std::vector<midi::PmEvent> events = {{midi::Pm_Message(0x90, 0x24, 0x7F), 10},
                                         {midi::Pm_Message(0xFE, 0, 0), 11},
                                         {midi::Pm_Message(0xF8, 0, 0), 12},
                                         {midi::Pm_Message(0xB0, 0x10, 0x41), 13}};
    // An identity reply split over events, and a stray byte after it.
    const auto reply = midi::FakeBackend::sysexEvents({0xF0, 0x7E, 0x00, 0x06, 0x02, 0x47, 0x12, 0x34, 0xF7}, 20);
    // sysexEvents packs the nine bytes four to an event, lowest byte first, all at time 20. That
    // makes three events, the last holding only 0xF7.
    events.insert(events.end(), reply.begin(), reply.end());
    // A lone data byte after the SysEx comes through as its own event, with its own time stamp.
    events.push_back({0x00000005, 21});
    fake->send("DJ Console", events);
    EXPECT_EQ(midi::Pm_Poll(in), midi::pmGotData);

    midi::PmEvent buffer[2];
    EXPECT_EQ(midi::Pm_Read(in, buffer, 2), 2) << "a read stops at its buffer's length";
    EXPECT_EQ(buffer[0].message, midi::Pm_Message(0x90, 0x24, 0x7F));
    EXPECT_EQ(buffer[0].timestamp, 10);
    EXPECT_EQ(buffer[1].message, midi::Pm_Message(0xB0, 0x10, 0x41)) << "active sensing and clock are filtered";
    midi::PmEvent rest[16];
    // The remaining four are the three SysEx events and the stray byte. rest[0] holds F0 7E 00 06
    // packed as 0x06007EF0, with the first byte in the lowest eight bits.
    ASSERT_EQ(midi::Pm_Read(in, rest, 16), 4);
    EXPECT_EQ(rest[0].message & 0xFFFFFFFF, 0x06007EF0);
    EXPECT_EQ(rest[2].message, 0xF7);
    EXPECT_EQ(rest[3].message, 5);
    EXPECT_EQ(rest[3].timestamp, 21);
    // Once the queue is drained, a read returns 0 events.
    EXPECT_EQ(midi::Pm_Read(in, rest, 16), 0);
    EXPECT_EQ(midi::Pm_Close(in), midi::pmNoError);
    EXPECT_EQ(midi::Pm_Poll(in), midi::pmBadPtr) << "a closed stream";
}

TEST_F(MidiLayer, WritesAreRecordedWithTheClockAndTheLoopbackEchoesThem)
{
    fake->addLoopback();
    fake->addPort("DJ Console", true, true);
    midi::Pm_Initialize();
    // Once the clock is started, Pt_Time returns whatever setTime last set on the fake, so the
    // time stamps of writes are predictable.
    EXPECT_EQ(midi::Pt_Start(1, nullptr, nullptr), midi::ptNoError);
    fake->setTime(1500);
    EXPECT_EQ(midi::Pt_Time(), 1500);
    // Ids: loopback output 0 and input 1, console output 2. Writes sent through the loopback come
    // back on its input.
    midi::PortMidiStream* console = openOutput(2);
    midi::PortMidiStream* through = openOutput(0);
    midi::PortMidiStream* echo = openInput(1);
    EXPECT_EQ(midi::Pm_WriteShort(console, 0, midi::Pm_Message(0x90, 0x30, 0x7F)), midi::pmNoError);
    unsigned char identityRequest[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    fake->setTime(1502);
    // The SysEx is recorded at 1502, the time set just before it, with all six bytes and the SysEx
    // flag set.
    EXPECT_EQ(midi::Pm_WriteSysEx(through, 0, identityRequest), midi::pmNoError);
    EXPECT_EQ(midi::Pm_WriteShort(through, 0, midi::Pm_Message(0xC0, 0x05, 0)), midi::pmNoError);

    const auto writes = fake->writes();
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].port, "DJ Console");
    EXPECT_EQ(writes[0].at, 1500);
    EXPECT_EQ(writes[0].bytes, (std::vector<unsigned char>{0x90, 0x30, 0x7F}));
    EXPECT_TRUE(writes[1].sysex);
    EXPECT_EQ(writes[1].at, 1502);
    EXPECT_EQ(writes[1].bytes, std::vector<unsigned char>(identityRequest, identityRequest + 6));
    EXPECT_EQ(writes[2].bytes, (std::vector<unsigned char>{0xC0, 0x05})) << "a program change has two bytes";

    midi::PmEvent got[8];
    // Only the two writes to the loopback are echoed: the six SysEx bytes split into F0 7E 7F 06
    // and 01 F7, then the program change. The console's note is not echoed.
    ASSERT_EQ(midi::Pm_Read(echo, got, 8), 3) << "the SysEx in two events, then the short message";
    // Packing is lowest byte first: F0, 7E, 7F, 06 gives 0x067F7EF0, and 01, F7 gives 0x0000F701
    // with the unused high bytes zero.
    EXPECT_EQ(std::uint32_t(got[0].message), 0x067F7EF0u);
    EXPECT_EQ(std::uint32_t(got[1].message), 0x0000F701u);
    EXPECT_EQ(got[2].message, midi::Pm_Message(0xC0, 0x05, 0));
}

TEST_F(MidiLayer, RefusalsAndErrorsKeepPortMidisCodes)
{
    fake->addPort("DJ Console", true, true);
    fake->addPort("Busy Keys", true, false);
    midi::Pm_Initialize();
    midi::PortMidiStream* s = nullptr;
    // Ids: DJ Console output 0 and input 1, Busy Keys input only at 2. Opening an output as an
    // input, or an id past the list, gives pmInvalidDeviceId with PortMidi's value.
    EXPECT_EQ(midi::Pm_OpenInput(&s, 0, nullptr, 100, nullptr, nullptr), midi::pmInvalidDeviceId) << "an output";
    EXPECT_EQ(midi::Pm_OpenOutput(&s, 7, nullptr, 100, nullptr, nullptr, 0), midi::pmInvalidDeviceId);
    EXPECT_EQ(midi::pmInvalidDeviceId, -9999);

    midi::PortMidiStream* in = openInput(1);
    // A device already open cannot be opened again, and its info shows opened as 1.
    EXPECT_EQ(midi::Pm_OpenInput(&s, 1, nullptr, 100, nullptr, nullptr), midi::pmInvalidDeviceId)
        << "a second open of an open device";
    EXPECT_EQ(midi::Pm_GetDeviceInfo(1)->opened, 1);

    // The refusal's message becomes the host error text, which can be read once and is then
    // cleared.
    fake->refuseOpen("Busy Keys", "Device or resource busy");
    EXPECT_EQ(midi::Pm_OpenInput(&s, 2, nullptr, 100, nullptr, nullptr), midi::pmHostError);
    EXPECT_EQ(midi::pmHostError, -10000);
    EXPECT_EQ(hostText(), "Device or resource busy");
    EXPECT_EQ(hostText(), "") << "reading the text clears it";
    fake->allowOpen("Busy Keys");
    midi::PortMidiStream* keys = openInput(2);

    // A failed poll also leaves a host error text behind.
    fake->failNextPoll("DJ Console", midi::pmHostError);
    EXPECT_EQ(midi::Pm_Poll(in), midi::pmHostError);
    EXPECT_FALSE(hostText().empty());
    // A failed read returns its error once, and the next read finds the stream empty.
    fake->failNextRead("DJ Console", midi::pmBufferOverflow);
    midi::PmEvent buffer[4];
    EXPECT_EQ(midi::Pm_Read(in, buffer, 4), midi::pmBufferOverflow);
    EXPECT_EQ(midi::Pm_Read(in, buffer, 4), 0) << "the error is reported once";

    midi::PortMidiStream* out = openOutput(0);
    unsigned char noEnd[] = {0xF0, 0x01, 0x02, 0x90};
    unsigned char notSysEx[] = {0x90, 0x01, 0xF7};
    // Two SysEx messages are refused as bad data: one with no 0xF7 end and one that does not start
    // with 0xF0. Neither reaches the fake, as the empty list of writes shows.
    EXPECT_EQ(midi::Pm_WriteSysEx(out, 0, noEnd), midi::pmBadData);
    EXPECT_EQ(midi::Pm_WriteSysEx(out, 0, notSysEx), midi::pmBadData);
    EXPECT_EQ(midi::pmBadData, -9994);
    EXPECT_EQ(midi::Pm_WriteShort(in, 0, 0x90), midi::pmBadPtr) << "an input stream takes no writes";
    EXPECT_TRUE(fake->writes().empty());

    // Client 128 is DJ Console. After it is unplugged, its id 1 is still listed from
    // initialisation, but opening it fails with a host error.
    fake->unplug(128);
    midi::Pm_Close(in);
    EXPECT_EQ(midi::Pm_OpenInput(&s, 1, nullptr, 100, nullptr, nullptr), midi::pmHostError)
        << "a port gone since the initialisation";
    midi::Pm_Close(keys);
    midi::Pm_Close(out);
    // Every stream opened in this test has been closed by now.
    EXPECT_EQ(fake->openStreams(), 0);
}

TEST_F(MidiLayer, OneLockSerialisesEveryCall)
{
    // Ids: Deck A input 0, Deck B input 1, Lights output 2, since each port has only one
    // direction.
    fake->addPort("Deck A", true, false);
    fake->addPort("Deck B", true, false);
    fake->addPort("Lights", false, true);
    midi::Pm_Initialize();
    midi::PortMidiStream* a = openInput(0);
    midi::PortMidiStream* b = openInput(1);
    midi::PortMidiStream* lights = openOutput(2);
    constexpr int rounds = 2000;
    std::atomic<int> received{0};
    std::atomic<bool> written{false};
    // Each reader polls at least `rounds` times and on until the writer is
    // done, then once more: a busy machine may start the writer late.
    const auto reader = [&](midi::PortMidiStream* s) {
        midi::PmEvent events[16];
        for (int i = 0; i < rounds || !written.load(); ++i) {
            if (midi::Pm_Poll(s) == midi::pmGotData) {
                const int n = midi::Pm_Read(s, events, 16);
                // A negative read result counts as no events rather than being subtracted.
                received += n > 0 ? n : 0;
            }
        }
        // This last read collects any events the writer sent after the reader's final poll.
        const int n = midi::Pm_Read(s, events, 16);
        received += n > 0 ? n : 0;
    };
    std::thread first(reader, a);
    std::thread second(reader, b);
    std::thread writer([&] {
        unsigned char sysex[] = {0xF0, 0x00, 0x20, 0x7F, 0x01, 0xF7};
        for (int i = 0; i < rounds; ++i) {
            midi::Pm_WriteShort(lights, midi::Pt_Time(), midi::Pm_Message(0x90, i & 0x7F, 0x7F));
            midi::Pm_WriteSysEx(lights, 0, sysex);
            // Every 100th round feeds both inputs and runs a device-set check, so that call also
            // meets the readers' calls.
            if (i % 100 == 0) {
                fake->send("Deck A", {{midi::Pm_Message(0xB0, 1, i & 0x7F), i}});
                fake->send("Deck B", {{midi::Pm_Message(0xB0, 2, i & 0x7F), i}});
                midi::Pm_Needs_Update();
            }
        }
        written = true;
    });
    first.join();
    second.join();
    writer.join();
    // No two calls may have run in the fake at the same time. The readers poll at least 2000 times
    // each and the writer makes 4000 writes, so more than 8000 calls must be seen, and all 4000
    // writes recorded.
    EXPECT_EQ(fake->overlaps(), 0);
    EXPECT_GT(fake->calls(), 4 * rounds);
    EXPECT_EQ(fake->writes().size(), 2u * rounds);
    EXPECT_GT(received.load(), 0);
}

// PortMidi itself. Without a sequencer (CI, containers) it starts with no
// device; where one exists the listing is checked against the sequencer's.
TEST(MidiLayerPortMidi, InitialisesAndTerminatesRepeatedly)
{
    // A null backend runs PortMidi itself. Without the sequencer's device file it must still
    // start, listing nothing.
    midi::setBackend(nullptr);
    const bool sequencer = std::filesystem::exists("/dev/snd/seq");
    for (int round = 0; round < 2; ++round) {
        midi::Pm_Initialize();
        if (!sequencer) {
            EXPECT_EQ(midi::Pm_CountDevices(), 0);
            EXPECT_EQ(midi::Pm_GetDeviceInfo(0), nullptr);
            EXPECT_TRUE(midi::sequencerPorts().empty());
        }
        // Right after initialisation the check answers 0, with or without a sequencer.
        EXPECT_EQ(midi::Pm_Needs_Update(), 0);
        EXPECT_EQ(midi::Pm_Terminate(), midi::pmNoError);
        EXPECT_EQ(midi::Pm_Terminate(), midi::pmNoError) << "a second termination does nothing";
    }
    midi::setBackend(nullptr);
}

}  // namespace
