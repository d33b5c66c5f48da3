/*
 * Builds the controller editor's binding dialogs on made-up bindings for screenshots.
 * bindingDialog picks a builder by scene name. pitchFader and jogWheel assemble a sample control
 * that is handed to the MIDI or HID control dialog. valueDialog opens the value dialog on static
 * state, and monitorDialog feeds messages into a MIDI monitor. isBindingDialogScene must accept
 * exactly the names that bindingDialog handles.
 */
#include "binding_dialog_scenes.h"

#include "controllers/editor/hid_message_edit.h"
#include "controllers/editor/midi_debug_widget.h"
#include "controllers/editor/midi_message_edit.h"
#include "controllers/editor/value_edit.h"

#include <QtWidgets/QLineEdit>

#include <array>

namespace screenshots {

namespace {

dj::MidiMessageParser pattern(const char* text)
{
    // The pattern is set by assigning its text to the parser.
    dj::MidiMessageParser parsed;
    parsed = QString::fromLatin1(text);
    return parsed;
}

// Deck 1's pitch fader with its low byte and two LEDs.
dj::ConsoleControl pitchFader()
{
    dj::ConsoleControl control;
    control.name = QStringLiteral("Pitch A");
    dj::InputConsoleMessage input;
    input.type = dj::CONSOLE_MESSAGE_interval;
    input.midiMessage = pattern("B{channel1} 07 {value}");
    input.inverted = true;
    control.inputs = {input};
    dj::ConsoleMessage lsb;
    lsb.midiMessage = pattern("B{channel1} 27 {value}");
    control.lsbInputs = {lsb};
    dj::OutputConsoleMessage centre;
    centre.type = dj::CONSOLE_MESSAGE_interval;
    centre.midiMessage = pattern("90 4A {value}");
    centre.name = QStringLiteral("centre LED");
    dj::OutputConsoleMessage range;
    range.midiMessage = pattern("90 4B 7F");
    range.name = QStringLiteral("range LED");
    control.outputs = {centre, range};
    return control;
}

// A HID jog wheel: an incremental input in report 1 and its ring LED.
dj::ConsoleControl jogWheel()
{
    dj::ConsoleControl control;
    control.name = QStringLiteral("Jog A");
    dj::InputConsoleMessage input;
    input.type = dj::CONSOLE_MESSAGE_interval;
    input.incremental = true;
    input.stepsPerTurn = 256;
    input.hidMessage.setReportID(1);
    // The input reads 8 bits starting at bit 16 of report 1, so max is 255, the largest 8-bit
    // value.
    input.hidMessage.setBitOffeset(16);
    input.hidMessage.setBitLength(8);
    input.max = 255;
    control.inputs = {input};
    dj::OutputConsoleMessage ring;
    // The ring writes 8 bits at bit offset 40 of report 2, which has a report length of 32, with
    // values up to 127.
    ring.hidMessage.setReportID(2);
    ring.hidMessage.setReportLength(32);
    ring.hidMessage.setBitOffeset(40);
    ring.hidMessage.setBitLength(8);
    ring.max = 127;
    control.outputs = {ring};
    return control;
}

// Deck 1's pitch set to 64 while condition 1 is 2 and the button is held;
// the dialog edits these for the life of the program.
std::unique_ptr<QDialog> valueDialog(QWidget* parent)
{
    // These are function-local statics because value_edit receives raw pointers to them. They
    // outlive every dialog, and edits made in one dialog are still there when the scene is built
    // again in the same run.
    static dj::UIActionEnum action = dj::ACTION_pitch;
    static dj::UIChannelIdEnum channel = dj::CHANNEL_deck1;
    static dj::control_value value = [] {
        dj::control_value v;
        v.kind = dj::VALUE_set;
        v.value = 64;
        v.temporary = true;
        return v;
    }();
    static std::array<int, 4> conditions{2, -1, -1, -1};
    return std::make_unique<dj::value_edit>(&action, &channel, &value, conditions.data(), parent);
}

// The monitor of "Deck A" after a few presses and a fader move, with half a
// message typed.
std::unique_ptr<QDialog> monitorDialog(QWidget* parent)
{
    dj::console_id deck;
    deck.names = QStringList{QStringLiteral("Deck A")};
    auto monitor = std::make_unique<dj::midiDebugWidget>(deck, parent);
    // Each pair is a message and its time stamp, passed to the monitor in increasing stamp order.
    const int messages[][2] = {{0x7F0190, 4096}, {0x000190, 4230}, {0x4007B0, 4391}, {0x4207B0, 4402},
                               {0x7F0290, 5120}, {0x000290, 5188}};
    for (const auto& [message, stamp] : messages)
        monitor->receive_midi_input(deck, message, stamp);
    // The line edit is looked up by object name. If no child has that name, no text is typed and
    // the monitor is still returned.
    if (auto* line = monitor->findChild<QLineEdit*>(QStringLiteral("_inputLineEdit")))
        line->setText(QStringLiteral("90 3c"));
    // Converting to unique_ptr<QDialog> here requires midiDebugWidget to derive from QDialog.
    return monitor;
}

}  // namespace

bool isBindingDialogScene(const QString& scene)
{
    return scene == QLatin1String("value-edit") || scene == QLatin1String("midi-control") ||
           scene == QLatin1String("hid-control") || scene == QLatin1String("midi-monitor");
}

std::unique_ptr<QDialog> bindingDialog(const QString& scene, QWidget* parent)
{
    if (scene == QLatin1String("value-edit"))
        return valueDialog(parent);
    if (scene == QLatin1String("midi-control"))
        return std::make_unique<dj::midi_message_edit>(pitchFader(), parent);
    if (scene == QLatin1String("hid-control"))
        return std::make_unique<dj::hid_message_edit>(jogWheel(), parent);
    if (scene == QLatin1String("midi-monitor"))
        return monitorDialog(parent);
    // Any other name, including one that differs only in case, gives null.
    return nullptr;
}

}  // namespace screenshots
