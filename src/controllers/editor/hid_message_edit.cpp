/*
 * Runs a dialog that edits a copy of one HID control. The constructor styles the form, wires Ok
 * and Cancel, and fills each side from the control's first input and first output. accept() reads
 * the form back into `control`, but only for sides whose group box is checked. Unsigned step
 * counts are clamped to int on the way into the spin boxes. An incremental input gets its four
 * code ranges recomputed from min and max on each accept.
 */
#include "controllers/editor/hid_message_edit.h"

#include "controllers/editor/binding_dialog_styles.h"
#include "ui_hid_message_edit.h"

#include <limits>

namespace dj {

namespace {

// The spin boxes take what fits an int; a larger number shows their maximum.
int spinValue(unsigned int number)
{
    // Example: 3000000000 exceeds 2147483647 and shows as 2147483647; 24 stays 24.
    return number > static_cast<unsigned int>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                                 : static_cast<int>(number);
}

// The two code ranges of a relative encoder over the value range: the
// decrement codes from the maximum down to the upper half's first code, the
// increment codes from minimum + 1 up to the lower half's last; each bound
// keeps its low 8 bits.
void setIncrementalRanges(InputConsoleMessage& input)
{
    // Example: min 0 and max 127 give half 63, so leftMin is 127 (7Fh), leftMax 64 (40h), rightMin
    // 1 and rightMax 63 (3Fh). These are the codes detectMIDICoontrolType sets for a MIDI encoder.
    const int half = (input.max - input.min) / 2;
    // Only the low byte of each bound is kept, so a bound of 300 becomes 44.
    input.leftMin = static_cast<quint8>(input.max & 0xFF);
    input.leftMax = static_cast<quint8>((input.min + half + 1) & 0xFF);
    input.rightMin = static_cast<quint8>((input.min + 1) & 0xFF);
    input.rightMax = static_cast<quint8>((input.min + half) & 0xFF);
}

}  // namespace

hid_message_edit::hid_message_edit(ConsoleControl control_, QWidget* parent)
    : QDialog(parent), control(std::move(control_)), form(std::make_unique<Ui_hid_message_edit>())
{
    form->setupUi(this);
    // Runs after setupUi so that findChildren finds every spin box and group box the form created.
    setUpLook();
    connect(form->_OKPushButton, &QPushButton::clicked, this, &hid_message_edit::accept);
    connect(form->_cancelPushButton, &QPushButton::clicked, this, &QDialog::reject);
    form->_controlNameLineEdit->setText(control.name);
    // An empty list leaves that side's group box in the state the form file gives it.
    if (!control.inputs.isEmpty())
        fillInput(control.inputs.first());
    if (!control.outputs.isEmpty())
        fillOutput(control.outputs.first());
}

hid_message_edit::~hid_message_edit() = default;

void hid_message_edit::setUpLook()
{
    using namespace controller_editor_style;
    setStyleSheet(dialogBackground());
    form->_OKPushButton->setStyleSheet(sizedDialogButtons());
    form->_cancelPushButton->setStyleSheet(sizedDialogButtons());
    for (QSpinBox* box : findChildren<QSpinBox*>())
        box->setStyleSheet(spinBox());
    for (QGroupBox* box : findChildren<QGroupBox*>())
        box->setStyleSheet(settingsGroupBox());
}

void hid_message_edit::fillInput(const InputConsoleMessage& input)
{
    form->_inputGroupBox->setChecked(true);
    // Only the slider and pad types select a radio button here; any other type leaves the form's
    // initial choice.
    if (input.type == CONSOLE_MESSAGE_interval)
        form->_typeSliderRadioButton->setChecked(true);
    else if (input.type == CONSOLE_MESSAGE_pad_interval)
        form->_typePadRadioButton->setChecked(true);
    // spinValue keeps a large unsigned step count from turning negative in the int spin box.
    form->_stepsPerTurnSpinBox->setValue(spinValue(input.stepsPerTurn));
    form->_inputInvertedCheckBox->setChecked(input.inverted);
    form->_inputVelocityCheckBox->setChecked(input.velocity);
    form->_inputIncrementalCheckBox->setChecked(input.incremental);
    form->_inputReportIDSpinBox->setValue(input.hidMessage.getReportID());
    form->_inputBitOffsetSpinBox->setValue(input.hidMessage.getBitOffeset());
    form->_inputBitLengthSpinBox->setValue(input.hidMessage.getBitLength());
    form->_inputMinSpinBox->setValue(input.min);
    form->_inputMaxSpinBox->setValue(input.max);
}

void hid_message_edit::fillOutput(const OutputConsoleMessage& output)
{
    form->_outputGroupBox->setChecked(true);
    form->_outputReportIDSpinBox->setValue(output.hidMessage.getReportID());
    form->_outputReportLengthSpinBox->setValue(output.hidMessage.getReportLength());
    form->_outputBitOffsetSpinBox->setValue(output.hidMessage.getBitOffeset());
    form->_outputBitLengthSpinBox->setValue(output.hidMessage.getBitLength());
    form->_outputMinSpinBox->setValue(output.min);
    form->_outputMaxSpinBox->setValue(output.max);
}

InputConsoleMessage hid_message_edit::inputFromForm() const
{
    InputConsoleMessage input;
    // With none of the three radio buttons checked, the type stays whatever a default
    // InputConsoleMessage holds.
    if (form->_typeButtonRadioButton->isChecked())
        input.type = CONSOLE_MESSAGE_toggle;
    else if (form->_typeSliderRadioButton->isChecked())
        input.type = CONSOLE_MESSAGE_interval;
    else if (form->_typePadRadioButton->isChecked())
        input.type = CONSOLE_MESSAGE_pad_interval;
    input.stepsPerTurn = static_cast<unsigned int>(form->_stepsPerTurnSpinBox->value());
    input.inverted = form->_inputInvertedCheckBox->isChecked();
    input.velocity = form->_inputVelocityCheckBox->isChecked();
    input.incremental = form->_inputIncrementalCheckBox->isChecked();
    input.hidMessage.setReportID(form->_inputReportIDSpinBox->value());
    input.hidMessage.setBitOffeset(form->_inputBitOffsetSpinBox->value());
    input.hidMessage.setBitLength(form->_inputBitLengthSpinBox->value());
    input.min = form->_inputMinSpinBox->value();
    input.max = form->_inputMaxSpinBox->value();
    // The code ranges follow the edited min and max. A non-incremental input keeps the ranges of a
    // freshly built message.
    if (input.incremental)
        setIncrementalRanges(input);
    return input;
}

OutputConsoleMessage hid_message_edit::outputFromForm() const
{
    OutputConsoleMessage output;
    // The output type is always toggle; the form offers no choice of it.
    output.type = CONSOLE_MESSAGE_toggle;
    output.min = form->_outputMinSpinBox->value();
    output.max = form->_outputMaxSpinBox->value();
    output.hidMessage.setReportID(form->_outputReportIDSpinBox->value());
    output.hidMessage.setReportLength(form->_outputReportLengthSpinBox->value());
    output.hidMessage.setBitOffeset(form->_outputBitOffsetSpinBox->value());
    output.hidMessage.setBitLength(form->_outputBitLengthSpinBox->value());
    return output;
}

void hid_message_edit::accept()
{
    // QDialog::accept() sets the result and hides the dialog, but the form's widgets are still
    // alive for the reads below. The opener then sees the updated `control` once exec() returns.
    QDialog::accept();
    control.name = form->_controlNameLineEdit->text();
    if (form->_inputGroupBox->isChecked()) {
        // Only the first message of a side is replaced; any further inputs or outputs stay as they
        // came.
        if (control.inputs.isEmpty())
            control.inputs.append(inputFromForm());
        else
            control.inputs.first() = inputFromForm();
    }
    if (form->_outputGroupBox->isChecked()) {
        if (control.outputs.isEmpty())
            control.outputs.append(outputFromForm());
        else
            control.outputs.first() = outputFromForm();
    }
}

}  // namespace dj

#include "moc_hid_message_edit.cpp"
