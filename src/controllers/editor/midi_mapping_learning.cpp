// Learning in mapping mode: a message of the edited controller selects its
// binding or makes a new control and binding for it, and tells a button from
// a fader or an encoder by its values; a skin control operated gives the
// current binding its action; "Learn" counts the steps of one encoder turn.
#include "app/vocabulary/vocabulary.h"
#include "controllers/editor/mapping_mode_rules.h"
#include "controllers/editor/mapping_mode_texts.h"
#include "controllers/editor/midi_mapping_widget.h"
#include "controllers/mapping/mapping_action.h"
#include "controllers/types/mapping_data.h"
#include "controllers/types/midi_message_parser.h"
#include "ui_MidiMappingUI.h"

#include <QtWidgets/QMessageBox>

#include <algorithm>

#include <cstdlib>

namespace dj {

namespace {

constexpr unsigned int kMessageBits = 0xFFFFFFu;
constexpr unsigned int kControlBits = 0xFFFFu;  // status and first data byte

bool between(int value, int first, int last)
{
    return value >= std::min(first, last) && value <= std::max(first, last);
}

// The turn count's change for one value of an encoder: up by the steps of
// an increment code, down by those of a decrement code.
int turnSteps(const InputConsoleMessage& input, int value)
{
    if (between(value, input.rightMin, input.rightMax))
        return std::abs(value - input.rightMin) + 1;
    if (between(value, input.leftMin, input.leftMax))
        return -(std::abs(value - input.leftMin) + 1);
    return 0;
}

void showModalBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.exec();
}

}  // namespace

void midi_mapping_widget::receive_midi_control_learn(console_id devID, qint32 message)
{
    if (!listening || !mapping || !(devID == mapping->id))
        return;
    const unsigned int wire = unsigned(message) & kMessageBits;
    const int value = int((wire >> 16) & 0xFFu);
    if (learning) {
        const ConsoleAction* binding = currentBinding();
        if (binding && !binding->control.inputs.isEmpty() && int(wire & kControlBits) == learnedKey)
            turnCount += turnSteps(binding->control.inputs.first(), value);
        return;
    }
    for (qsizetype row = 0; row < mapping->actions.size(); ++row) {
        const ConsoleControl& control = mapping->actions[row].control;
        if (!control.inputs.isEmpty() && control.inputs.first().midiMessage.match(wire, -1) != -1) {
            selectLearnedRow(int(row), value);
            return;
        }
    }
    learnControl(wire, value);
}

void midi_mapping_widget::selectLearnedRow(int row, int value)
{
    table()->selectRow(row);
    ConsoleAction& binding = mapping->actions[row];
    const bool changed = detectMIDICoontrolType(value, binding.control.inputs.first());
    const auto entry = mapping->controls.find(binding.control.name);
    if (entry != mapping->controls.end() && !entry->inputs.isEmpty())
        detectMIDICoontrolType(value, entry->inputs.first());
    if (!changed)
        return;
    repaintTable();
    updateAdvancedEditor();
}

void midi_mapping_widget::learnControl(unsigned int wire, int value)
{
    InputConsoleMessage input;
    input.midiMessage = MidiMessageParser(midi_endian_reverse(wire));
    detectMIDICoontrolType(value, input);
    ConsoleControl control;
    control.name = input.midiMessage.getText();
    control.inputs.append(input);
    appendBinding(control);
}

// Counts the steps of one full turn while the box is open: the box's own
// event loop delivers the controller's queued messages.
void midi_mapping_widget::receivedLearnCliked()
{
    const ConsoleAction* binding = currentBinding();
    if (!binding || binding->control.inputs.isEmpty())
        return;
    learning = true;
    learnedKey = int(binding->control.inputs.first().midiMessage.getValue() & kControlBits);
    turnCount = 0;
    showModalBox(this, QMessageBox::Information, tr("Encoder learning"),
                 tr("Please perform a full turn of the wheel then press Ok"));
    learning = false;
    // A turn that sent nothing (Learn pressed by mistake) keeps the steps
    // the input had: with none, the input would ignore every turn.
    const unsigned int steps = unsigned(std::abs(turnCount));
    if (steps == 0)
        return;
    editInput([steps](InputConsoleMessage& input) { input.stepsPerTurn = steps; });
    ui->_speedSlider->setValue(int(std::min(steps, 2000u)));
}

void midi_mapping_widget::receive_control_learn(UIActionEnum action, int channel, control_value value)
{
    ConsoleAction* binding = listening ? currentBinding() : nullptr;
    if (!binding)
        return;
    const int type = getMappingControlType(binding->control);
    for (const MappingAction& entry : globalMappingActionList) {
        if (entry.action == action && entry.actionValue.kind == value.kind && entry.controlType == type) {
            binding->action = action;
            binding->channel = channel;
            binding->value = value;
            repaintTable();
            updateAdvancedEditor();
            return;
        }
    }
    const int row = int(action);
    const QString help =
        row >= 0 && row < UIActionCount ? QString::fromUtf8(UIActions[size_t(row)].description) : QString();
    const QString typeName = type >= 0 && type < int(MappingControlTypes.size())
                                 ? QString::fromLatin1(MappingControlTypes[size_t(type)].name)
                                 : QString();
    showModalBox(this, QMessageBox::Critical, tr("Mapping error"),
                 tr("Action \"%1\" can not be mapped on \"%2\" controls.").arg(help, typeName));
}

}  // namespace dj
