// The records of a controller mapping: the starting values of its messages,
// the HID field, the identity's text form, and a binding with its control,
// messages and patterns passing through the change hub unchanged.
#include "app/base/app_settings.h"
#include "controllers/types/console_action.h"
#include "controllers/types/console_id.h"
#include "controllers/types/mapping_data.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Builds a pattern by assigning its text; nothing here checks that the text parses.
dj::MidiMessageParser recordPattern(const QString& text)
{
    dj::MidiMessageParser pattern;
    pattern = text;
    return pattern;
}

TEST(ControllerRecords, NewMessagesHoldTheirStartingValues)
{
    const dj::InputConsoleMessage input;
    EXPECT_EQ(input.type, dj::CONSOLE_MESSAGE_toggle);
    EXPECT_EQ(input.min, 0);
    EXPECT_EQ(input.max, 127);
    EXPECT_FALSE(input.midiMessage.isValid());
    EXPECT_TRUE(input.midiMessage.getText().isEmpty());
    EXPECT_FALSE(input.hidMessage.isValid());
    // An unset HID field has report ID and bit offset -1 and length 0, which the next test shows
    // to be invalid.
    EXPECT_EQ(input.hidMessage.getReportID(), -1);
    EXPECT_EQ(input.hidMessage.getReportLength(), 0);
    EXPECT_EQ(input.hidMessage.getBitOffeset(), -1);
    EXPECT_EQ(input.hidMessage.getBitLength(), 0);
    EXPECT_FALSE(input.incremental);
    EXPECT_EQ(input.leftMin, 0);  // decrement codes, the "min" pair
    EXPECT_EQ(input.leftMax, 127);
    EXPECT_EQ(input.rightMin, 0);  // increment codes, the "max" pair
    EXPECT_EQ(input.rightMax, 127);
    EXPECT_FALSE(input.inverted);
    EXPECT_FALSE(input.velocity);
    EXPECT_EQ(input.repeatInterval, 0);
    EXPECT_EQ(input.stepsPerTurn, 128u);

    const dj::OutputConsoleMessage output;
    EXPECT_EQ(output.type, dj::CONSOLE_MESSAGE_toggle);
    EXPECT_EQ(output.min, 0);
    EXPECT_EQ(output.max, 127);
    EXPECT_FALSE(output.midiMessage.isValid());
    EXPECT_FALSE(output.hidMessage.isValid());
    EXPECT_TRUE(output.name.isEmpty());

    const dj::ConsoleAction binding;
    EXPECT_EQ(binding.action, dj::ACTION_nothing);
    EXPECT_EQ(binding.last_output_value, -1);
    EXPECT_TRUE(binding.output_enabled);
    EXPECT_TRUE(binding.control.inputs.isEmpty());
    EXPECT_TRUE(binding.control.lsbInputs.isEmpty());
    EXPECT_TRUE(binding.control.outputs.isEmpty());
}

// The cases give the rule: a report ID of 0 or more, a bit offset of 0 or more and a bit length of
// at least 1. The report length plays no part, since -7 in the last case still passes, and the
// largest ints are accepted as they are.
TEST(ControllerRecords, AHidFieldIsValidWithALengthAtAnOffsetOfAReport)
{
    struct Case {
        int id, length, offset, bits;
        bool valid;
    };
    const Case cases[] = {
        {0, 0, 0, 1, true},
        {3, 64, 17, 8, true},
        {0, 0, -1, 1, false},
        {-1, 0, 0, 1, false},
        {0, 0, 0, 0, false},
        {0, 0, 0, -5, false},
        {INT_MAX, -7, INT_MAX, INT_MAX, true},
    };
    for (const Case& c : cases) {
        dj::HidMessage field;
        field.setReportID(c.id);
        field.setReportLength(c.length);
        field.setBitOffeset(c.offset);
        field.setBitLength(c.bits);
        // On failure the message names the case's ID, offset and length.
        EXPECT_EQ(field.isValid(), c.valid) << c.id << " " << c.offset << " " << c.bits;
        // Stored as given, without a check.
        EXPECT_EQ(field.getReportID(), c.id);
        EXPECT_EQ(field.getReportLength(), c.length);
        EXPECT_EQ(field.getBitOffeset(), c.offset);
        EXPECT_EQ(field.getBitLength(), c.bits);
    }
    // A field nobody set is invalid, through its ID of -1 and its length of 0.
    EXPECT_FALSE(dj::HidMessage().isValid());
}

// The text form joins the names with '@', then gives vid and pid in lowercase hex without leading
// zeros, then the sysex text, then the hid flag as 0 or 1, all separated by '&'. For example,
// 0xFFFF and 0x0001 become "ffff" and "1".
TEST(ControllerRecords, AnIdentitysTextForm)
{
    dj::console_id pad;
    pad.names = QStringList{QStringLiteral("Pad One")};
    EXPECT_EQ(pad.toString(), QStringLiteral("Pad One&0&0&&0"));

    dj::console_id hid;
    hid.vid = 0x1234;
    hid.pid = 0xAB;
    hid.hid = true;
    EXPECT_EQ(hid.toString(), QStringLiteral("&1234&ab&&1"));

    EXPECT_EQ(dj::console_id().toString(), QStringLiteral("&0&0&&0"));

    dj::console_id full;
    full.names = QStringList{QStringLiteral("A"), QStringLiteral("B")};
    full.vid = 0xFFFF;
    full.pid = 0x0001;
    full.sysex = QStringLiteral("F07E??0602");
    // spareText1 has no place in the text form, so it does not change the result.
    full.spareText1 = QStringLiteral("ignored");
    EXPECT_EQ(full.toString(), QStringLiteral("A@B&ffff&1&F07E??0602&0"));
}

TEST(ControllerRecords, AnIdentityReadFromItsTextForm)
{
    struct Case {
        const char* text;
        bool read;
        QStringList names;
        quint16 vid, pid;
        const char* sysex;
        bool hid;
    };
    // Read from the cases: at least four '&' parts are needed, and empty names between '@' are
    // dropped. vid and pid take hex digits in either case, and a value beyond 16 bits fails the
    // whole read. The hid flag comes out true only from a fifth part reading as 1 when there are
    // exactly five parts, so "01" counts but "2" and a trailing sixth part do not.
    const Case cases[] = {
        {"&0&0&&0", true, {}, 0, 0, "", false},
        {"A@B@&1A&2b&XY", true, {"A", "B"}, 0x1A, 0x2B, "XY", false},
        {"Pad One&0&0&&0", true, {"Pad One"}, 0, 0, "", false},
        {"&1234&ab&&1", true, {}, 0x1234, 0xAB, "", true},
        {"@@A@@&ffff&FFFF&F07E??&01", true, {"A"}, 0xFFFF, 0xFFFF, "F07E??", true},
        {"A&0&0&&1&", true, {"A"}, 0, 0, "", false},  // a sixth part: the flag stays
        {"A&0&0&&2", true, {"A"}, 0, 0, "", false},
        {"A&0&0&", true, {"A"}, 0, 0, "", false},
        {"A&zz&1&X&1", false, {"Old"}, 7, 0, "Q", false},
        {"A&1&zz&X&1", false, {"Old"}, 7, 0, "Q", false},
        {"A&10000&1&X", false, {"Old"}, 7, 0, "Q", false},  // beyond 16 bits
        {"A&0&0", false, {"Old"}, 7, 0, "Q", false},
        {"", false, {"Old"}, 7, 0, "Q", false},
    };
    // Each case starts from names {"Old"}, vid 7 and sysex "Q". A rejected text leaves them
    // untouched, while an accepted one overwrites them, even with empty names or sysex.
    for (const Case& c : cases) {
        dj::console_id id;
        id.names = QStringList{QStringLiteral("Old")};
        id.vid = 7;
        id.sysex = QStringLiteral("Q");
        EXPECT_EQ(id.loadFromString(QString::fromLatin1(c.text)), c.read) << c.text;
        EXPECT_EQ(id.names, c.names) << c.text;
        EXPECT_EQ(id.vid, c.vid) << c.text;
        EXPECT_EQ(id.pid, c.pid) << c.text;
        EXPECT_EQ(id.sysex, QString::fromLatin1(c.sysex)) << c.text;
        EXPECT_EQ(id.hid, c.hid) << c.text;
    }

    // Every text form reads back as the identity it came from.
    dj::console_id full;
    full.names = QStringList{QStringLiteral("A"), QStringLiteral("B")};
    full.vid = 0xFFFF;
    full.pid = 0x0001;
    full.sysex = QStringLiteral("F07E??0602");
    full.hid = true;
    dj::console_id back;
    // The fully set identity, hid flag included, must survive toString followed by loadFromString.
    ASSERT_TRUE(back.loadFromString(full.toString()));
    EXPECT_EQ(back.toString(), full.toString());
    EXPECT_TRUE(back.hid);
}

TEST(ControllerRecords, ANewMappingDataIsEmpty)
{
    const dj::MappingData data;
    EXPECT_TRUE(data.picture.isNull());
    EXPECT_TRUE(data.sysex.isNull());
    EXPECT_TRUE(data.onStart.isEmpty());
    EXPECT_TRUE(data.onExit.isEmpty());
    EXPECT_TRUE(data.controls.isEmpty());
    EXPECT_TRUE(data.actions.isEmpty());
    EXPECT_FALSE(data.master);
    // mappingInfo.filePath starts as the text "error", not as an empty string.
    EXPECT_EQ(data.mappingInfo.filePath, QStringLiteral("error"));
    EXPECT_TRUE(data.id.names.isEmpty());
    EXPECT_EQ(data.id.toString(), QStringLiteral("&0&0&&0"));
}

// Sets every field to something other than its default, with two inputs, an LSB input and an
// output. That way, a field dropped or reset on the way through the hub makes the comparison fail.
dj::ConsoleAction aFullBinding()
{
    dj::InputConsoleMessage wheel;
    wheel.type = dj::CONSOLE_MESSAGE_interval;
    wheel.midiMessage = recordPattern(QStringLiteral("B{channel1}21{value}"));
    wheel.incremental = true;
    wheel.leftMin = 0x7F;
    wheel.leftMax = 0x40;
    wheel.rightMin = 0x01;
    wheel.rightMax = 0x3F;
    wheel.stepsPerTurn = 512;
    wheel.inverted = true;

    dj::InputConsoleMessage pad;
    pad.type = dj::CONSOLE_MESSAGE_pad_interval;
    // Built from a number, so its text becomes "95 3c 7f", as checked after the round trip.
    pad.midiMessage = dj::MidiMessageParser(0x953C7Fu);
    pad.velocity = true;
    // Report ID 1, offset 24 and length 8 make this HID field valid, which is checked after the
    // round trip.
    pad.hidMessage.setReportID(1);
    pad.hidMessage.setBitOffeset(24);
    pad.hidMessage.setBitLength(8);

    dj::ConsoleMessage lsb;
    lsb.midiMessage = recordPattern(QStringLiteral("B{channel1}41{value}"));

    dj::OutputConsoleMessage led;
    led.midiMessage = recordPattern(QStringLiteral("9{channel1}0B{value}"));
    led.max = 0x7F;
    led.min = 0x01;
    led.name = QStringLiteral("play LED");

    dj::ConsoleAction binding;
    binding.action = dj::UIActionEnum(110);
    binding.channel = dj::CHANNEL_deck2;
    binding.value.kind = dj::VALUE_string;
    binding.value.text = QStringLiteral("x");
    binding.conditions = {2, -1, 0, -1};
    binding.takeover = true;
    binding.control.name = QStringLiteral("jog");
    binding.control.inputs = {wheel, pad};
    binding.control.lsbInputs = {lsb};
    binding.control.outputs = {led};
    binding.last_output_value = 64;
    binding.output_enabled = false;
    return binding;
}

TEST(ControllerRecords, ABindingPassesThroughTheHubUnchanged)
{
    // global_settings is shared by the whole process, so its current map is kept and set back at
    // the end.
    dj::app_settings& hub = dj::global_settings;
    const auto before = hub.controller_actions.get();

    dj::console_id console;
    console.names = QStringList{QStringLiteral("Round Trip Console")};
    const dj::ConsoleAction binding = aFullBinding();
    // map[console] creates an empty list for a new console before the binding is appended.
    hub.controller_actions.update([&](auto& map) { map[console].append(binding); });

    // value() gives an empty list for a missing console, which the size check then reports.
    const QList<dj::ConsoleAction> read = hub.controller_actions.get().value(console);
    ASSERT_EQ(read.size(), 1);
    EXPECT_TRUE(read.first() == binding);
    // Field by field for a readable failure, and the patterns still work.
    const dj::ConsoleControl& control = read.first().control;
    EXPECT_EQ(control.name, QStringLiteral("jog"));
    ASSERT_EQ(control.inputs.size(), 2);
    EXPECT_TRUE(control.inputs[0] == binding.control.inputs[0]);
    EXPECT_EQ(control.inputs[0].leftMin, 0x7F);
    EXPECT_EQ(control.inputs[0].rightMax, 0x3F);
    // {channel1} takes the console's own channel as the status digit, so the same message gives -1
    // when the console is on channel 3.
    EXPECT_EQ(control.inputs[0].midiMessage.match(0x0321B2u, 2), 0x03);  // B2 21 03 on channel 2
    EXPECT_EQ(control.inputs[0].midiMessage.match(0x0321B2u, 3), -1);
    // A pattern built from a number gets its text as lowercase hex pairs separated by blanks.
    EXPECT_EQ(control.inputs[1].midiMessage.getText(), QStringLiteral("95 3c 7f"));
    EXPECT_TRUE(control.inputs[1].hidMessage.isValid());
    ASSERT_EQ(control.lsbInputs.size(), 1);
    // A text with placeholders comes back exactly as written.
    EXPECT_EQ(control.lsbInputs[0].midiMessage.getText(), QStringLiteral("B{channel1}41{value}"));
    ASSERT_EQ(control.outputs.size(), 1);
    EXPECT_EQ(control.outputs[0].name, QStringLiteral("play LED"));
    EXPECT_EQ(read.first().conditions, binding.conditions);
    EXPECT_FALSE(read.first().output_enabled);

    // A changed copy is a different binding.
    dj::ConsoleAction changed = binding;
    // Only one nested pattern text differs, so == must look inside the inputs' messages.
    changed.control.inputs[0].midiMessage = recordPattern(QStringLiteral("B{channel2}21{value}"));
    EXPECT_FALSE(changed == binding);

    // Puts the shared map back, so later tests see it as it was before.
    hub.controller_actions.set(before);
}

}  // namespace
