// The controller output device over the fake MIDI and HID back ends: the
// console's MIDI channel from its identity reply, the on-start and on-exit
// lines, the output writes with their channel and scaling, the repeat test,
// HID output reports, the all-controls refresh, raw messages, and the closing
// and reopening of the port.
#include "output_device_support.h"
#include "support/debug_lines.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

using dj::CONSOLE_MESSAGE_interval;
using dj::CONSOLE_MESSAGE_toggle;
using dj::ConsoleAction;
using dj::ConsoleMessageType_enum;
using dj::SETTINGS_midi;
using dj::midi::MidiOutputDevice;
using orvane::test::DebugLines;
using orvane::test::hidBinding;
using orvane::test::outputBinding;
using orvane::test::outputConsole;

using orvane::test::channel3Identity;
// Device id 02 in characters 5 and 6 of the identity reply.
const QString channel2Identity = QStringLiteral("F07E0206020000000000000000000000F7");
// Device id 7F in the same place.
const QString channel7FIdentity = QStringLiteral("F07E7F06020000000000000000000000F7");
// The same reply cut to 21 characters.
const QString shortIdentity = QStringLiteral("F07E03060200000000000");  // 21 characters
// One short message sent when the port opens; onExit is sent when the console disconnects.
const QStringList onStart{QStringLiteral("904001")};
const QStringList onExit{QStringLiteral("804000")};

// Writes value through the binding at index, as a message of the given type; only outputs of that
// type write.
void write(MidiOutputDevice& device, int index, int value, ConsoleMessageType_enum type = CONSOLE_MESSAGE_toggle)
{
    device.setMidiOutWithValue(value, device.bindings()[index], type);
}

// One case: the identity and master flag the device is made with, its bindings, the steps run on
// it, and the writes expected.
struct MidiCase {
    const char* name;
    QString identity;
    bool master;
    QList<ConsoleAction> bindings;
    std::function<void(MidiOutputDevice&)> steps;
    QStringList expected;  // every write on the port, the on-start lines first
};

// Fixture with the fake MIDI and HID back ends and the makeDevice, midiWrites and hidWrites
// helpers.
class OutputDevice : public orvane::test::OutputDeviceTest {};

TEST_F(OutputDevice, WritesWhatEachCaseOfTheEdgeListExpects)
{
    const QList<MidiCase> cases = {
        {"an identity reply with device id 03 gives channel 3 to the placeholders",
         channel3Identity,
         false,
         {outputBinding(QStringLiteral("9{channel1}10{value}")), outputBinding(QStringLiteral("9{channel2}11{value}"))},
         [](MidiOutputDevice& d) {
             EXPECT_EQ(d.midiChannel(), 3);
             // With channel 3, {channel1} gives 93 and {channel2} gives 94, as in the expected
             // writes.
             write(d, 0, 127);
             write(d, 1, 127);
         },
         {"90 40 01", "93 10 7F", "94 11 7F"}},
        {"a device id of 7F leaves the status digit of the pattern",
         channel7FIdentity,
         false,
         {outputBinding(QStringLiteral("9{channel1}10{value}"))},
         [](MidiOutputDevice& d) {
             // Device id 7F reads as channel 127, and the pattern's status digit 0 is written
             // unchanged.
             EXPECT_EQ(d.midiChannel(), 127);
             write(d, 0, 127);
         },
         {"90 40 01", "90 10 7F"}},
        {"an identity of 21 characters opens the port without on-start or on-exit lines",
         shortIdentity,
         false,
         {},
         [](MidiOutputDevice& d) {
             EXPECT_TRUE(d.isOpen());
             // Neither open nor disconnect writes anything for this identity, so the expected list
             // is empty.
             d.DisconnectConsole();
         },
         {}},
        {"an output from 10 to 20 scales 127, 0 and 64 to 20, 10 and 15",
         QString(),
         false,
         {outputBinding(QStringLiteral("B007{value}"), CONSOLE_MESSAGE_interval, 10, 20)},
         [](MidiOutputDevice& d) {
             // 127 gives the maximum 20 (0x14), 0 the minimum 10 (0x0A), and 64 gives 15 (0x0F).
             for (int value : {127, 0, 64})
                 write(d, 0, value, CONSOLE_MESSAGE_interval);
         },
         {"B0 07 14", "B0 07 0A", "B0 07 0F"}},
        {"a repeated value is written once, and again after a reload",
         QString(),
         false,
         {outputBinding(QStringLiteral("9010{value}"))},
         [](MidiOutputDevice& d) {
             write(d, 0, 127);
             write(d, 0, 127);
             // A MIDI settings change reloads the bindings and forgets the last values written, so
             // the next 127 is written again, once.
             emit dj::global_settings.settings_changed(SETTINGS_midi);
             write(d, 0, 127);
             write(d, 0, 127);
         },
         {"90 10 7F", "90 10 7F"}},
        {"a master console writes MIDI channel 10 every time",
         QString(),
         true,
         {outputBinding(QStringLiteral("9930{value}"))},
         [](MidiOutputDevice& d) {
             // Three equal writes on a master console give three writes.
             for (int i = 0; i < 3; ++i)
                 write(d, 0, 127);
         },
         {"99 30 7F", "99 30 7F", "99 30 7F"}},
        {"another console writes channel 10 once",
         QString(),
         false,
         {outputBinding(QStringLiteral("9930{value}"))},
         [](MidiOutputDevice& d) {
             // The same three writes on a console that is not a master give one.
             for (int i = 0; i < 3; ++i)
                 write(d, 0, 127);
         },
         {"99 30 7F"}},
        {"only outputs of the written type are written",
         QString(),
         false,
         {outputBinding(QStringLiteral("B007{value}"), CONSOLE_MESSAGE_interval)},
         [](MidiOutputDevice& d) { write(d, 0, 127, CONSOLE_MESSAGE_toggle); },
         {}},
        {"closing with every LED off sends only the on-exit lines",
         channel3Identity,
         false,
         {outputBinding(QStringLiteral("9{channel1}10{value}"))},
         [](MidiOutputDevice& d) {
             // The LED is already off, so disconnecting writes only the on-exit line.
             write(d, 0, 0);
             d.DisconnectConsole();
         },
         {"90 40 01", "93 10 00", "80 40 00"}},
        {"closing switches a lit LED off before the on-exit lines",
         channel3Identity,
         false,
         {outputBinding(QStringLiteral("9{channel1}10{value}"))},
         [](MidiOutputDevice& d) {
             write(d, 0, 127);
             // Disconnecting first writes 0 to the lit output, then the on-exit line.
             d.DisconnectConsole();
             write(d, 0, 0);  // the port is closed: nothing
         },
         {"90 40 01", "93 10 7F", "93 10 00", "80 40 00"}},
        {"a channel change of the device's instance moves the placeholders; another instance's does not",
         channel3Identity,
         false,
         {outputBinding(QStringLiteral("9{channel1}10{value}"))},
         [](MidiOutputDevice& d) {
             // Instance 7 is not this device's, so the channel stays 3 and the write is 93.
             d.midi_channel_received(7, 9);
             write(d, 0, 127);
             d.midi_channel_received(-1, 5);  // the instance stays unknown: -1
             write(d, 0, 0);
         },
         {"90 40 01", "93 10 7F", "95 10 00"}},
        {"the all-controls refresh on channel 2",
         channel2Identity,
         false,
         {},
         [](MidiOutputDevice& d) { d.update_all_controls(); },
         {"90 40 01", "B2 7F 7F"}},
        {"the all-controls refresh while the channel is unknown",
         QString(),
         false,
         {},
         [](MidiOutputDevice& d) { d.update_all_controls(); },
         {"B0 7F 7F"}},
        {"a raw message reaches only the console it names",
         channel3Identity,
         false,
         {},
         [](MidiOutputDevice& d) {
             // This identity pattern matches the device's channel 3 identity, so its message is
             // written.
             d.send_RAW_midi_message(outputConsole(QStringLiteral("F07E????02??????????????????????F7")),
                                     ::midi::Pm_Message(0x91, 0x22, 0x33));
             // Device id 04 does not match this device, so its message is dropped.
             d.send_RAW_midi_message(outputConsole(QStringLiteral("F07E0406020000000000000000000000F7")),
                                     ::midi::Pm_Message(0x92, 0x22, 0x33));
         },
         {"90 40 01", "91 22 33"}},
        {"a maximum of FF writes 7F, never a status byte",
         QString(),
         false,
         {outputBinding(QStringLiteral("B007{value}"), CONSOLE_MESSAGE_interval, 0, 0xFF),
          outputBinding(QStringLiteral("B008{value}"), CONSOLE_MESSAGE_interval, -50, 0, QStringLiteral("low"))},
         [](MidiOutputDevice& d) {
             // A maximum of FF scales 127 and 64 to bytes above 7F; both come out as 7F.
             write(d, 0, 127, CONSOLE_MESSAGE_interval);
             write(d, 0, 64, CONSOLE_MESSAGE_interval);
             // On a range from -50 to 0, both 127 and 0 come out as 00, and both are written.
             write(d, 1, 127, CONSOLE_MESSAGE_interval);
             write(d, 1, 0, CONSOLE_MESSAGE_interval);
         },
         {"B0 07 7F", "B0 07 7F", "B0 08 00", "B0 08 00"}},
    };
    // Cases with an empty identity expect no on-start line; those with an identity expect it
    // first.
    for (const MidiCase& c : cases) {
        SCOPED_TRACE(c.name);
        setBindings(outputConsole(c.identity), c.bindings);
        // Writes from earlier cases are skipped by counting them first.
        const std::size_t before = midiFake->writes().size();
        auto device = makeDevice(outputConsole(c.identity), onStart, onExit, c.master);
        ASSERT_TRUE(device->isOpen());
        // Every binding in the case must have been loaded as an output.
        ASSERT_EQ(device->bindings().size(), c.bindings.size());
        c.steps(*device);
        device.reset();  // a master console's queue is written out first
        EXPECT_EQ(midiWrites(before), c.expected);
        // Clears the fake back ends and bindings before the next case.
        resetHub();
    }
}

TEST_F(OutputDevice, SendsTheOnStartLinesInOrderAsShortOrSysExMessagesByTheirLength)
{
    // 14 + 12 + 4 = 30 characters, more than the 6 of a short message, so it is sent as SysEx.
    const QString sysexLine = QStringLiteral("F07D0000010203") + QString(12, u'0') + QStringLiteral("00F7");
    ASSERT_EQ(sysexLine.size(), 30);
    // The lines are written in their order; "nonsense" matches neither form and writes nothing.
    auto device = makeDevice(outputConsole(channel3Identity),
                             {QStringLiteral("904001"), sysexLine, QStringLiteral("B07F7F"), QStringLiteral("nonsense")},
                             {});
    EXPECT_EQ(midiWrites(), (QStringList{"90 40 01", "F0 7D 00 00 01 02 03 00 00 00 00 00 00 00 F7", "B0 7F 7F"}));
    // The 30-character line is the second write and is flagged SysEx; the others are short
    // messages.
    EXPECT_TRUE(midiFake->writes()[1].sysex);
}

TEST_F(OutputDevice, NoMatchingOutputPortLeavesTheDeviceClosed)
{
    // The only port of this name is an input, so no output port matches.
    midiFake->addPort("Input Only", true, false);
    ASSERT_EQ(::midi::Pm_Terminate(), ::midi::pmNoError);
    ASSERT_EQ(::midi::Pm_Initialize(), ::midi::pmNoError);
    DebugLines lines;
    dj::console_id inputOnly;
    inputOnly.names = QStringList{QStringLiteral("Input Only")};
    EXPECT_FALSE(makeDevice(inputOnly, onStart)->isOpen());
    // The name is compared exactly.
    dj::console_id lowerCase = outputConsole();
    lowerCase.names = QStringList{QStringLiteral("pad one")};
    EXPECT_FALSE(makeDevice(lowerCase, onStart)->isOpen());
    // The right port exists but refuses to open.
    midiFake->refuseOpen(orvane::test::outputPort.toStdString(), "Device or resource busy");
    EXPECT_FALSE(makeDevice(outputConsole(channel3Identity), onStart)->isOpen());
    EXPECT_TRUE(midiWrites().isEmpty());
    // Of the three failures only the refused open writes this line.
    EXPECT_EQ(lines.lines().filter(QStringLiteral("MIDI Output device failed to open!")).size(), 1);
}

// The connect pass deletes the device of a console removed from the
// configuration without closing it; configured again, the console's new
// device must open the port.
TEST_F(OutputDevice, AConsoleRemovedAndConfiguredAgainOpensItsPort)
{
    auto first = makeDevice(outputConsole(channel3Identity), onStart, onExit);
    ASSERT_TRUE(first->isOpen());
    ASSERT_EQ(midiFake->openStreams(), 1);
    // Deleting the device closes its stream but writes no on-exit line.
    first.reset();
    EXPECT_EQ(midiFake->openStreams(), 0);
    EXPECT_EQ(midiWrites(), QStringList{"90 40 01"}) << "no on-exit lines when the device is only deleted";

    auto again = makeDevice(outputConsole(channel3Identity), onStart, onExit);
    EXPECT_TRUE(again->isOpen());
    // The new device opens the port again and writes its on-start line a second time.
    EXPECT_EQ(midiWrites(), (QStringList{"90 40 01", "90 40 01"}));
}

// HID consoles: one output report per report id, written whole.
struct HidCase {
    const char* name;
    QList<ConsoleAction> bindings;
    std::function<void(MidiOutputDevice&)> steps;
    QStringList expected;  // the reports written
    QString line;          // a debug line that must appear, when not empty
};

TEST_F(OutputDevice, WritesHidReportsAsEachCaseExpects)
{
    const QList<HidCase> cases = {
        {"a one-bit field at offset 13 is bit 5 of byte 1",
         {hidBinding(1, 4, 13, 1)},
         [](MidiOutputDevice& d) {
             // The offset counts bits from the start of the report, id byte included: 13 is byte
             // 13 / 8 = 1, bit 13 % 8 = 5, so 0x20 after the id 01.
             write(d, 0, 127);
             write(d, 0, 0);
         },
         {"01 20 00 00", "01 00 00 00"},
         {}},
        {"an eight-bit field is not implemented; the report is still written",
         {hidBinding(1, 4, 8, 8)},
         [](MidiOutputDevice& d) { write(d, 0, 127); },
         {"01 00 00 00"},
         QStringLiteral("setHIDValue Not implemented")},
        {"report 2 with lengths 8 and 16 gives one report of 16 bytes",
         {hidBinding(2, 8, 15, 1), hidBinding(2, 16, 16, 1, QStringLiteral("other"))},
         [](MidiOutputDevice& d) {
             // Offset 15 sets bit 7 of byte 1 (0x80); offset 16 sets bit 0 of byte 2 (0x01) in the
             // same 16-byte report.
             write(d, 0, 127);
             write(d, 1, 127);
         },
         {"02 80 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "02 80 01 00 00 00 00 00 00 00 00 00 00 00 00 00"},
         QStringLiteral("midi_settings_changed WARNING HID output reports have inconsistent sizes!")},
        {"an unset bit offset leaves the report as it is, id byte included",
         {hidBinding(1, 2, -1, 1)},
         [](MidiOutputDevice& d) { write(d, 0, 127); },
         {"01 00"},
         {}},
        {"a report length of 2147483647 is refused and that output never writes",
         {hidBinding(3, 2147483647, 8, 1, QStringLiteral("huge")), hidBinding(1, 2, 8, 1)},
         [](MidiOutputDevice& d) {
             // Only the second output writes: offset 8 is bit 0 of byte 1, giving 01 01.
             write(d, 0, 127);
             write(d, 1, 127);
         },
         {"01 01"},
         QStringLiteral("\"huge\"")},
        {"a negative report length is refused",
         {hidBinding(3, -4, 8, 1, QStringLiteral("negative"))},
         [](MidiOutputDevice& d) { write(d, 0, 127); },
         {},
         QStringLiteral("\"negative\"")},
    };
    for (const HidCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = hidWrites();
        setBindings(orvane::test::hidOutputConsole(), c.bindings);
        DebugLines lines;
        {
            // Made as a master device, so each write reaches the handle without being dropped as a
            // repeat.
            auto device = makeDevice(orvane::test::hidOutputConsole(), onStart, onExit, true);
            ASSERT_TRUE(device->isOpen());
            c.steps(*device);
            device->DisconnectConsole();  // LEDs off, no lines for HID
        }
        QStringList written = hidWrites().mid(before.size());
        // Only as many writes as expected are compared, which leaves out the reports written when
        // the device disconnects.
        written = written.mid(0, c.expected.size());
        EXPECT_EQ(written, c.expected);
        if (!c.line.isEmpty()) {
            // The debug line names the refused output or the problem found.
            EXPECT_FALSE(lines.lines().filter(c.line).isEmpty()) << lines.lines().join('\n').toStdString();
        }
        resetHub();
    }
    // HID consoles never write to the MIDI port.
    EXPECT_TRUE(midiWrites().isEmpty());
    // Every device closes its HID handle when it goes out of scope.
    EXPECT_EQ(hidFake->openHandles(), 0) << "each device gives its handle back";
}

TEST(HidOutputField, SetsOneBitAndRefusesWhatLiesOutsideTheReport)
{
    struct Row {
        int offset, length, value;
        bool result;
        std::array<unsigned char, 3> after;
    };
    // A three-byte report: offset 23 is bit 7 of byte 2 (0x80); offset 24 and negative offsets lie
    // outside and change nothing; an eight-bit field is refused.
    const Row rows[] = {
        {13, 1, 127, true, {0x01, 0x20, 0x00}},  {13, 1, 0, true, {0x01, 0x00, 0x00}},
        {23, 1, 1, true, {0x01, 0x00, 0x80}},    {24, 1, 1, false, {0x01, 0x00, 0x00}},
        {-1, 1, 1, false, {0x01, 0x00, 0x00}},   {-9, 1, 1, false, {0x01, 0x00, 0x00}},
        {8, 8, 0x55, false, {0x01, 0x00, 0x00}},
    };
    for (const Row& row : rows) {
        std::array<unsigned char, 3> report{0x01, 0x00, 0x00};
        // For a value of 0 bit 5 of byte 1 starts set, so clearing it shows in the result.
        if (row.value == 0)
            report[1] = 0x20;
        // The report length is passed as 3 bytes, so bit offsets up to 23 lie inside it.
        EXPECT_EQ(dj::midi::setHIDValue(report.data(), 3, row.offset, row.length, row.value), row.result) << row.offset;
        EXPECT_EQ(report, row.after) << row.offset;
    }
}

TEST(MidiValueScale, MapsTheUiScaleToMidiValues)
{
    // 0, 16383 and 32766 give 0, 64 and 127; -500 and 40000 are held to 0 and 127; 129 gives 1.
    const std::pair<double, int> rows[] = {{0, 0}, {16383, 64}, {32766, 127}, {-500, 0}, {40000, 127}, {129, 1}};
    for (const auto& [ui, midi] : rows)
        EXPECT_EQ(dj::midi::MIDIValueFromUIValue(ui), midi) << ui;
}

}  // namespace
