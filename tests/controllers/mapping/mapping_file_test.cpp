// Mapping files: writing a MIDI and a HID mapping set and reading it back
// (with what a round trip loses), the attribute rules of the reader, its
// partial results, the writer's output, and that a failed write keeps the
// old file.
#include "controllers/mapping/mapping_file.h"

#include "app/base/app_settings.h"
#include "controllers/mapping/action_string.h"
#include "controllers/mapping/mapping_file_finder.h"
#include "controllers/mapping/mapping_test_files.h"
#include "support/debug_lines.h"
#include "support/file_size_limit.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <gtest/gtest.h>

namespace {

using mapping_test::MappingSet;
using mapping_test::readFile;
using mapping_test::writeFile;
using orvane::test::DebugLines;

// Builds the MIDI identity the round-trip tests key the hub entry by; its two names, vid, pid and
// sysex are what read.header.id must reproduce through toString.
dj::console_id midiIdentity()
{
    dj::console_id id;
    id.names = QStringList{"Round Trip Pad", "Round Trip Pad MIDI 2"};
    id.vid = 0x1a;
    id.pid = 0xbeef;
    id.sysex = "F07E??0602";
    return id;
}

// Builds a HID identity; with hid set, the writer marks the root element hid="1", as the HID round
// trip checks.
dj::console_id hidIdentity()
{
    dj::console_id id;
    id.names = QStringList{"Round Trip HID"};
    id.vid = 0x17cc;
    id.pid = 0x1500;
    id.hid = true;
    return id;
}

// Turns pattern text into a parsed MIDI message through the parser's assignment from a string.
dj::MidiMessageParser pattern(const QString& text)
{
    dj::MidiMessageParser parsed;
    parsed = text;
    return parsed;
}

// Builds a HID field from report id, report length, bit offset and bit length, in that order.
dj::HidMessage hidField(int report, int length, int offset, int bits)
{
    dj::HidMessage field;
    field.setReportID(report);
    field.setReportLength(length);
    field.setBitOffeset(offset);
    field.setBitLength(bits);
    return field;
}

// Builds a binding the way the reader would, by parsing the same action text with
// get_midi_action_from_string. last_output_value is set to 17, a value no file holds, so that
// expectSameBinding can see the reader start it at -1.
dj::ConsoleAction bind(const dj::ConsoleControl& control, const char* actionText, bool outputEnabled = true)
{
    dj::ConsoleAction binding;
    dj::UIChannelIdEnum channel{};
    int conditions[4];
    dj::get_midi_action_from_string(actionText, binding.action, channel, binding.value, conditions, binding.takeover);
    binding.channel = channel;
    // The parsed conditions come as a plain array of four and are copied one by one into the
    // binding's own container.
    for (int i = 0; i < 4; ++i)
        binding.conditions[std::size_t(i)] = conditions[i];
    binding.control = control;
    binding.output_enabled = outputEnabled;
    binding.last_output_value = 17;
    return binding;
}

// Stores header under id in the global hub map; the HID test shows the writer puts header texts in
// the file only when such an entry exists.
void setHubHeader(const dj::console_id& id, const dj::ConsoleMapping& header)
{
    dj::global_settings.controller_mappings.update(
        [&](dj::SlowMap<dj::console_id, dj::ConsoleMapping>& map) { map[id] = header; });
}

// Empties the hub map; TearDown calls it so an entry set by one test never reaches the next.
void clearHubHeaders() { dj::global_settings.controller_mappings.set({}); }

// A rich MIDI mapping set: every kind of input, an LSB input, outputs, a
// control no binding names and a binding whose name differs in case.
MappingSet richMidiSet()
{
    MappingSet set;
    // Mixed scripts and an emoji in the picture check that the writer keeps UTF-8 text, which
    // SameDataGivesTheSameBytesInEveryProcess also looks for in the bytes.
    set.picture = QStringLiteral("Übersicht ✓ 日本語 🎛");
    // The reader leaves sysex alone, so this value is never compared against what is read.
    set.sysex = "F07E??0602????";
    set.onStart = {"F07E7F0601F7", "B07F7F"};
    set.onExit = {"B07F00"};
    set.master = true;

    dj::ConsoleControl play;
    play.name = "Play A";
    dj::InputConsoleMessage button;
    button.midiMessage = pattern("90 0B {value}");
    button.inverted = true;
    button.velocity = true;
    button.repeatInterval = 250;
    dj::InputConsoleMessage second;
    second.midiMessage = pattern("900C{value}");
    // Two inputs, but a round trip keeps only the first one.
    play.inputs = {button, second};
    dj::ConsoleMessage lsb;
    lsb.type = dj::CONSOLE_MESSAGE_interval;
    lsb.midiMessage = pattern("B02B{value}");
    lsb.min = 1;
    lsb.max = 0x70;
    dj::ConsoleMessage lsbPad;
    lsbPad.type = dj::CONSOLE_MESSAGE_pad_interval;
    // The second, pad-type LSB input is dropped on reading, since only the first LSB input comes
    // back.
    play.lsbInputs = {lsb, lsbPad};
    dj::OutputConsoleMessage led;
    led.midiMessage = pattern("9{channel1}0B{value}");
    led.name = "led ä";
    led.max = 0x7f;
    // Its pad type comes back as toggle after a round trip.
    dj::OutputConsoleMessage padOutput;
    padOutput.type = dj::CONSOLE_MESSAGE_pad_interval;
    padOutput.midiMessage = pattern("900B7F");
    padOutput.min = 5;
    play.outputs = {led, padOutput};

    dj::ConsoleControl jog;
    jog.name = "Jog A";
    // An incremental interval input with explicit left and right pairs and steps per turn; reading
    // drops velocity and repeat interval and resets min and max to 0 and 127 while keeping the
    // pairs and steps.
    dj::InputConsoleMessage encoder;
    encoder.type = dj::CONSOLE_MESSAGE_interval;
    encoder.incremental = true;
    encoder.inverted = true;
    encoder.velocity = true;
    encoder.repeatInterval = 40;
    encoder.leftMin = 0x70;
    encoder.leftMax = 0x41;
    encoder.rightMin = 0x02;
    encoder.rightMax = 0x30;
    encoder.stepsPerTurn = 64;
    encoder.midiMessage = pattern("B021{value}");
    jog.inputs = {encoder};

    dj::ConsoleControl pad;
    pad.name = "Pad 1";
    // A pad keeps inverted, velocity and its range through a round trip, losing only the repeat
    // interval.
    dj::InputConsoleMessage velocityPad;
    velocityPad.type = dj::CONSOLE_MESSAGE_pad_interval;
    velocityPad.velocity = true;
    velocityPad.inverted = true;
    velocityPad.repeatInterval = 100;
    velocityPad.min = 3;
    velocityPad.max = 0x7e;
    velocityPad.midiMessage = pattern("9924{value}");
    pad.inputs = {velocityPad};

    dj::ConsoleControl fader;
    fader.name = "Fader";
    dj::InputConsoleMessage slider;
    slider.type = dj::CONSOLE_MESSAGE_interval;
    slider.midiMessage = pattern("B007{value}");
    fader.inputs = {slider};
    // Shares the fader's input but no binding names it, so the writer leaves it out.
    dj::ConsoleControl unbound;
    unbound.name = "Unbound";
    unbound.inputs = {slider};

    for (const dj::ConsoleControl& c : {play, jog, pad, fader, unbound})
        set.controls.insert(c.name, c);
    // A binding whose control is named "fader" in lower case: the writer still keeps the control
    // "Fader", but the reader cannot find "fader" and drops the binding with one debug line.
    dj::ConsoleControl faderOtherCase = fader;
    faderOtherCase.name = "fader";
    // Five bindings, two for Play A; the jog binding has output disabled, and the fourth is the
    // one the reader drops.
    set.actions = {
        bind(play, R"(chann=1  action=play value="0.5" condition2="1" takeover="1")"),
        bind(jog, R"(chann=active  action=pitch_bend value="+5 temporary" condition4="0")", false),
        bind(pad, R"(chann=2  action=cue_play value="auto")"),
        bind(faderOtherCase, R"(chann=default  action=nothing value="auto")"),
        bind(play, R"(chann=2  action=stop value="1")"),
    };
    return set;
}

class MappingFile : public ::testing::Test {
protected:
    // Resets the hub map and the commit hook so that a test which replaces either leaves nothing
    // behind for the next.
    void TearDown() override
    {
        clearHubHeaders();
        dj::setMappingFileCommit({});
    }
    // Every file a test writes sits in the fixture's temporary directory, which goes away with the
    // fixture.
    QString path(const QString& name) const { return m_dir.path() + u'/' + name; }

    QTemporaryDir m_dir;
};

// Compares only what the file holds; last_output_value is not stored, so the reader's value must
// be its starting -1 rather than the 17 that bind set.
void expectSameBinding(const dj::ConsoleAction& read, const dj::ConsoleAction& written)
{
    EXPECT_EQ(read.action, written.action);
    EXPECT_EQ(read.channel, written.channel);
    EXPECT_EQ(read.value, written.value);
    EXPECT_EQ(read.conditions, written.conditions);
    EXPECT_EQ(read.takeover, written.takeover);
    EXPECT_EQ(read.output_enabled, written.output_enabled);
    EXPECT_EQ(read.last_output_value, -1);
}

TEST_F(MappingFile, MidiRoundTripKeepsWhatTheFormatHolds)
{
    const dj::console_id id = midiIdentity();
    dj::ConsoleMapping hub;
    hub.mapName = "Hub map";
    hub.description = "from the hub";
    hub.version = "3";
    // The hub entry for id makes the writer store its map name, description and version, which the
    // read header must then show.
    setHubHeader(id, hub);
    MappingSet written = richMidiSet();
    ASSERT_TRUE(written.save(path("rich.xml"), id));

    MappingSet read;
    // A marker value: after loading it must still be there, showing the reader does not touch
    // sysex.
    read.sysex = "unchanged";
    // Collects debug output for as long as it lives, so the next check sees exactly the lines this
    // load produced.
    const DebugLines lines;
    ASSERT_TRUE(read.load(path("rich.xml"), id));
    EXPECT_EQ(DebugLines::lines().join('\n').toStdString(), R"(No MIDI control named "fader")");

    EXPECT_EQ(read.picture, written.picture);
    EXPECT_EQ(read.sysex, "unchanged");
    EXPECT_EQ(read.onStart, written.onStart);
    EXPECT_EQ(read.onExit, written.onExit);
    EXPECT_TRUE(read.master);
    // The header takes the path it was loaded from.
    EXPECT_EQ(read.header.filePath, path("rich.xml"));
    EXPECT_EQ(read.header.id.toString(), id.toString());
    EXPECT_EQ(read.header.mapName, "Hub map");
    EXPECT_EQ(read.header.description, "from the hub");
    EXPECT_EQ(read.header.version, "3");

    // Controls no binding names are gone; the one named in another case stays.
    EXPECT_EQ(read.controls.size(), 4);
    EXPECT_FALSE(read.controls.contains("Unbound"));
    ASSERT_TRUE(read.controls.contains("Fader"));
    EXPECT_EQ(read.controls["Fader"], written.controls["Fader"]);

    // Only the first input and LSB input; a toggle loses inverted and
    // velocity; a type-2 LSB input or output comes back as type 0.
    const dj::ConsoleControl& play = read.controls["Play A"];
    const dj::ConsoleControl& playWritten = written.controls["Play A"];
    ASSERT_EQ(play.inputs.size(), 1);
    dj::InputConsoleMessage button = playWritten.inputs.first();
    button.inverted = false;
    button.velocity = false;
    EXPECT_EQ(play.inputs.first(), button);
    EXPECT_EQ(play.inputs.first().repeatInterval, 250);
    EXPECT_EQ(play.lsbInputs, QList<dj::ConsoleMessage>{playWritten.lsbInputs.first()});
    ASSERT_EQ(play.outputs.size(), 2);
    EXPECT_EQ(play.outputs[0], playWritten.outputs[0]);
    dj::OutputConsoleMessage padOutput = playWritten.outputs[1];
    padOutput.type = dj::CONSOLE_MESSAGE_toggle;
    EXPECT_EQ(play.outputs[1], padOutput);

    // An interval loses its velocity and repeat interval; a pad its repeat
    // interval; an incremental MIDI input keeps its pairs and steps.
    dj::InputConsoleMessage encoder = written.controls["Jog A"].inputs.first();
    encoder.velocity = false;
    encoder.repeatInterval = 0;
    encoder.min = 0;
    encoder.max = 127;
    EXPECT_EQ(read.controls["Jog A"].inputs.first(), encoder);
    dj::InputConsoleMessage velocityPad = written.controls["Pad 1"].inputs.first();
    velocityPad.repeatInterval = 0;
    EXPECT_EQ(read.controls["Pad 1"].inputs.first(), velocityPad);

    // Every binding but the one of the other case, in order, with its control.
    ASSERT_EQ(read.actions.size(), 4);
    // Index 3 of the written bindings, the one for "fader", is missing from what was read.
    const int writtenIndex[] = {0, 1, 2, 4};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        expectSameBinding(read.actions[i], written.actions[writtenIndex[i]]);
        // Each read binding's control equals the read control its name points to.
        EXPECT_EQ(read.actions[i].control, read.controls[read.actions[i].control_name()]);
    }

    // Read again into filled containers: lists grow, controls are replaced.
    ASSERT_TRUE(read.load(path("rich.xml"), id));
    EXPECT_EQ(read.onStart.size(), 4);
    EXPECT_EQ(read.actions.size(), 8);
    EXPECT_EQ(read.controls.size(), 4);
}

TEST_F(MappingFile, HidRoundTripAndHeaderOnlyFromTheHub)
{
    const dj::console_id id = hidIdentity();
    MappingSet written;
    dj::ConsoleControl knob;
    knob.name = "Knob";
    dj::InputConsoleMessage range;
    range.type = dj::CONSOLE_MESSAGE_interval;
    range.hidMessage = hidField(1, 8, 16, 8);
    range.max = 0xff;
    range.inverted = true;
    knob.inputs = {range};
    // A MIDI LSB input on a HID control; no lsbit-input element is written for it, so it is gone
    // on reading.
    dj::ConsoleMessage lsb;
    lsb.midiMessage = pattern("B02B{value}");
    knob.lsbInputs = {lsb};
    dj::OutputConsoleMessage light;
    light.hidMessage = hidField(0x80, 64, 200, 1);
    light.name = "ring";
    knob.outputs = {light};
    dj::ConsoleControl wheel;
    wheel.name = "Wheel";
    // An incremental HID input with a 0..1023 range, which the file does not keep.
    dj::InputConsoleMessage relative;
    relative.incremental = true;
    relative.hidMessage = hidField(1, 8, 32, 10);
    relative.min = 0;
    relative.max = 1023;
    relative.stepsPerTurn = 256;
    wheel.inputs = {relative};
    written.controls = {{"Knob", knob}, {"Wheel", wheel}};
    written.actions = {bind(knob, R"(chann=1  action=headphone_volume value="auto")"),
                       bind(wheel, R"(chann=-1  action=led_jog value="auto")")};

    // A header argument without a hub entry: no header attributes, yet its path.
    dj::ConsoleMapping header;
    header.filePath = path("hid.xml");
    header.mapName = "not written";
    ASSERT_TRUE(written.save(path("ignored.xml"), id, &header));
    EXPECT_FALSE(QFile::exists(path("ignored.xml")));
    QDomDocument document;
    ASSERT_TRUE(document.setContent(readFile(path("hid.xml"))));
    const QDomElement root = document.documentElement();
    // Without a hub entry for id, none of the header texts are written even though the header
    // argument holds a map name.
    for (const char* name : {"map-name", "description", "version"})
        EXPECT_FALSE(root.hasAttribute(name)) << name;
    EXPECT_EQ(root.attribute("hid"), "1");
    EXPECT_EQ(root.elementsByTagName("lsbit-input").size(), 0);
    EXPECT_EQ(root.elementsByTagName("message").size(), 0);

    MappingSet read;
    read.header.mapName = "kept";
    // Loaded with false as the third argument; the header's map name set beforehand is still there
    // afterwards, master is false and the picture empty.
    ASSERT_TRUE(read.load(path("hid.xml"), id, false));
    EXPECT_EQ(read.header.mapName, "kept");
    EXPECT_FALSE(read.master);
    EXPECT_TRUE(read.picture.isEmpty());
    ASSERT_EQ(read.controls.size(), 2);
    dj::ConsoleControl knobBack = knob;
    // The HID control comes back equal to what was written apart from its LSB inputs.
    knobBack.lsbInputs.clear();
    EXPECT_EQ(read.controls["Knob"], knobBack);
    // An incremental HID input loses its range: the pairs come from 0..127.
    dj::InputConsoleMessage wheelBack = relative;
    wheelBack.min = 0;
    wheelBack.max = 127;
    wheelBack.leftMin = 0x7f;
    wheelBack.leftMax = 0x40;
    wheelBack.rightMin = 0x01;
    wheelBack.rightMax = 0x3f;
    EXPECT_EQ(read.controls["Wheel"].inputs.first(), wheelBack);
    ASSERT_EQ(read.actions.size(), 2);
    expectSameBinding(read.actions[0], written.actions[0]);
    expectSameBinding(read.actions[1], written.actions[1]);

    // With a hub entry the header argument's texts are written.
    setHubHeader(id, dj::ConsoleMapping());
    header.description = "desc";
    // An empty path again means the header's filePath, so hid.xml is overwritten.
    ASSERT_TRUE(written.save(QString(), id, &header));
    MappingSet again;
    ASSERT_TRUE(again.load(path("hid.xml"), id));
    EXPECT_EQ(again.header.mapName, "not written");
    EXPECT_EQ(again.header.description, "desc");
}

// A document holding one control "C" with the given input and output
// attributes and one map with the given attributes.
QByteArray oneControl(const QByteArray& input, const QByteArray& map = R"(action="chann=1  action=play")",
                      const QByteArray& output = "")
{
    // Wraps one control "C", with one input and an optional output, and one map for "C" in the
    // root elements the reader expects; input and map attributes are pasted in as given.
    return "<!DOCTYPE VivoZI><midi><midi-device><control name=\"C\"><input " + input + "/>" +
           (output.isEmpty() ? QByteArray() : "<output " + output + "/>") +
           "</control></midi-device><midi-map><map name=\"C\" " + map + "/></midi-map></midi>";
}

// What readOne gets out of a file: whether load succeeded, the first input of control "C" if any,
// its outputs and every binding.
struct ReadBack {
    bool ok = false;
    dj::InputConsoleMessage input;
    QList<dj::OutputConsoleMessage> outputs;
    QList<dj::ConsoleAction> actions;
};

// Writes text to file and loads it with an identity whose only set field is hid; a missing control
// "C" yields a default input and empty lists rather than failing.
ReadBack readOne(const QString& file, const QByteArray& text, bool hid = false)
{
    writeFile(file, text);
    MappingSet set;
    dj::console_id id;
    id.hid = hid;
    ReadBack back;
    back.ok = set.load(file, id);
    // value() returns a default control when "C" is absent, so this guard keeps first() from being
    // called on an empty list.
    if (!set.controls.value("C").inputs.isEmpty())
        back.input = set.controls.value("C").inputs.first();
    back.outputs = set.controls.value("C").outputs;
    back.actions = set.actions;
    return back;
}

// The min attribute holds the left pair and max the right pair, as hex separated by a dash; for "
// 70 - 41 " the blanks are skipped, giving 0x70 and 0x41.
TEST_F(MappingFile, EncoderPairs)
{
    struct Case {
        const char* min;
        const char* max;
        quint8 leftMin, leftMax, rightMin, rightMax;
    };
    // Per the table: a single number leaves the other half at 40 or 3f, a third part is ignored,
    // 1ff comes back as ff, and an unreadable or empty part is 0.
    const Case cases[] = {
        {"7f-40", "1-3f", 0x7f, 0x40, 0x01, 0x3f}, {" 70 - 41 ", "2-30", 0x70, 0x41, 0x02, 0x30},
        {"7f", "1", 0x7f, 0x40, 0x01, 0x3f},       {"7f-40-1", "1-3f-0", 0x7f, 0x40, 0x01, 0x3f},
        {"1ff-x", "-", 0xff, 0x00, 0x00, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.min);
        const ReadBack back = readOne(path("pairs.xml"), oneControl(QByteArray("incremental=\" yes \" min=\"") + c.min +
                                                                    "\" max=\"" + c.max + "\" steps-per-turn=\" 64\""));
        ASSERT_TRUE(back.ok);
        EXPECT_TRUE(back.input.incremental);
        EXPECT_EQ(back.input.leftMin, c.leftMin);
        EXPECT_EQ(back.input.leftMax, c.leftMax);
        EXPECT_EQ(back.input.rightMin, c.rightMin);
        EXPECT_EQ(back.input.rightMax, c.rightMax);
        EXPECT_EQ(back.input.stepsPerTurn, 64u);
        // Whatever the pairs, an incremental MIDI input's min and max are 0 and 127.
        EXPECT_EQ(back.input.min, 0);
        EXPECT_EQ(back.input.max, 127);
    }
    // Without steps-per-turn the reader uses 128.
    EXPECT_EQ(readOne(path("pairs.xml"), oneControl(R"(incremental="yes")")).input.stepsPerTurn, 128u);
    // The yes value is matched by case: "Yes" leaves the input non-incremental.
    EXPECT_FALSE(readOne(path("pairs.xml"), oneControl(R"(incremental="Yes" min="7f-40")")).input.incremental);
}

// For an incremental HID input the pairs come from the min and max range instead of being read
// from those attributes.
TEST_F(MappingFile, HidEncoderPairsFromTheRange)
{
    struct Case {
        const char* range;
        quint8 leftMin, leftMax, rightMin, rightMax;
    };
    // A 0..ff range gives ff to 80 left and 01 to 7f right; no range gives the 0..127 pairs; both
    // ranges wider than a byte give ff, 00, 01, ff.
    const Case cases[] = {
        {R"(min="0" max="ff")", 0xff, 0x80, 0x01, 0x7f},
        {R"(min="0" max="3ff")", 0xff, 0x00, 0x01, 0xff},
        {"", 0x7f, 0x40, 0x01, 0x3f},
        {R"(min="-80000000" max="7fffffff")", 0xff, 0x00, 0x01, 0xff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        const ReadBack back =
            readOne(path("hid.xml"), oneControl(QByteArray("incremental=\"yes\" rid=\"2\" ") + c.range), true);
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.input.leftMin, c.leftMin);
        EXPECT_EQ(back.input.leftMax, c.leftMax);
        EXPECT_EQ(back.input.rightMin, c.rightMin);
        EXPECT_EQ(back.input.rightMax, c.rightMax);
        EXPECT_EQ(back.input.hidMessage.getReportID(), 2);
        // With no bit-offset attribute the field's offset reads as -1, while rid fills the report
        // id.
        EXPECT_EQ(back.input.hidMessage.getBitOffeset(), -1);
    }
}

TEST_F(MappingFile, TypesSwitchesAndRepeatInterval)
{
    struct Case {
        const char* input;
        dj::ConsoleMessageType_enum type;
        bool inverted, velocity;
        int repeat;
    };
    // Per case: no type means toggle, which keeps the repeat interval but drops inverted and
    // velocity; interval keeps inverted only; pad_interval, blanks around it allowed, keeps both;
    // neither keeps the repeat interval. A capitalised type falls back to toggle, and a repeat
    // interval with a leading blank reads as 0.
    const Case cases[] = {
        {R"(repeat-interval="250" inverted="yes" velocity="yes")", dj::CONSOLE_MESSAGE_toggle, false, false, 250},
        {R"(type="interval" repeat-interval="250" inverted="yes" velocity="yes")", dj::CONSOLE_MESSAGE_interval, true,
         false, 0},
        {R"(type=" pad_interval " repeat-interval="250" inverted="yes" velocity="yes")",
         dj::CONSOLE_MESSAGE_pad_interval, true, true, 0},
        {R"(type="Interval" repeat-interval=" 250")", dj::CONSOLE_MESSAGE_toggle, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const ReadBack back = readOne(path("types.xml"), oneControl(c.input));
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.input.type, c.type);
        EXPECT_EQ(back.input.inverted, c.inverted);
        EXPECT_EQ(back.input.velocity, c.velocity);
        EXPECT_EQ(back.input.repeatInterval, c.repeat);
    }
    // Ranges: absent 0 and 127, unreadable 0, either case, blanks around.
    ReadBack back = readOne(path("types.xml"), oneControl(R"(min=" 1A " max="zz")", "", R"(min="q" type="interval")"));
    EXPECT_EQ(back.input.min, 0x1a);
    EXPECT_EQ(back.input.max, 0);
    ASSERT_EQ(back.outputs.size(), 1);
    EXPECT_EQ(back.outputs[0].min, 0);
    EXPECT_EQ(back.outputs[0].max, 127);
    EXPECT_EQ(back.outputs[0].type, dj::CONSOLE_MESSAGE_interval);
}

TEST_F(MappingFile, OutputDisabled)
{
    struct Case {
        const char* map;
        bool enabled;
    };
    // Only values that read as positive numbers disable output; 0, -1, "no" and an absent
    // attribute leave it enabled.
    const Case cases[] = {
        {R"(output-disabled="0")", true},  {R"(output-disabled="-1")", true},
        {R"(output-disabled="no")", true}, {"", true},
        {R"(output-disabled="1")", false}, {R"(output-disabled="5")", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        const ReadBack back = readOne(path("out.xml"), oneControl("", c.map));
        ASSERT_TRUE(back.ok);
        ASSERT_EQ(back.actions.size(), 1);
        EXPECT_EQ(back.actions[0].output_enabled, c.enabled);
        // These maps have no action attribute, so every binding's action is nothing.
        EXPECT_EQ(back.actions[0].action, dj::ACTION_nothing);
    }
}

TEST_F(MappingFile, PartialResults)
{
    const dj::console_id id = midiIdentity();
    {
        // A root with attributes but no content: load fails, yet master is reset to false and the
        // header takes the map name while version stays null.
        writeFile(path("root.xml"), "<!DOCTYPE VivoZI><midi map-name=\"M\"/>");
        MappingSet set;
        set.master = true;
        EXPECT_FALSE(set.load(path("root.xml"), id));
        EXPECT_FALSE(set.master);
        EXPECT_EQ(set.header.mapName, "M");
        EXPECT_TRUE(set.header.version.isNull());
    }
    {
        // No midi-map element: load fails, but the picture, onStart and controls read before that
        // point are kept.
        writeFile(path("nomap.xml"), "<midi><picture>p</picture><master value=\"false\"/><onstart>B0</onstart>"
                                     "<midi-device><control name=\"A\"/><!-- a comment --><control name=\"A\">"
                                     "<input/><input type=\"interval\"/></control></midi-device></midi>");
        MappingSet set;
        set.master = true;
        EXPECT_FALSE(set.load(path("nomap.xml"), id));
        EXPECT_TRUE(set.master);
        EXPECT_EQ(set.picture, "p");
        EXPECT_EQ(set.onStart, QStringList{"B0"});
        // The later "A" wins and only its first input is read; the comment
        // counts as a control without a name.
        ASSERT_EQ(set.controls.size(), 2);
        ASSERT_EQ(set.controls["A"].inputs.size(), 1);
        EXPECT_EQ(set.controls["A"].inputs[0].type, dj::CONSOLE_MESSAGE_toggle);
        // The comment node is taken as a control stored under an empty name, which makes the
        // second of the two entries.
        EXPECT_TRUE(set.controls.contains(QString()));
    }
    // Three documents the reader rejects outright: nothing in the set changes except
    // header.filePath, which is set to "error".
    for (const QByteArray& broken : {QByteArray("<midi><midi-device>"), QByteArray("\xff\xfe<\x00m"),
                                     QByteArray("<!DOCTYPE m [<!ENTITY a \"aaaa\">]><midi>&a;</midi>")}) {
        writeFile(path("broken.xml"), broken);
        MappingSet set;
        set.master = true;
        set.picture = "before";
        EXPECT_FALSE(set.load(path("broken.xml"), id));
        EXPECT_TRUE(set.master);
        EXPECT_EQ(set.picture, "before");
        EXPECT_EQ(set.header.filePath, "error");
    }
    // A file that does not exist cannot be loaded.
    MappingSet missing;
    EXPECT_FALSE(missing.load(path("missing.xml"), id));
}

// Checks the exact bytes: vid and pid as four upper-case hex digits, one-space indentation, the
// toggle input's default range 0 to 7f, quotes in the action text escaped and output-disabled="1"
// for a disabled binding.
TEST_F(MappingFile, WriterOutput)
{
    dj::console_id id;
    id.vid = 0x1a;
    id.pid = 0xbeef;
    MappingSet set;
    dj::ConsoleControl fader;
    fader.name = "F";
    dj::InputConsoleMessage input;
    input.midiMessage = pattern("B007{value}");
    fader.inputs = {input};
    set.controls.insert("F", fader);
    set.actions = {bind(fader, R"(chann=1  action=headphone_volume value="auto")", false)};
    ASSERT_TRUE(set.save(path("ids.xml"), id));
    EXPECT_EQ(
        readFile(path("ids.xml")).toStdString(),
        "<!DOCTYPE VivoZI>\n"
        "<midi vid=\"001A\" pid=\"BEEF\">\n"
        " <picture></picture>\n"
        " <midi-device>\n"
        "  <control name=\"F\">\n"
        "   <input type=\"toggle\" message=\"B007{value}\" min=\"0\" max=\"7f\"/>\n"
        "  </control>\n"
        " </midi-device>\n"
        " <midi-map>\n"
        "  <map name=\"F\" action=\"chann=1  action=headphone_volume value=&quot;auto&quot;\" output-disabled=\"1\"/>\n"
        " </midi-map>\n"
        "</midi>\n");

    // An empty identity writes no name, vid or pid; an empty binding list
    // writes empty elements and reads back as nothing.
    set.actions.clear();
    // Control F is still in the set, but with the bindings cleared nothing names it, so
    // midi-device comes out with no children.
    ASSERT_TRUE(set.save(path("empty.xml"), dj::console_id()));
    QDomDocument document;
    ASSERT_TRUE(document.setContent(readFile(path("empty.xml"))));
    EXPECT_EQ(document.documentElement().attributes().size(), 0);
    EXPECT_EQ(document.documentElement().firstChildElement("midi-device").childNodes().size(), 0);
    MappingSet read;
    // An empty midi-map still counts as a successful load, unlike a missing one.
    EXPECT_TRUE(read.load(path("empty.xml"), dj::console_id()));
    EXPECT_TRUE(read.controls.isEmpty());
    EXPECT_TRUE(read.actions.isEmpty());
}

// Writes the rich set to the file that ORVANE_MAPPING_WRITE_TO names: run by
// SameDataGivesTheSameBytesInEveryProcess in child processes.
TEST_F(MappingFile, WriteForAnotherProcess)
{
    // The environment variable both selects the target file and marks this run as a child; without
    // it the test is skipped.
    const QString target = qEnvironmentVariable("ORVANE_MAPPING_WRITE_TO");
    if (target.isEmpty())
        GTEST_SKIP() << "run by SameDataGivesTheSameBytesInEveryProcess";
    // Sets the same empty hub entry as the parent so both sides write the same header.
    setHubHeader(midiIdentity(), dj::ConsoleMapping());
    MappingSet set = richMidiSet();
    ASSERT_TRUE(set.save(target, midiIdentity()));
}

TEST_F(MappingFile, SameDataGivesTheSameBytesInEveryProcess)
{
    // Inside a child this test skips itself, so children never spawn further children.
    if (!qEnvironmentVariableIsEmpty("ORVANE_MAPPING_WRITE_TO"))
        GTEST_SKIP();
    for (const char* name : {"one.xml", "two.xml"}) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ORVANE_MAPPING_WRITE_TO", path(name));
        // Without QT_HASH_SEED each child gets Qt's own random hash seed, so identical bytes show
        // the output does not depend on hash order.
        environment.remove("QT_HASH_SEED");
        child.setProcessEnvironment(environment);
        // Reruns this test binary, restricted to WriteForAnotherProcess, with the target set to
        // one.xml and then two.xml.
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=MappingFile.WriteForAnotherProcess"});
        // Gives each child up to 120 seconds; its standard output is shown if it exits with an
        // error.
        ASSERT_TRUE(child.waitForFinished(120000));
        ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    }
    setHubHeader(midiIdentity(), dj::ConsoleMapping());
    MappingSet set = richMidiSet();
    // The same data written in this process must match both children's bytes.
    ASSERT_TRUE(set.save(path("here.xml"), midiIdentity()));
    const QByteArray here = readFile(path("here.xml"));
    EXPECT_FALSE(here.isEmpty());
    EXPECT_EQ(readFile(path("one.xml")), here);
    EXPECT_EQ(readFile(path("two.xml")), here);
    EXPECT_TRUE(here.contains(QStringLiteral("Übersicht ✓ 日本語 🎛").toUtf8()));
}

TEST_F(MappingFile, FailedWritesKeepTheOldFile)
{
    const QByteArray old = "<!DOCTYPE VivoZI>\n<midi name=\"old\"/>\n";
    writeFile(path("keep.xml"), old);
    MappingSet set = richMidiSet();

    // A write that stops after a few bytes.
    dj::setMappingFileCommit([](const QString& target, const QByteArray& text) {
        QSaveFile file(target);
        return file.open(QIODevice::WriteOnly) && file.write(text.left(8)) == 8 && file.flush() && false;
    });
    EXPECT_FALSE(set.save(path("keep.xml"), midiIdentity()));
    EXPECT_EQ(readFile(path("keep.xml")), old);
    dj::setMappingFileCommit({});

    // A full disk, through the real writer: the file size limit stops it.
    {
        // Lowers the process's file size limit to 16 bytes for this scope so the real writer fails
        // part way.
        const orvane::test::FileSizeLimit limit(16);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(set.save(path("keep.xml"), midiIdentity()));
    }
    EXPECT_EQ(readFile(path("keep.xml")), old);
    // Hidden files are listed too, so a leftover temporary file of any name would show up here.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.xml"});

    // A target in a folder that does not exist fails, and no folder is created on the way.
    EXPECT_FALSE(set.save(path("no/such/folder/x.xml"), midiIdentity()));
    EXPECT_FALSE(QFileInfo::exists(path("no")));
    // A relative path is refused.
    EXPECT_FALSE(set.save("relative.xml", midiIdentity()));
    // Once nothing stands in the way, the same save replaces the old file.
    ASSERT_TRUE(set.save(path("keep.xml"), midiIdentity()));
    EXPECT_NE(readFile(path("keep.xml")), old);
}

TEST_F(MappingFile, NewFileOfAnEvilDeviceNameStaysInTheUserFolder)
{
    dj::console_id evil;
    // A device name with path separators, used when the save has neither a path nor a header.
    evil.names = QStringList{"../../evil"};
    MappingSet set;
    ASSERT_TRUE(set.save(QString(), evil));
    // The name is turned into a plain file name: here the slashes and the first dot become
    // underscores, so "../../evil" gives "_._.._evil.xml" inside the user mapping folder.
    const QString expected = dj::user_mapping_folder() + "/_._.._evil.xml";
    EXPECT_TRUE(QFileInfo(expected).isFile());
    // Found again for the same controller.
    EXPECT_EQ(dj::get_midi_device_file_path(evil, false), QFileInfo(expected).canonicalFilePath());
    // The file sits in the real user folder rather than the temporary directory, so it is removed
    // by hand.
    QFile::remove(expected);
}

}  // namespace
