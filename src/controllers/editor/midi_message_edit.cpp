/*
 * A modal dialog that edits one controller control by value. The constructor fills the form from
 * the control's first input, its first LSB input and up to two outputs, and the radio and checkbox
 * handlers keep the dependent widgets enabled or visible. On accept, a whole new control is
 * rebuilt from the form, with message texts parsed through MidiMessageParser. The first invalid
 * text raises an error box and leaves the dialog open with `control` unchanged. `control` is
 * replaced and the dialog closed only after the name check, the input-or-output check and both
 * builders succeed.
 */
#include "controllers/editor/midi_message_edit.h"

#include "controllers/editor/binding_dialog_styles.h"
#include "ui_midi_message_edit.h"

#include <QtWidgets/QMessageBox>

namespace dj {

namespace {

// The pattern of a message text: the parser assigned from the text.
MidiMessageParser patternOf(const QString& text)
{
    // The text is taken in through the parser's assignment from a string; the callers check
    // validity.
    MidiMessageParser pattern;
    pattern = text;
    return pattern;
}

// An output message of the form's widgets.
OutputConsoleMessage outputOf(const MidiMessageParser& pattern, const QSpinBox* on, const QSpinBox* off,
                              const QLineEdit* name, ConsoleMessageType_enum type)
{
    OutputConsoleMessage output;
    output.type = type;
    output.midiMessage = pattern;
    // The On box maps to max and the Off box to min, here and in showOutput, so a round trip keeps
    // them in place.
    output.max = on->value();
    output.min = off->value();
    output.name = name->text();
    return output;
}

// Fills an output's widgets from the message.
void showOutput(const OutputConsoleMessage& output, QLineEdit* pattern, QSpinBox* on, QSpinBox* off, QLineEdit* name)
{
    pattern->setText(output.midiMessage.getText());
    on->setValue(output.max);
    off->setValue(output.min);
    name->setText(output.name);
}

}  // namespace

midi_message_edit::midi_message_edit(ConsoleControl control_, QWidget* parent)
    : QDialog(parent), control(std::move(control_)), form(std::make_unique<Ui_midi_message_edit>())
{
    form->setupUi(this);
    setUpLook();
    // These are hidden before the input is filled, because filling can show them again: the
    // incremental group through on__inputIncrementalCheckBox_toggled, and the interval row when
    // the repeater box becomes checked.
    for (QWidget* hidden : std::initializer_list<QWidget*>{form->_incrementalGroupBox, form->_ratioLabel,
                                                          form->_ratioSpinBox, form->_intervalLabel,
                                                          form->_intervalSpinBox})
        hidden->hide();
    form->_controlNameLineEdit->setText(control.name);
    // A control without inputs leaves the input group as the form set it up.
    if (!control.inputs.isEmpty())
        fillInput(control.inputs.first());
    fillOutputs();
    connect(form->_OKPushButton, &QPushButton::clicked, this, &midi_message_edit::accept);
    connect(form->_cancelPushButton, &QPushButton::clicked, this, &QDialog::reject);
    // Checking the input group locks the output type radios, since the output type then follows
    // the input type.
    connect(form->_inputGroupBox, &QGroupBox::toggled, this, &midi_message_edit::toggleInputGroupbox);
}

midi_message_edit::~midi_message_edit() = default;

void midi_message_edit::setUpLook()
{
    using namespace controller_editor_style;
    setStyleSheet(dialogBackground());
    form->_OKPushButton->setStyleSheet(sizedDialogButtons());
    form->_cancelPushButton->setStyleSheet(sizedDialogButtons());
    for (QSpinBox* box : {form->_inputOnSpinBox, form->_inputOffSpinBox, form->_minIntervalMinSpinBox,
                          form->_minIntervalMaxSpinBox, form->_maxIntervalMinSpinBox, form->_maxIntervalMaxSpinBox,
                          form->_lsbitOnSpinBox, form->_lsbitOffSpinBox, form->_output1OnSpinBox,
                          form->_output1OffSpinBox, form->_output2OnSpinBox, form->_output2OffSpinBox})
        box->setStyleSheet(spinBox());
    for (QGroupBox* box : {form->_inputGroupBox, form->groupBox, form->_lsbitGroupBox, form->_output1GroupBox,
                           form->_output2GroupBox})
        box->setStyleSheet(settingsGroupBox());
}

void midi_message_edit::fillInput(const InputConsoleMessage& input)
{
    form->_inputGroupBox->setChecked(true);
    form->_inputLineEdit->setText(input.midiMessage.getText());
    // An encoder fills the four range boxes and the steps per turn; any other input fills On and
    // Off from max and min.
    if (input.incremental) {
        form->_minIntervalMinSpinBox->setValue(input.leftMin);
        form->_minIntervalMaxSpinBox->setValue(input.leftMax);
        form->_maxIntervalMinSpinBox->setValue(input.rightMin);
        form->_maxIntervalMaxSpinBox->setValue(input.rightMax);
        form->_ratioSpinBox->setValue(input.stepsPerTurn);
    } else {
        form->_inputOnSpinBox->setValue(input.max);
        form->_inputOffSpinBox->setValue(input.min);
    }
    form->_inputIncrementalCheckBox->setChecked(input.incremental);
    // A pad enables both velocity and inversion, a slider only inversion, and any other type,
    // toggle included, is shown as a button with neither; a nonzero repeat interval checks the
    // repeater and fills its spin box.
    switch (input.type) {
    case CONSOLE_MESSAGE_pad_interval:
        form->_typePadRadioButton->setChecked(true);
        form->_inputVelocityCheckBox->setEnabled(true);
        form->_inputInvertedCheckBox->setEnabled(true);
        form->_inputVelocityCheckBox->setChecked(input.velocity);
        form->_inputInvertedCheckBox->setChecked(input.inverted);
        break;
    case CONSOLE_MESSAGE_interval:
        form->_typeSliderRadioButton->setChecked(true);
        form->_inputInvertedCheckBox->setEnabled(true);
        form->_inputInvertedCheckBox->setChecked(input.inverted);
        form->_inputVelocityCheckBox->setEnabled(false);
        break;
    default:
        form->_typeButtonRadioButton->setChecked(true);
        form->_inputVelocityCheckBox->setEnabled(false);
        form->_inputInvertedCheckBox->setEnabled(false);
        if (input.repeatInterval != 0) {
            form->_intervalSpinBox->setValue(input.repeatInterval);
            form->_inputRepeaterCheckBox->setChecked(true);
        }
        break;
    }
    // Called directly because setChecked signals only a change: an input already matching the
    // box's state would otherwise leave both panels as they were.
    on__inputIncrementalCheckBox_toggled(input.incremental);
    // Only the first LSB input is shown.
    if (!control.lsbInputs.isEmpty()) {
        const ConsoleMessage& lsb = control.lsbInputs.first();
        form->_lsbitGroupBox->setChecked(true);
        form->_lsbitLineEdit->setText(lsb.midiMessage.getText());
        form->_lsbitOnSpinBox->setValue(lsb.max);
        form->_lsbitOffSpinBox->setValue(lsb.min);
    }
    // With an input present, the output type copies the input's type and both radios are locked;
    // fillOutputs, run next, unlocks the one matching the first output's type.
    if (input.type == CONSOLE_MESSAGE_interval)
        form->_outputTypeSliderRadioButton->setChecked(true);
    else
        form->_outputTypeButtonRadioButton->setChecked(true);
    form->_outputTypeButtonRadioButton->setEnabled(false);
    form->_outputTypeSliderRadioButton->setEnabled(false);
}

void midi_message_edit::fillOutputs()
{
    if (control.outputs.isEmpty())
        return;
    const OutputConsoleMessage& first = control.outputs.first();
    form->_output1GroupBox->setChecked(true);
    showOutput(first, form->_output1LineEdit, form->_output1OnSpinBox, form->_output1OffSpinBox,
               form->_output1NameLineEdit);
    if (first.type == CONSOLE_MESSAGE_interval)
        form->_outputTypeSliderRadioButton->setEnabled(true);
    else
        form->_outputTypeButtonRadioButton->setEnabled(true);
    // Only two outputs have widgets, and accept builds outputs from these two alone.
    if (control.outputs.size() < 2)
        return;
    form->_output2GroupBox->setChecked(true);
    showOutput(control.outputs.at(1), form->_output2LineEdit, form->_output2OnSpinBox, form->_output2OffSpinBox,
               form->_output2NameLineEdit);
}

void midi_message_edit::on__inputIncrementalCheckBox_toggled(bool checked)
{
    form->_incrementalGroupBox->setVisible(checked);
    form->_nonIncrementalWidget->setVisible(!checked);
}

void midi_message_edit::on__inputRepeaterCheckBox_toggled(bool checked)
{
    form->_intervalLabel->setVisible(checked);
    form->_intervalSpinBox->setVisible(checked);
}

// Each type radio sets the output type to match and enables only the options that type uses: a
// button or slider takes incremental, a pad takes velocity, a slider or pad takes inversion.
void midi_message_edit::on__typeButtonRadioButton_clicked()
{
    form->_inputIncrementalCheckBox->setEnabled(true);
    form->_inputInvertedCheckBox->setEnabled(false);
    form->_inputVelocityCheckBox->setEnabled(false);
    form->_outputTypeButtonRadioButton->setChecked(true);
}

void midi_message_edit::on__typeSliderRadioButton_clicked()
{
    form->_inputIncrementalCheckBox->setEnabled(true);
    form->_inputInvertedCheckBox->setEnabled(true);
    form->_inputVelocityCheckBox->setEnabled(false);
    form->_outputTypeSliderRadioButton->setChecked(true);
}

void midi_message_edit::on__typePadRadioButton_clicked()
{
    form->_inputIncrementalCheckBox->setEnabled(false);
    form->_inputInvertedCheckBox->setEnabled(true);
    form->_inputVelocityCheckBox->setEnabled(true);
    form->_outputTypeButtonRadioButton->setChecked(true);
}

void midi_message_edit::toggleInputGroupbox(bool checked)
{
    form->_outputTypeButtonRadioButton->setEnabled(!checked);
    form->_outputTypeSliderRadioButton->setEnabled(!checked);
}

void midi_message_edit::showError(const QString& message)
{
    // Shown modally with exec, so the caller resumes, and returns false, only after the box is
    // closed.
    QMessageBox box(QMessageBox::Critical, tr("Error"), message, QMessageBox::Ok, this,
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.setStyleSheet(controller_editor_style::dialogBackground() + controller_editor_style::sizedDialogButtons());
    box.exec();
}

InputConsoleMessage midi_message_edit::inputFromForm(const MidiMessageParser& pattern) const
{
    InputConsoleMessage input;
    input.midiMessage = pattern;
    if (form->_typeButtonRadioButton->isChecked())
        input.type = CONSOLE_MESSAGE_toggle;
    else if (form->_typeSliderRadioButton->isChecked())
        input.type = CONSOLE_MESSAGE_interval;
    else
        input.type = CONSOLE_MESSAGE_pad_interval;
    // The incremental box decides which boxes are read: the range and ratio boxes for an encoder,
    // On and Off otherwise; the other fields keep their defaults.
    input.incremental = form->_inputIncrementalCheckBox->isChecked();
    if (input.incremental) {
        input.leftMin = static_cast<quint8>(form->_minIntervalMinSpinBox->value());
        input.leftMax = static_cast<quint8>(form->_minIntervalMaxSpinBox->value());
        input.rightMin = static_cast<quint8>(form->_maxIntervalMinSpinBox->value());
        input.rightMax = static_cast<quint8>(form->_maxIntervalMaxSpinBox->value());
        input.stepsPerTurn = static_cast<unsigned int>(form->_ratioSpinBox->value());
    } else {
        input.max = form->_inputOnSpinBox->value();
        input.min = form->_inputOffSpinBox->value();
    }
    // Only a button gets a repeat interval, 0 when the repeater is off.
    if (input.type == CONSOLE_MESSAGE_toggle)
        input.repeatInterval = form->_inputRepeaterCheckBox->isChecked() ? form->_intervalSpinBox->value() : 0;
    // A box counts only while enabled: inversion left checked after switching to a button is
    // dropped.
    input.inverted = form->_inputInvertedCheckBox->isChecked() && form->_inputInvertedCheckBox->isEnabled();
    input.velocity = form->_inputVelocityCheckBox->isChecked() && form->_inputVelocityCheckBox->isEnabled();
    return input;
}

bool midi_message_edit::buildInput(ConsoleControl& edited)
{
    // An unchecked input group adds neither an input nor an LSB input, and is not an error.
    if (!form->_inputGroupBox->isChecked())
        return true;
    const MidiMessageParser pattern = patternOf(form->_inputLineEdit->text());
    if (!pattern.isValid()) {
        showError(tr("Input Message is not valid!"));
        return false;
    }
    edited.inputs.append(inputFromForm(pattern));
    // The LSB message is read only once an input has been built.
    if (!form->_lsbitGroupBox->isChecked())
        return true;
    const MidiMessageParser lsbPattern = patternOf(form->_lsbitLineEdit->text());
    if (!lsbPattern.isValid()) {
        showError(tr("Input message is not valid!"));
        return false;
    }
    ConsoleMessage lsb;
    lsb.midiMessage = lsbPattern;
    lsb.max = form->_lsbitOnSpinBox->value();
    lsb.min = form->_lsbitOffSpinBox->value();
    edited.lsbInputs.append(lsb);
    return true;
}

bool midi_message_edit::buildOutputs(ConsoleControl& edited)
{
    if (!form->_output1GroupBox->isChecked())
        return true;
    const MidiMessageParser first = patternOf(form->_output1LineEdit->text());
    if (!first.isValid()) {
        showError(tr("Output message is not valid!"));
        return false;
    }
    // The first output takes its type from the output radios; the second is always a toggle.
    const auto firstType =
        form->_outputTypeSliderRadioButton->isChecked() ? CONSOLE_MESSAGE_interval : CONSOLE_MESSAGE_toggle;
    edited.outputs.append(outputOf(first, form->_output1OnSpinBox, form->_output1OffSpinBox,
                                   form->_output1NameLineEdit, firstType));
    if (!form->_output2GroupBox->isChecked())
        return true;
    const MidiMessageParser second = patternOf(form->_output2LineEdit->text());
    if (!second.isValid()) {
        showError(tr("Output message is not valid!"));
        return false;
    }
    edited.outputs.append(outputOf(second, form->_output2OnSpinBox, form->_output2OffSpinBox,
                                   form->_output2NameLineEdit, CONSOLE_MESSAGE_toggle));
    return true;
}

void midi_message_edit::accept()
{
    ConsoleControl edited;
    edited.name = form->_controlNameLineEdit->text();
    if (edited.name.isEmpty()) {
        showError(tr("MIDI control must have a non empty unique name"));
        return;
    }
    // These checks only ask for some text; buildInput and buildOutputs still parse the text of
    // each checked group, so a checked but empty input group goes to the parser too.
    const bool hasInput = form->_inputGroupBox->isChecked() && !form->_inputLineEdit->text().isEmpty();
    const bool hasOutput = form->_output1GroupBox->isChecked() && !form->_output1LineEdit->text().isEmpty();
    if (!hasInput && !hasOutput) {
        showError(tr("MIDI control must have at least one input or output"));
        return;
    }
    if (!buildInput(edited) || !buildOutputs(edited))
        return;
    // edited is built from the form alone, so the old control's inputs, LSB inputs and outputs
    // that have no widgets are not carried over.
    control = edited;
    QDialog::accept();
}

}  // namespace dj

#include "moc_midi_message_edit.cpp"
