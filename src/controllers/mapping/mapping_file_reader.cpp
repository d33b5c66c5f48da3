// Reading a mapping file into the containers of the mapping model.
#include "controllers/mapping/action_string.h"
#include "controllers/mapping/mapping_document.h"
#include "controllers/mapping/mapping_file.h"

#include <QtCore/QDebug>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>
#include <QtXml/QDomNodeList>

namespace dj {

namespace {

// A hexadecimal attribute: `absent` when missing, `unreadable` when its text
// (surrounding blanks removed) does not read.
int hexAttribute(const QDomElement& e, const QString& name, int absent, int unreadable)
{
    // An attribute that is present but empty does not read, so it gives `unreadable`, not
    // `absent`.
    if (!e.hasAttribute(name))
        return absent;
    bool ok = false;
    const int value = e.attribute(name).trimmed().toInt(&ok, 16);
    return ok ? value : unreadable;
}

bool flagAttribute(const QDomElement& e, const QString& name)
{
    // Only "yes", after trimming, turns a flag on; "true" or "1" leave it off.
    return e.attribute(name).trimmed() == QLatin1String("yes");
}

QString typeAttribute(const QDomElement& e) { return e.attribute(QStringLiteral("type")).trimmed(); }

// "interval" gives 1, anything else 0 (LSB inputs and outputs).
ConsoleMessageType_enum messageType(const QDomElement& e)
{
    // So "pad_interval" on an LSB input or an output reads back as toggle.
    return typeAttribute(e) == QLatin1String("interval") ? CONSOLE_MESSAGE_interval : CONSOLE_MESSAGE_toggle;
}

// The four HID attributes, each set only when it reads as a decimal number.
void readHidField(const QDomElement& e, HidMessage& field)
{
    bool ok = false;
    int value = e.attribute(QStringLiteral("rid")).toInt(&ok, 10);
    if (ok)
        field.setReportID(value);
    value = e.attribute(QStringLiteral("report-length")).toInt(&ok, 10);
    if (ok)
        field.setReportLength(value);
    value = e.attribute(QStringLiteral("bit-offset")).toInt(&ok, 10);
    if (ok)
        field.setBitOffeset(value);
    value = e.attribute(QStringLiteral("message-length")).toInt(&ok, 10);
    if (ok)
        field.setBitLength(value);
}

// A relative input's byte pair "first-last"; `fallback` unless it has
// exactly two parts.
void readPair(const QDomElement& e, const QString& name, quint8& first, quint8& last, quint8 fallbackFirst,
              quint8 fallbackLast)
{
    // Example: "7f-40" gives 0x7F and 0x40, while "7f" or "1-2-3" give the fallbacks. A part that
    // does not read as hexadecimal gives 0, and only the low byte of a larger number is kept.
    const QStringList parts = e.attribute(name).split(u'-');
    if (parts.size() != 2) {
        first = fallbackFirst;
        last = fallbackLast;
        return;
    }
    first = quint8(parts[0].trimmed().toUInt(nullptr, 16) & 0xFF);
    last = quint8(parts[1].trimmed().toUInt(nullptr, 16) & 0xFF);
}

// A decimal text with nothing around it; 0 when it does not read.
int untrimmedDecimal(const QString& text)
{
    // Example: "250" gives 250, while " 250" gives 0.
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return 0;
    return text.toInt(nullptr, 10);
}

unsigned int stepsPerTurn(const QDomElement& e)
{
    // A missing attribute gives 128; one that does not read gives 0.
    return e.attribute(QStringLiteral("steps-per-turn"), QStringLiteral("128")).trimmed().toUInt(nullptr, 10);
}

// The pairs of an incremental HID input from its range: with h half the
// range, the min pair is (max, min + h + 1) and the max pair (min + 1, min + h).
void derivePairs(InputConsoleMessage& input)
{
    const qint64 low = input.min;
    // Worked example: min 0 and max 127 give h 63, so the min pair is (0x7F, 0x40) and the max
    // pair is (0x01, 0x3F). These are the same pairs a MIDI input gets when its own are missing.
    // Sums are taken in 64 bits and then cut to one byte.
    const qint64 h = (qint64(input.max) - low) / 2;
    input.leftMin = quint8(qint64(input.max) & 0xFF);
    input.leftMax = quint8((low + h + 1) & 0xFF);
    input.rightMin = quint8((low + 1) & 0xFF);
    input.rightMax = quint8((low + h) & 0xFF);
}

InputConsoleMessage readInput(const QDomElement& e, bool hid)
{
    InputConsoleMessage input;
    input.incremental = flagAttribute(e, QStringLiteral("incremental"));
    // A MIDI incremental input carries byte pairs in "min" and "max"; a HID one carries a plain
    // range, from which the pairs are derived further down.
    if (!input.incremental || hid) {
        input.min = hexAttribute(e, QStringLiteral("min"), 0, 0);
        // A missing "max" gives 127, but one that does not read gives 0.
        input.max = hexAttribute(e, QStringLiteral("max"), 127, 0);
    } else {
        readPair(e, QStringLiteral("min"), input.leftMin, input.leftMax, 0x7F, 0x40);
        readPair(e, QStringLiteral("max"), input.rightMin, input.rightMax, 0x01, 0x3F);
        input.stepsPerTurn = stepsPerTurn(e);
    }

    const QString type = typeAttribute(e);
    // Velocity is read only for pad_interval, inverted for pad_interval and interval, and the
    // repeat interval only for toggle. Any other type text, a missing one included, makes a
    // toggle.
    if (type == QLatin1String("pad_interval")) {
        input.type = CONSOLE_MESSAGE_pad_interval;
        input.velocity = flagAttribute(e, QStringLiteral("velocity"));
        input.inverted = flagAttribute(e, QStringLiteral("inverted"));
    } else if (type == QLatin1String("interval")) {
        input.type = CONSOLE_MESSAGE_interval;
        input.inverted = flagAttribute(e, QStringLiteral("inverted"));
    } else {
        input.type = CONSOLE_MESSAGE_toggle;
        input.repeatInterval = untrimmedDecimal(e.attribute(QStringLiteral("repeat-interval"), QStringLiteral("0")));
    }

    if (hid) {
        readHidField(e, input.hidMessage);
        // The pairs are derived only after the range above has been read; steps per turn is read
        // here because the MIDI branch above is not taken for HID.
        if (input.incremental) {
            derivePairs(input);
            input.stepsPerTurn = stepsPerTurn(e);
        }
    } else {
        input.midiMessage = e.attribute(QStringLiteral("message"));
    }
    return input;
}

ConsoleMessage readLsbInput(const QDomElement& e)
{
    ConsoleMessage message;
    message.min = hexAttribute(e, QStringLiteral("min"), 0, 0);
    // Unlike the input and output readers, an unreadable "max" here gives 127.
    message.max = hexAttribute(e, QStringLiteral("max"), 127, 127);
    message.type = messageType(e);
    message.midiMessage = e.attribute(QStringLiteral("message"));
    return message;
}

OutputConsoleMessage readOutput(const QDomElement& e, bool hid)
{
    OutputConsoleMessage output;
    output.min = hexAttribute(e, QStringLiteral("min"), 0, 0);
    output.max = hexAttribute(e, QStringLiteral("max"), 127, 0);
    output.type = messageType(e);
    if (hid)
        readHidField(e, output.hidMessage);
    else
        output.midiMessage = e.attribute(QStringLiteral("message"));
    output.name = e.attribute(QStringLiteral("name"));
    return output;
}

// A child node of "midi-device": whatever it is, a control (a node that is
// not an element gives a control with an empty name and no messages).
ConsoleControl readControl(const QDomNode& node, bool hid)
{
    const QDomElement e = node.toElement();
    ConsoleControl control;
    control.name = e.attribute(QStringLiteral("name"));
    // elementsByTagName searches all descendants, so the first "input" at any depth under the
    // control is taken and any later ones are left out.
    const QDomElement input = e.elementsByTagName(QStringLiteral("input")).item(0).toElement();
    if (!input.isNull())
        control.inputs.append(readInput(input, hid));
    const QDomElement lsb = e.elementsByTagName(QStringLiteral("lsbit-input")).item(0).toElement();
    // LSB inputs are read for MIDI only; for HID the element is ignored.
    if (!hid && !lsb.isNull())
        control.lsbInputs.append(readLsbInput(lsb));
    // Every output is kept, in document order.
    const QDomNodeList outputs = e.elementsByTagName(QStringLiteral("output"));
    for (int i = 0; i < outputs.size(); ++i)
        control.outputs.append(readOutput(outputs.item(i).toElement(), hid));
    return control;
}

ConsoleAction readBinding(const QDomElement& map, const ConsoleControl& control)
{
    ConsoleAction binding;
    UIChannelIdEnum channel = CHANNEL_default;
    // Each condition starts at -1 and stays -1 unless get_midi_action_from_string sets it.
    int conditions[4] = {-1, -1, -1, -1};
    get_midi_action_from_string(map.attribute(QStringLiteral("action")), binding.action, channel, binding.value,
                                conditions, binding.takeover);
    binding.channel = channel;
    for (int i = 0; i < 4; ++i)
        binding.conditions[std::size_t(i)] = conditions[i];
    binding.control = control;
    binding.last_output_value = -1;
    bool ok = false;
    // An "output-disabled" above 0 turns output off; "0", a missing attribute or text that does
    // not read leave it on.
    const int disabled = map.attribute(QStringLiteral("output-disabled")).toInt(&ok, 10);
    binding.output_enabled = !(ok && disabled > 0);
    return binding;
}

QStringList elementTexts(const QDomElement& root, const QString& tag)
{
    QStringList texts;
    const QDomNodeList nodes = root.elementsByTagName(tag);
    for (int i = 0; i < nodes.size(); ++i)
        texts.append(nodes.item(i).toElement().text());
    return texts;
}

}  // namespace

bool load_midi_device(QString& picture, QString& sysex, QStringList& on_start, QStringList& on_exit,
                      QHash<QString, ConsoleControl>& controls, QList<ConsoleAction>& actions, ConsoleMapping& header,
                      bool& master, console_id id, QString path, bool update_header)
{
    Q_UNUSED(sysex);
    QDomDocument document;
    if (!readMappingDocument(path, document).parsed())
        return false;
    const QDomElement root = document.documentElement();

    // The header is built whole before it is assigned, so with update_header the caller's header
    // is replaced entirely, fields not read from the file included.
    ConsoleMapping read;
    read.filePath = path;
    read.id = id;
    readMappingHeaderTexts(root, read);
    if (update_header)
        header = read;

    // Only the first "picture" counts, found at any depth; without one, `picture` keeps its value.
    const QDomNodeList pictures = root.elementsByTagName(QStringLiteral("picture"));
    if (!pictures.isEmpty())
        picture = pictures.item(0).toElement().text();

    const QDomNodeList masters = root.elementsByTagName(QStringLiteral("master"));
    if (masters.isEmpty())
        master = false;
    else if (masters.item(0).toElement().attribute(QStringLiteral("value")) == QLatin1String("true"))
        master = true;

    // Every "onstart" and "onexit" at any depth is appended in document order, after the lines
    // already held.
    on_start.append(elementTexts(root, QStringLiteral("onstart")));
    on_exit.append(elementTexts(root, QStringLiteral("onexit")));

    const QDomNode device = root.elementsByTagName(QStringLiteral("midi-device")).item(0);
    if (device.isNull())
        return false;
    // Every child node counts, comments included. A later control with the same name replaces the
    // earlier one, and all nodes that are not elements land under the empty name.
    for (QDomNode node = device.firstChild(); !node.isNull(); node = node.nextSibling()) {
        ConsoleControl control = readControl(node, id.hid);
        const QString name = control.name;
        controls.insert(name, std::move(control));
    }

    const QDomNode map = root.elementsByTagName(QStringLiteral("midi-map")).item(0);
    if (map.isNull())
        return false;
    for (QDomNode node = map.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement e = node.toElement();
        const QString name = e.attribute(QStringLiteral("name"));
        // The lookup is by exact name, so case counts here, and it also finds controls the caller
        // held before this file was read.
        const auto control = controls.constFind(name);
        if (control == controls.constEnd()) {
            qDebug() << "No MIDI control named" << name;
            continue;
        }
        // Bindings are appended in map order, and one control may be bound many times.
        actions.append(readBinding(e, *control));
    }
    return true;
}

}  // namespace dj
