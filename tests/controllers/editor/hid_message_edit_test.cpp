// The HID control dialog, offscreen: the incremental code ranges it derives
// from the value range, what an unchecked side keeps, the spin boxes'
// clamping, and Cancel leaving the control as it came.
#include "controllers/editor/hid_message_edit.h"

#include "controllers/editor/binding_dialog_support.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>

#include <gtest/gtest.h>

#include <memory>

namespace {

using binding_dialog_test::child;
using binding_dialog_test::click;

// Assembles the report id, report length, bit offset and bit length of a HID field, so a test can
// build both the control it opens and the message it expects from the same four numbers.
dj::HidMessage field(int reportId, int reportLength, int bitOffset, int bitLength)
{
    dj::HidMessage hid;
    hid.setReportID(reportId);
    hid.setReportLength(reportLength);
    hid.setBitOffeset(bitOffset);
    hid.setBitLength(bitLength);
    return hid;
}

// A jog wheel: a slider input at report 1, bits 8..15, and a LED output.
dj::ConsoleControl jogWheel()
{
    dj::ConsoleControl control;
    control.name = QStringLiteral("Jog");
    dj::InputConsoleMessage input;
    input.type = dj::CONSOLE_MESSAGE_interval;
    input.hidMessage = field(1, 0, 8, 8);
    input.min = 0;
    input.max = 255;
    input.stepsPerTurn = 300;
    // These values are not the defaults, so the Ok test can check that the dialog writes them back
    // unchanged.
    input.inverted = true;
    control.inputs = {input};
    dj::OutputConsoleMessage output;
    // The output field sits in report 2, with report length 16, at bit 24 and one bit wide; the
    // dialog must keep all four numbers.
    output.hidMessage = field(2, 16, 24, 1);
    output.min = 0;
    output.max = 1;
    control.outputs = {output};
    return control;
}

// Selects the box's text and types the number as a user would, so the spin box's own range limits
// what ends up stored, instead of the value being set directly.
void setSpin(const QWidget& dialog, const char* name, int value)
{
    auto* spin = child<QSpinBox>(dialog, name);
    spin->selectAll();
    QTest::keyClicks(spin, QString::number(value));
}

// Keeps the last dialog in `dialog` so each test can read `dialog->control` after the modal loop
// has returned.
class HidControlDialog : public ::testing::Test {
protected:
    // Runs the dialog on `control` as the opener does; `act` ends it.
    int run(const dj::ConsoleControl& control, const std::function<void(QWidget&)>& act)
    {
        // A fresh dialog replaces any earlier one. runModal runs the modal loop, and the hook
        // registered under the dialog's class name calls `act` while the loop runs; the dialog's
        // result code is returned.
        dialog = std::make_unique<dj::hid_message_edit>(control);
        return binding_dialog_test::runModal(*dialog, {binding_dialog_test::onDialog("dj::hid_message_edit", act)});
    }
    dj::hid_message_edit& open(const dj::ConsoleControl& control)
    {
        // Shows the dialog without a modal loop, for tests that only look at the widgets' starting
        // state.
        dialog = std::make_unique<dj::hid_message_edit>(control);
        dialog->show();
        return *dialog;
    }
    int spin(const char* name) const { return child<QSpinBox>(*dialog, name)->value(); }

    std::unique_ptr<dj::hid_message_edit> dialog;
};

TEST_F(HidControlDialog, IncrementalRangesSplitTheValueRange)
{
    struct Case {
        int min;
        int max;
        int leftMin;
        int leftMax;
        int rightMin;
        int rightMax;
    };
    // Each row holds min and max, then the expected leftMin, leftMax, rightMin and rightMax. For
    // 10..20 the right side runs from min+1 to the midpoint, 11..15, and the left side runs from
    // max down to one above it, 20..16. For 0..1 this leaves the right side at 1..0. The last row
    // uses a maximum of 300, which is above what the eight-bit field holds, and expects leftMin
    // 44.
    const Case cases[] = {{0, 127, 127, 64, 1, 63}, {10, 20, 20, 16, 11, 15}, {0, 1, 1, 1, 1, 0},
                          {0, 300, 44, 151, 1, 150}};
    for (const Case& c : cases) {
        const int result = run(jogWheel(), [&](QWidget& dialog) {
            // The jog wheel's input starts non-incremental, so this click turns incremental on.
            click(dialog, "_inputIncrementalCheckBox");
            setSpin(dialog, "_inputMinSpinBox", c.min);
            setSpin(dialog, "_inputMaxSpinBox", c.max);
            click(dialog, "_OKPushButton");
        });
        // A rejected dialog stops the test here, before it reads a control that was never edited.
        ASSERT_EQ(result, QDialog::Accepted);
        const dj::InputConsoleMessage& input = dialog->control.inputs.first();
        EXPECT_TRUE(input.incremental);
        EXPECT_EQ(input.min, c.min);
        EXPECT_EQ(input.max, c.max);
        // The maximum is printed with each failure to tell the rows apart.
        EXPECT_EQ(input.leftMin, c.leftMin) << c.max;
        EXPECT_EQ(input.leftMax, c.leftMax) << c.max;
        EXPECT_EQ(input.rightMin, c.rightMin) << c.max;
        EXPECT_EQ(input.rightMax, c.rightMax) << c.max;
    }
}

TEST_F(HidControlDialog, OkReplacesTheFirstMessagesWhole)
{
    // Gives the first input and the first output values that Ok must not carry over: incremental
    // ranges, a repeat interval, a MIDI message, a report length of 9, an output name and an
    // output type. The appended second input must come through untouched.
    dj::ConsoleControl control = jogWheel();
    control.inputs[0].incremental = true;
    control.inputs[0].leftMin = 90;
    control.inputs[0].repeatInterval = 40;
    control.inputs[0].midiMessage = dj::MidiMessageParser(0x900140u);
    control.inputs[0].hidMessage.setReportLength(9);
    control.outputs[0].name = QStringLiteral("led");
    control.outputs[0].type = dj::CONSOLE_MESSAGE_interval;
    dj::InputConsoleMessage second;
    second.hidMessage = field(3, 0, 0, 1);
    control.inputs.append(second);
    ASSERT_EQ(run(control,
                  [](QWidget& dialog) {
                      click(dialog, "_inputIncrementalCheckBox");  // off again
                      click(dialog, "_typePadRadioButton");
                      click(dialog, "_inputVelocityCheckBox");
                      auto* name = child<QLineEdit>(dialog, "_controlNameLineEdit");
                      name->selectAll();
                      QTest::keyClicks(name, QStringLiteral("Wheel"));
                      click(dialog, "_OKPushButton");
                  }),
              QDialog::Accepted);
    const dj::ConsoleControl& edited = dialog->control;
    EXPECT_EQ(edited.name, QStringLiteral("Wheel"));
    // Only the first input is rebuilt; the second one must compare equal to what went in.
    ASSERT_EQ(edited.inputs.size(), 2);
    EXPECT_EQ(edited.inputs[1], second);

    // The expected first input keeps the fields the dialog shows: the pad type chosen, velocity
    // on, and the jog wheel's field, range, steps and inversion. Everything else is back at its
    // default.
    dj::InputConsoleMessage expectedInput;
    expectedInput.type = dj::CONSOLE_MESSAGE_pad_interval;
    expectedInput.hidMessage = field(1, 0, 8, 8);
    expectedInput.min = 0;
    expectedInput.max = 255;
    expectedInput.stepsPerTurn = 300;
    expectedInput.inverted = true;
    expectedInput.velocity = true;
    EXPECT_EQ(edited.inputs[0], expectedInput);

    // The output loses its name and its interval type as well, and keeps only its HID field and
    // range.
    dj::OutputConsoleMessage expectedOutput;
    expectedOutput.hidMessage = field(2, 16, 24, 1);
    expectedOutput.min = 0;
    expectedOutput.max = 1;
    ASSERT_EQ(edited.outputs.size(), 1);
    EXPECT_EQ(edited.outputs[0], expectedOutput);
}

// With both group boxes unchecked, Ok writes neither side. So even the MIDI message and the output
// name survive, and the whole control compares equal.
TEST_F(HidControlDialog, UncheckedSidesKeepTheirMessages)
{
    dj::ConsoleControl control = jogWheel();
    control.inputs[0].midiMessage = dj::MidiMessageParser(0xB00740u);
    control.outputs[0].name = QStringLiteral("kept");
    ASSERT_EQ(run(control,
                  [](QWidget& dialog) {
                      child<QGroupBox>(dialog, "_inputGroupBox")->setChecked(false);
                      child<QGroupBox>(dialog, "_outputGroupBox")->setChecked(false);
                      click(dialog, "_OKPushButton");
                  }),
              QDialog::Accepted);
    EXPECT_EQ(dialog->control, control);
}

TEST_F(HidControlDialog, EmptyControlStoresOnlyItsName)
{
    const dj::ConsoleControl empty{QStringLiteral("Nothing yet"), {}, {}, {}};
    open(empty);
    // A control with no messages opens with both sides unchecked and their fields disabled. It
    // shows the Button type, zero steps per turn, a bit length of 1 and a maximum of 1.
    EXPECT_FALSE(child<QGroupBox>(*dialog, "_inputGroupBox")->isChecked());
    EXPECT_FALSE(child<QGroupBox>(*dialog, "_outputGroupBox")->isChecked());
    EXPECT_FALSE(child<QWidget>(*dialog, "_inputReportIDSpinBox")->isEnabled());
    EXPECT_FALSE(child<QWidget>(*dialog, "_outputBitLengthSpinBox")->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(*dialog, "_typeButtonRadioButton")->isChecked());
    EXPECT_EQ(spin("_stepsPerTurnSpinBox"), 0);
    EXPECT_EQ(spin("_inputBitLengthSpinBox"), 1);
    EXPECT_EQ(spin("_inputMaxSpinBox"), 1);
    // run replaces the dialog opened above with a fresh one on the same control.
    ASSERT_EQ(run(empty, [](QWidget& dialog) { click(dialog, "_OKPushButton"); }), QDialog::Accepted);
    // Ok with unchecked sides adds no message, so the stored control is exactly the named empty
    // one that came in.
    EXPECT_EQ(dialog->control, empty);
}

TEST_F(HidControlDialog, UnsetFieldShowsClampedValues)
{
    dj::ConsoleControl control{QStringLiteral("Unset"), {dj::InputConsoleMessage{}}, {}, {dj::OutputConsoleMessage{}}};
    open(control);
    EXPECT_EQ(spin("_inputReportIDSpinBox"), 0);
    EXPECT_EQ(spin("_inputBitOffsetSpinBox"), 0);
    EXPECT_EQ(spin("_inputBitLengthSpinBox"), 1);
    EXPECT_EQ(spin("_outputReportIDSpinBox"), 0);
    EXPECT_EQ(spin("_outputBitOffsetSpinBox"), 0);
    EXPECT_EQ(spin("_outputBitLengthSpinBox"), 1);
    // Default-constructed messages show these clamped values. Here there are 128 steps per turn,
    // against 0 for the control without messages.
    EXPECT_EQ(spin("_stepsPerTurnSpinBox"), 128);
    // Ok stores what the boxes show: the field becomes report 0, bit 0, one bit long.
    ASSERT_EQ(run(control, [](QWidget& dialog) { click(dialog, "_OKPushButton"); }), QDialog::Accepted);
    EXPECT_EQ(dialog->control.inputs[0].hidMessage, field(0, 0, 0, 1));
    EXPECT_EQ(dialog->control.outputs[0].hidMessage, field(0, 0, 0, 1));
}

TEST_F(HidControlDialog, CancelLeavesTheControl)
{
    const dj::ConsoleControl control = jogWheel();
    ASSERT_EQ(run(control,
                  [](QWidget& dialog) {
                      // An input edit, the incremental check box and the output group box are all
                      // changed before Cancel, and the control must keep none of them.
                      setSpin(dialog, "_inputReportIDSpinBox", 7);
                      click(dialog, "_inputIncrementalCheckBox");
                      child<QGroupBox>(dialog, "_outputGroupBox")->setChecked(false);
                      click(dialog, "_cancelPushButton");
                  }),
              QDialog::Rejected);
    EXPECT_EQ(dialog->control, control);
}

}  // namespace
