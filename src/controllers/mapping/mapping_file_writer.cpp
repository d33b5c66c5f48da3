// Writing the containers of the mapping model as a mapping file.
#include "app/base/app_settings.h"
#include "controllers/mapping/action_string.h"
#include "controllers/mapping/mapping_file.h"
#include "controllers/mapping/mapping_file_finder.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QXmlStreamWriter>

#include <algorithm>
#include <optional>

namespace dj {

namespace {

// A function-local static, so the slot exists on first use. It stays empty, and the real commit is
// used, until setMappingFileCommit installs one.
MappingFileCommit& installedCommit()
{
    static MappingFileCommit commit;
    return commit;
}

// Lower-case hexadecimal without a prefix: 127 gives "7f", the form hexAttribute reads back.
QString hex(int value) { return QString::number(value, 16); }

QString pair(quint8 first, quint8 last) { return hex(first) + u'-' + hex(last); }

// Four upper-case digits with leading zeros: 0x4d8 gives "04D8".
QString fourDigits(quint16 id) { return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')).toUpper(); }

// pad_interval is written only when padAllowed, because only inputs read it back; any other type
// except interval is written as toggle.
QString typeText(ConsoleMessageType_enum type, bool padAllowed)
{
    if (type == CONSOLE_MESSAGE_interval)
        return QStringLiteral("interval");
    if (padAllowed && type == CONSOLE_MESSAGE_pad_interval)
        return QStringLiteral("pad_interval");
    return QStringLiteral("toggle");
}

void writeFlag(QXmlStreamWriter& xml, const QString& name, bool on)
{
    // A flag that is off writes nothing, which the reader takes as off.
    if (on)
        xml.writeAttribute(name, QStringLiteral("yes"));
}

void writeHidField(QXmlStreamWriter& xml, const HidMessage& field)
{
    xml.writeAttribute(QStringLiteral("rid"), QString::number(field.getReportID()));
    xml.writeAttribute(QStringLiteral("report-length"), QString::number(field.getReportLength()));
    xml.writeAttribute(QStringLiteral("bit-offset"), QString::number(field.getBitOffeset()));
    xml.writeAttribute(QStringLiteral("message-length"), QString::number(field.getBitLength()));
}

void writeInput(QXmlStreamWriter& xml, const InputConsoleMessage& input, bool hid)
{
    xml.writeStartElement(QStringLiteral("input"));
    xml.writeAttribute(QStringLiteral("type"), typeText(input.type, true));
    if (hid)
        writeHidField(xml, input.hidMessage);
    else
        xml.writeAttribute(QStringLiteral("message"), input.midiMessage.getText());
    // An incremental MIDI input writes its byte pairs in the "min-max" form readPair reads. A HID
    // one writes neither, so when read back its range is 0 and 127 and its pairs are derived from
    // that.
    if (input.incremental) {
        if (!hid) {
            xml.writeAttribute(QStringLiteral("min"), pair(input.leftMin, input.leftMax));
            xml.writeAttribute(QStringLiteral("max"), pair(input.rightMin, input.rightMax));
        }
        xml.writeAttribute(QStringLiteral("steps-per-turn"), QString::number(input.stepsPerTurn));
    } else {
        xml.writeAttribute(QStringLiteral("min"), hex(input.min));
        xml.writeAttribute(QStringLiteral("max"), hex(input.max));
    }
    writeFlag(xml, QStringLiteral("incremental"), input.incremental);
    writeFlag(xml, QStringLiteral("inverted"), input.inverted);
    writeFlag(xml, QStringLiteral("velocity"), input.velocity);
    // A zero repeat interval is left out; the reader's default is 0.
    if (input.repeatInterval != 0)
        xml.writeAttribute(QStringLiteral("repeat-interval"), QString::number(input.repeatInterval));
    xml.writeEndElement();
}

void writeLsbInput(QXmlStreamWriter& xml, const ConsoleMessage& lsb)
{
    xml.writeStartElement(QStringLiteral("lsbit-input"));
    xml.writeAttribute(QStringLiteral("type"), typeText(lsb.type, false));
    xml.writeAttribute(QStringLiteral("message"), lsb.midiMessage.getText());
    xml.writeAttribute(QStringLiteral("min"), hex(lsb.min));
    xml.writeAttribute(QStringLiteral("max"), hex(lsb.max));
    xml.writeEndElement();
}

void writeOutput(QXmlStreamWriter& xml, const OutputConsoleMessage& output, bool hid)
{
    xml.writeStartElement(QStringLiteral("output"));
    xml.writeAttribute(QStringLiteral("type"), typeText(output.type, false));
    if (hid)
        writeHidField(xml, output.hidMessage);
    else
        xml.writeAttribute(QStringLiteral("message"), output.midiMessage.getText());
    xml.writeAttribute(QStringLiteral("min"), hex(output.min));
    xml.writeAttribute(QStringLiteral("max"), hex(output.max));
    if (!output.name.isEmpty())
        xml.writeAttribute(QStringLiteral("name"), output.name);
    xml.writeEndElement();
}

void writeControl(QXmlStreamWriter& xml, const ConsoleControl& control, bool hid)
{
    xml.writeStartElement(QStringLiteral("control"));
    xml.writeAttribute(QStringLiteral("name"), control.name);
    // Only the first input and the first LSB input are written; the reader also takes only the
    // first of each.
    if (!control.inputs.isEmpty())
        writeInput(xml, control.inputs.first(), hid);
    if (!hid && !control.lsbInputs.isEmpty())
        writeLsbInput(xml, control.lsbInputs.first());
    for (const OutputConsoleMessage& output : control.outputs)
        writeOutput(xml, output, hid);
    xml.writeEndElement();
}

void writeRootAttributes(QXmlStreamWriter& xml, const console_id& id, const QString& sysex,
                         const ConsoleMapping* header)
{
    // Each identity attribute is left out when it is empty or 0, which load_midi_id_from_xml then
    // leaves at its empty value.
    if (!id.names.isEmpty())
        xml.writeAttribute(QStringLiteral("name"), id.names.join(u'|'));
    if (id.vid != 0)
        xml.writeAttribute(QStringLiteral("vid"), fourDigits(id.vid));
    if (id.pid != 0)
        xml.writeAttribute(QStringLiteral("pid"), fourDigits(id.pid));
    const QString pattern = sysex.isEmpty() ? id.sysex : sysex;
    if (!pattern.isEmpty())
        xml.writeAttribute(QStringLiteral("sysex"), pattern);
    if (id.hid)
        xml.writeAttribute(QStringLiteral("hid"), QStringLiteral("1"));
    // With a header all three texts are written, empty ones too; readMappingHeaderTexts ignores
    // the empty ones.
    if (header) {
        xml.writeAttribute(QStringLiteral("map-name"), header->mapName);
        xml.writeAttribute(QStringLiteral("description"), header->description);
        xml.writeAttribute(QStringLiteral("version"), header->version);
    }
}

// True when a binding names the control, without regard to case.
bool isBound(const QString& name, const QList<ConsoleAction>& actions)
{
    // This scans all bindings for each control name.
    return std::any_of(actions.cbegin(), actions.cend(), [&name](const ConsoleAction& a) {
        return a.control_name().compare(name, Qt::CaseInsensitive) == 0;
    });
}

// The hub's header of the controller, looked up without inserting.
std::optional<ConsoleMapping> hubHeader(const console_id& id)
{
    // The header is returned by value, so it outlives the read call.
    return global_settings.controller_mappings.read(
        [&id](const SlowMap<console_id, ConsoleMapping>& map) -> std::optional<ConsoleMapping> {
            if (!map.contains(id))
                return std::nullopt;
            return map.value(id);
        });
}

QByteArray documentText(const QString& picture, const QString& sysex, const QStringList& on_start,
                        const QStringList& on_exit, const QHash<QString, ConsoleControl>& controls,
                        const QList<ConsoleAction>& actions, bool master, const console_id& id,
                        const ConsoleMapping* header)
{
    QByteArray text;
    QXmlStreamWriter xml(&text);
    // The indent is one space. Attributes are written in call order and the controls are sorted
    // below, so equal data gives equal bytes.
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeDTD(QStringLiteral("<!DOCTYPE VivoZI>"));
    xml.writeStartElement(QStringLiteral("midi"));
    writeRootAttributes(xml, id, sysex, header);
    xml.writeTextElement(QStringLiteral("picture"), picture);
    for (const QString& line : on_start)
        xml.writeTextElement(QStringLiteral("onstart"), line);
    for (const QString& line : on_exit)
        xml.writeTextElement(QStringLiteral("onexit"), line);
    if (master) {
        xml.writeStartElement(QStringLiteral("master"));
        xml.writeAttribute(QStringLiteral("value"), QStringLiteral("true"));
        xml.writeEndElement();
    }

    xml.writeStartElement(QStringLiteral("midi-device"));
    // QHash order can vary from run to run, so the names are sorted. The sort compares code units
    // and counts case: "Zoom" comes before "play".
    QStringList names = controls.keys();
    std::sort(names.begin(), names.end());
    for (const QString& name : names) {
        // Unbound controls are dropped, so saving removes any control that no binding uses.
        if (isBound(name, actions))
            writeControl(xml, controls.value(name), id.hid);
    }
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("midi-map"));
    // Bindings keep their list order.
    for (const ConsoleAction& action : actions) {
        xml.writeStartElement(QStringLiteral("map"));
        xml.writeAttribute(QStringLiteral("name"), action.control_name());
        xml.writeAttribute(QStringLiteral("action"), get_string_from_midi_action(action));
        if (!action.output_enabled)
            xml.writeAttribute(QStringLiteral("output-disabled"), QStringLiteral("1"));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    // The writer starts a formatted document type on a line of its own.
    if (text.startsWith('\n'))
        text.remove(0, 1);
    // The file ends with a newline after the closing tag.
    text.append('\n');
    return text;
}

}  // namespace

bool commitMappingFile(const QString& path, const QByteArray& text)
{
    QSaveFile file(path);
    // Without the direct-write fallback, a folder where no temporary file can be made makes open
    // fail instead of writing the target in place, so the old file is never partly overwritten.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug() << "could not write the mapping file" << path << file.errorString();
        return false;
    }
    // The flush before the commit: a small file's refused write shows only
    // there, and the commit would replace the old file with a cut one.
    if (file.write(text) != text.size() || !file.flush()) {
        qDebug() << "could not write the mapping file" << path << file.errorString();
        // The temporary file is discarded and the target stays as it was.
        file.cancelWriting();
        return false;
    }
    // The commit replaces the target with the temporary file; when it fails, the target is left as
    // it was.
    if (!file.commit()) {
        qDebug() << "could not write the mapping file" << path << file.errorString();
        return false;
    }
    return true;
}

void setMappingFileCommit(MappingFileCommit commit) { installedCommit() = std::move(commit); }

bool writeMappingFileText(const QString& path, const QByteArray& text)
{
    const MappingFileCommit& commit = installedCommit();
    // An installed commit is used in place of the real one, never alongside it.
    return commit ? commit(path, text) : commitMappingFile(path, text);
}

bool save_midi_device(QString& picture, QString& sysex, QStringList& on_start, QStringList& on_exit,
                      QHash<QString, ConsoleControl>& controls, QList<ConsoleAction>& actions, bool& master,
                      console_id id, QString path, ConsoleMapping* header)
{
    const std::optional<ConsoleMapping> known = hubHeader(id);
    const ConsoleMapping* written = nullptr;
    // A header is written only when the hub knows the controller. A given header without a hub
    // entry is not written, and without a given header the hub's copy is used.
    if (known)
        written = header ? header : &*known;
    const QByteArray text = documentText(picture, sysex, on_start, on_exit, controls, actions, master, id, written);

    // With a header, its filePath is the target even when it is empty, and an empty target then
    // fails below. The finder is asked only when no header is given; it may return an existing
    // file in the application folder, which is then replaced.
    QString target = header ? header->filePath : path;
    if (!header && target.isEmpty())
        target = get_midi_device_file_path(id, true);
    // Relative paths are refused, so the file is never written relative to the working folder.
    if (target.isEmpty() || QFileInfo(target).isRelative()) {
        qDebug() << "could not write the mapping file: no folder in the path" << target;
        return false;
    }
    return writeMappingFileText(target, text);
}

}  // namespace dj
