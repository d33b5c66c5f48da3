// The controller messages that no mapping drives, written through the fake
// MIDI back end: the master-state checksum and frames, the hexadecimal
// on-start and on-exit lines, the talkover and the LSB switch message.
#include "controllers/midi_utils.h"
#include "midi_utils_test_support.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dj::midi::generateCheckSum;
using dj::midi::MidiUtils;
using Bytes = std::vector<unsigned char>;

// Copies the bytes into the unsigned vector the fake records, so expected and written frames
// compare element by element.
Bytes bytesOf(const QByteArray& data) { return Bytes(data.begin(), data.end()); }

// Expected writes are written as hexadecimal text and compared as the bytes it decodes to.
Bytes hexBytes(const char* text) { return bytesOf(QByteArray::fromHex(text)); }

// One port with both directions, an open output stream on it, and the utilities' waits routed
// through a test clock that also counts the writes made before each pause.
class MessageUtilities : public orvane::test::FakeMidiPorts {
protected:
    void SetUp() override
    {
        FakeMidiPorts::SetUp();
        // The port is added before Pm_Initialize, ahead of the name lookup that openOutput does
        // through the device list.
        fake->addPort("Deck Console", true, true);
        ::midi::Pm_Initialize();
        stream = openOutput("Deck Console");
        // Without this, writesAtSleep stays empty and the frame test's check of pause order passes
        // vacuously.
        clock.countWrites = true;
        // The UtilsClock destructor puts the default clock back when the fixture is destroyed.
        clock.install();
    }

    std::vector<::midi::FakeBackend::Write> writes() const { return fake->writes(); }

    ::midi::PortMidiStream* stream = nullptr;
    // The base class's members are built before this one, so `fake` already holds the backend when
    // the clock takes its copy.
    orvane::test::UtilsClock clock{fake};
};

// The empty payload gives 3daf. One byte FF turns af into 50 (af xor ff) and leaves 3d, so the low
// byte is printed last. AF 3D cancels both bytes to 0000.
TEST(MasterChecksum, XorsEvenBytesIntoTheLowAndOddBytesIntoTheHighByte)
{
    struct Case {
        QByteArray payload;
        const char* checksum;
    };
    const Case cases[] = {
        {"abc", "5fad"},
        {"", "3daf"},
        {"ab", "5fce"},
        {QByteArray("\x00\x3D", 2), "00af"},  // leading zeros kept
        {QByteArray("\xAF\x3D", 2), "0000"},
        {QByteArray("\xFF", 1), "3d50"},  // one byte goes into the low byte only
    };
    for (const Case& c : cases)
        EXPECT_EQ(generateCheckSum(c.payload), QString::fromLatin1(c.checksum)) << c.payload.toHex().constData();
}

TEST_F(MessageUtilities, MasterStateFramesCarryTheChecksumAndThePayloadUnchanged)
{
    struct Case {
        int payloadBytes;
        std::vector<std::size_t> carried;  // checksummed payload bytes per frame
    };
    // Carried counts include the four checksum characters. 118 bytes become 122 and fill one
    // frame, 119 spill one byte into a second, and 250 become 254 = 122 + 122 + 10.
    const Case cases[] = {{0, {4}}, {3, {7}}, {118, {122}}, {119, {122, 1}}, {250, {122, 122, 10}}};
    // Every frame starts with these five bytes and ends with F7, so its size is 5 + carried + 1.
    const Bytes head = hexBytes("F07D00007F");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payloadBytes);
        QByteArray payload;
        for (int i = 0; i < c.payloadBytes; ++i)
            payload.append(char((i * 37 + 11) % 0x7F));  // data bytes, no F7
        const std::size_t before = writes().size();
        // Cleared so each case sees only its own pauses and write counts.
        clock.sleeps.clear();
        clock.writesAtSleep.clear();
        EXPECT_EQ(MidiUtils::sendMasterSysex(stream, payload), ::midi::pmNoError);

        const auto all = writes();
        ASSERT_EQ(all.size() - before, c.carried.size());
        Bytes carried;
        for (std::size_t f = 0; f < c.carried.size(); ++f) {
            const Bytes& frame = all[before + f].bytes;
            EXPECT_TRUE(all[before + f].sysex);
            ASSERT_EQ(frame.size(), head.size() + c.carried[f] + 1);
            EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 5), head);
            EXPECT_EQ(frame.back(), 0xF7);
            // The carried part is everything between the five-byte head and the closing F7, joined
            // across frames in order.
            carried.insert(carried.end(), frame.begin() + 5, frame.end() - 1);
        }
        // The checksum text is not framed separately. It heads the byte stream, and the frames cut
        // that stream only by length.
        EXPECT_EQ(carried, bytesOf(generateCheckSum(payload).toLatin1() + payload));
        // A pause of 40 ms after each frame, before the next one is written.
        EXPECT_EQ(clock.sleeps, std::vector<int>(c.carried.size(), 40));
        // Pause f seeing before + f + 1 writes means it began after frame f was written and before
        // frame f + 1.
        for (std::size_t f = 0; f < clock.writesAtSleep.size(); ++f)
            EXPECT_EQ(clock.writesAtSleep[f], before + f + 1);
    }
    // Write 0 is the empty payload's only frame: 5 + 4 + 1 = 10 bytes, carrying the same checksum
    // as the empty case above. Write 2 is the first frame of the 118-byte case, after one frame
    // each for 0 and 3 bytes.
    const auto all = writes();
    EXPECT_EQ(all[0].bytes.size(), 10u);
    EXPECT_EQ(std::string(all[0].bytes.begin() + 5, all[0].bytes.end() - 1), "3daf");
    EXPECT_EQ(all[2].bytes.size(), 128u) << "118 payload bytes fill one whole frame";
}

TEST_F(MessageUtilities, HexadecimalLinesAreSentOnlyWhenTheyHoldOneMessage)
{
    struct Case {
        bool sysex;  // sendSysex, else sendMIDI
        const char* line;
        const char* written;  // hexadecimal; null when the line is refused
    };
    const Case cases[] = {
        {false, "903C7F", "903C7F"},
        {false, "b0077f", "B0077F"},
        {false, "903C7F40", "903C40"},  // data 2 is the last two characters
        {false, "903", nullptr},
        {false, "", nullptr},
        {false, "90 3C 7F", nullptr},
        {false, "+03C7F", nullptr},
        {false, "0x3C7F", nullptr},
        {false, "9G3C7F", nullptr},
        {false, "90807F", nullptr},  // data bytes stay below 80
        {false, "903C80", nullptr},
        {false, "3C3C7F", nullptr},  // not a status byte
        {false, "F03C7F", nullptr},  // not a channel message
        {false, "FF0000", nullptr},
        {true, "F07D00000E020C00000000000000F7", "F07D00000E020C00000000000000F7"},
        {true, "f07d00000e020c00000000000000f7", "F07D00000E020C00000000000000F7"},
        {true, "F07D00000E020C00000000000000F71234", "F07D00000E020C00000000000000F7"},
        {true, "F07E7F0601F7000000000000000000", "F07E7F0601F7"},  // up to the first F7
        {true, "F0 7E 7F", nullptr},
        {true, "F0 7E 7F 06 01 F7 00 00 00 00 00", nullptr},  // blanks are not ignored
        {true, "F07D00000E020C0000000000000000", nullptr},    // no F7 within fifteen bytes
        {true, "F07D00000E020C000000000000F7", nullptr},      // fourteen bytes
        {true, "F07D00000E020C0000000000000GF7", nullptr},
        {true, "907D00000E020C00000000000000F7", nullptr},       // does not start with F0
        {true, "F07D00900E020C00000000000000F7", nullptr},       // a status byte inside
        {true, "F07D00000E020C0000000000000\u00BDF7", nullptr},  // not a digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::size_t before = writes().size();
        const QString line = QString::fromUtf8(c.line);
        // A refused line must both return pmBadData and leave the write count unchanged.
        const int result = c.sysex ? MidiUtils::sendSysex(stream, line) : MidiUtils::sendMIDI(stream, line);
        if (!c.written) {
            EXPECT_EQ(result, ::midi::pmBadData);
            EXPECT_EQ(writes().size(), before) << "a refused line writes nothing";
            continue;
        }
        EXPECT_EQ(result, ::midi::pmNoError);
        ASSERT_EQ(writes().size(), before + 1);
        // sendSysex writes a sysex message and sendMIDI a short one, checked through the flag the
        // fake records.
        EXPECT_EQ(writes().back().sysex, c.sysex);
        EXPECT_EQ(writes().back().bytes, hexBytes(c.written));
    }
}

TEST_F(MessageUtilities, TalkoverOpensSendsAndClosesTheOutputPort)
{
    ::midi::Pm_Close(stream);
    const int opensBefore = fake->opens();
    // An id of -1 returns -1 without opening any stream.
    EXPECT_EQ(MidiUtils::sendTalkover(-1), -1);
    EXPECT_EQ(fake->opens(), opensBefore);

    // The output is found by name and direction. The call opens it, writes one message and closes
    // it again, so no stream stays open.
    EXPECT_EQ(MidiUtils::sendTalkover(idOf("Deck Console", false)), ::midi::pmNoError);
    ASSERT_EQ(writes().size(), 1u);
    EXPECT_EQ(writes()[0].port, "Deck Console");
    EXPECT_EQ(writes()[0].bytes, hexBytes("F07D00000E020C00000000000000F7"));
    EXPECT_EQ(fake->openStreams(), 0);
}

TEST_F(MessageUtilities, LsbSwitchCarriesTheDeviceByteAndTheSwitch)
{
    struct Case {
        const char* device;
        bool on;
        const char* written;
    };
    // The byte at index 4 follows the device text: 05 gives 05, empty gives 0B, and zz or FF give
    // 00. The byte at index 10 is 01 when on and 00 when off.
    const Case cases[] = {
        {"", true, "F07D00000B020A00000001000000F7"},
        {"05", false, "F07D000005020A00000000000000F7"},
        {"zz", true, "F07D000000020A00000001000000F7"},
        {"FF", true, "F07D000000020A00000001000000F7"},  // no data byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        EXPECT_EQ(MidiUtils::setLsbit(stream, QString::fromLatin1(c.device), c.on), ::midi::pmNoError);
        EXPECT_EQ(writes().back().bytes, hexBytes(c.written));
        EXPECT_EQ(writes().back().bytes.size(), 15u);
    }
}

TEST(MidiDeviceIds, AreLeftAtZero)
{
    unsigned short vendor = 0;
    unsigned short product = 0;
    // With null arguments the call still returns true and leaves both ids at the zero they started
    // with.
    EXPECT_TRUE(MidiUtils::getVIDandPIDFromMIDIId(nullptr, nullptr, vendor, product));
    EXPECT_EQ(vendor, 0);
    EXPECT_EQ(product, 0);
}

}  // namespace
