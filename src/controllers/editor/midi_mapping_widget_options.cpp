// The MIDI options of the current binding: control type, encoder encoding or
// inversion, takeover, speed, conditions and the LED flag.
#include "controllers/editor/mapping_mode_texts.h"
#include "controllers/editor/midi_mapping_widget.h"
#include "controllers/types/mapping_data.h"
#include "ui_MidiMappingUI.h"

namespace dj {

namespace {

// The control type list's entries in list order; the handlers compare that list's indexes with
// these directly.
enum ShownType { kButton = 0, kFader = 1, kEncoder = 2 };

// Encoder byte ranges: command entry 0 sets left 0x01..0x3F and right 0x7F..0x40, entry 1 swaps
// the two halves, matching the text of the first two command entries.
constexpr quint8 kLow = 0x01;
constexpr quint8 kLowEnd = 0x3F;
constexpr quint8 kHigh = 0x7F;
constexpr quint8 kHighEnd = 0x40;

// An incremental input shows as an encoder whatever its message type; otherwise only an interval
// message is a fader, and every other type, pad interval included, shows as a button.
ShownType shownType(const InputConsoleMessage& input)
{
    if (input.incremental)
        return kEncoder;
    return input.type == CONSOLE_MESSAGE_interval ? kFader : kButton;
}

// The command list's entry for the encoding an encoder input holds; -1 when
// it holds neither.
int encodingIndex(const InputConsoleMessage& input)
{
    // Only leftMin is read: an input with leftMin 0x7F reads as entry 1 whatever its other three
    // bounds hold.
    if (input.leftMin == kLow)
        return 0;
    if (input.leftMin == kHigh)
        return 1;
    return -1;
}

}  // namespace

void midi_mapping_widget::updateAdvancedEditor()
{
    const ConsoleAction* binding = currentBinding();
    if (!binding)
        return;
    // showing stays set across all the widget updates below, so the change signals they raise
    // write nothing back into the binding.
    showing = true;
    showConditions(*binding);
    ui->_takeoverCheckBox->setChecked(binding->takeover);
    ui->_ledOutputCheckBox->setChecked(binding->output_enabled);
    showInput(*binding);
    showOutputRows(*binding);
    showActionOptions(*binding);
    showing = false;
}

void midi_mapping_widget::showConditions(const ConsoleAction& binding)
{
    QComboBox* const boxes[] = {ui->_condition1ComboBox, ui->_condition2ComboBox, ui->_condition3ComboBox,
                                ui->_condition4ComboBox};
    for (int slot = 0; slot < 4; ++slot) {
        // Conditions are stored one below their list entry: condition -1 shows entry 0 and
        // condition 2 shows entry 3; a value whose entry is outside the list clears the box to no
        // selection.
        const int index = binding.conditions[size_t(slot)] + 1;
        boxes[slot]->setCurrentIndex(index >= 0 && index < boxes[slot]->count() ? index : -1);
    }
}

void midi_mapping_widget::showInput(const ConsoleAction& binding)
{
    if (binding.control.inputs.isEmpty()) {
        ui->_inputWidget->hide();
        return;
    }
    const InputConsoleMessage& input = binding.control.inputs.first();
    // The slider tops out at 2000 here, so 5000 steps per turn shows as 2000; the label is set
    // directly because the slider signals nothing when it already holds that value.
    ui->_speedSlider->setValue(int(std::min<unsigned int>(input.stepsPerTurn, 2000)));
    ui->_speedLabel->setText(QString::number(ui->_speedSlider->value()));
    ui->_inputWidget->show();
    ui->_controlTypeComboBox->setCurrentIndex(shownType(input));
    showControlType(shownType(input), input);
}

void midi_mapping_widget::showControlType(int type, const InputConsoleMessage& input)
{
    // Restored rather than cleared: from showInput the flag must stay set for the rest of
    // updateAdvancedEditor, while from receivedInputTypeChanged it must drop back. Meanwhile,
    // clearing and refilling the command list raises index changes that would otherwise be written
    // into the input.
    const bool wasShowing = showing;
    showing = true;
    QComboBox* commands = ui->_commandTypeComboBox;
    commands->clear();
    if (type == kFader) {
        commands->addItems({QStringLiteral("Default"), QStringLiteral("Inverted")});
        commands->setCurrentIndex(input.inverted ? 1 : 0);
    } else if (type == kEncoder) {
        commands->addItems(
            {QStringLiteral("01h->3Fh 7fh->40h"), QStringLiteral("7fh->40h 01h->3Fh"), QStringLiteral("Absolute")});
        commands->setCurrentIndex(std::max(encodingIndex(input), 0));
    }
    commands->setVisible(type != kButton);
    ui->_takeoverCheckBox->setVisible(type == kFader);
    ui->_advancedSizeLabel->setVisible(type == kEncoder);
    ui->_advancedSizeLineEdit->setVisible(type == kEncoder);
    showing = wasShowing;
}

bool midi_mapping_widget::editInput(const std::function<void(InputConsoleMessage&)>& edit)
{
    ConsoleAction* binding = currentBinding();
    if (!binding || binding->control.inputs.isEmpty())
        return false;
    edit(binding->control.inputs.first());
    // The same edit goes to the mapping's control of that name so the two copies agree; when that
    // control is missing or has no input, only the binding changes and true is still returned.
    const auto entry = mapping->controls.find(binding->control.name);
    if (entry != mapping->controls.end() && !entry->inputs.isEmpty())
        edit(entry->inputs.first());
    return true;
}

// A type chosen by hand: a button or fader gets the range 0..127; an encoder
// without steps per turn gets 128, and the first encoding unless it holds
// one of the two.
void midi_mapping_widget::receivedInputTypeChanged(int newType)
{
    if (showing || newType < 0)
        return;
    const bool edited = editInput([newType](InputConsoleMessage& input) {
        // Example: choosing a button gives a toggle, not incremental, range 0..127; choosing an
        // encoder keeps an interval message and its steps per turn, setting 128 only when they are
        // zero.
        input.type = CONSOLE_MESSAGE_interval;
        input.incremental = newType == kEncoder;
        if (newType == kButton)
            input.type = CONSOLE_MESSAGE_toggle;
        if (newType != kEncoder) {
            input.min = 0;
            input.max = 127;
        } else if (input.stepsPerTurn == 0) {
            input.stepsPerTurn = 128;
        }
    });
    if (!edited)
        return;
    const InputConsoleMessage input = currentBinding()->control.inputs.first();
    showControlType(newType, input);
    // The first encoding is written through the command handler, which reads the control type box;
    // that box already shows the encoder, since this handler follows its change.
    if (newType == kEncoder && encodingIndex(input) < 0)
        receivedCommandTypeChanged(0);
    // The table is painted from the binding list, so the row's shown type changes only after a
    // repaint.
    table()->viewport()->update();
    const int action = int(currentBinding()->action);
    // The category is looked up only for an action inside UIActions; other values leave the action
    // options as they were.
    if (action >= 0 && action < UIActionCount)
        categoryChanged(UIActions[size_t(action)].category);
}

void midi_mapping_widget::receivedCommandTypeChanged(int index)
{
    if (showing || index < 0)
        return;
    const int type = ui->_controlTypeComboBox->currentIndex();
    // Encoding entries apply only to encoders and inversion only to faders; a button's input is
    // left unchanged.
    editInput([type, index](InputConsoleMessage& input) {
        if (type == kEncoder && index == 0) {
            input.leftMin = kLow;
            input.leftMax = kLowEnd;
            input.rightMin = kHigh;
            input.rightMax = kHighEnd;
        } else if (type == kEncoder && index == 1) {
            input.leftMin = kHigh;
            input.leftMax = kHighEnd;
            input.rightMin = kLow;
            input.rightMax = kLowEnd;
        } else if (type == kFader) {
            input.inverted = index == 1;
        }
    });
}

void midi_mapping_widget::receivedSpeedSlierValueChanged(int newVal)
{
    // The label follows every move, including those made by showInput, while the input is written
    // only for moves made by hand.
    ui->_speedLabel->setText(QString::number(newVal));
    if (showing)
        return;
    editInput([newVal](InputConsoleMessage& input) { input.stepsPerTurn = unsigned(newVal); });
}

void midi_mapping_widget::receivedToggleTakeover(int state)
{
    ConsoleAction* binding = currentBinding();
    if (showing || !binding)
        return;
    if (state == Qt::Checked || state == Qt::Unchecked)
        binding->takeover = state == Qt::Checked;
}

void midi_mapping_widget::receivedToggleLEDOutput(int state)
{
    ConsoleAction* binding = currentBinding();
    if (showing || !binding)
        return;
    if (state == Qt::Checked || state == Qt::Unchecked)
        binding->output_enabled = state == Qt::Checked;
}

void midi_mapping_widget::setCondition(int slot, int index)
{
    ConsoleAction* binding = currentBinding();
    if (showing || !binding || index < 0)
        return;
    // List entry 0 stores -1 and entry n stores n - 1, the inverse of showConditions.
    binding->conditions[size_t(slot)] = index - 1;
}

void midi_mapping_widget::receivedCondition1Changed(int newIndex) { setCondition(0, newIndex); }
void midi_mapping_widget::receivedCondition2Changed(int newIndex) { setCondition(1, newIndex); }
void midi_mapping_widget::receivedCondition3Changed(int newIndex) { setCondition(2, newIndex); }
void midi_mapping_widget::receivedCondition4Changed(int newIndex) { setCondition(3, newIndex); }

}  // namespace dj
