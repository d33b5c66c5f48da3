// The MIDI control dialog, offscreen: controls that come back equal through
// Ok, what it drops, the error boxes in their order, the type switches and
// the messages each switch leaves out.
#include "controllers/editor/midi_message_edit.h"

#include "controllers/editor/binding_dialog_support.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using binding_dialog_test::child;
using binding_dialog_test::click;
using orvane::test::ScriptedModals;

// The parser is filled by assigning the text to it.
dj::MidiMessageParser pattern(const char* text)
{
    dj::MidiMessageParser parsed;
    parsed = QString::fromLatin1(text);
    return parsed;
}

// Only the type and pattern are set; every other field keeps its default, so comparisons also
// cover those defaults.
dj::InputConsoleMessage input(dj::ConsoleMessageType_enum type, const char* text)
{
    dj::InputConsoleMessage message;
    message.type = type;
    message.midiMessage = pattern(text);
    return message;
}

dj::OutputConsoleMessage output(dj::ConsoleMessageType_enum type, const char* text, const char* name, int min,
                                int max)
{
    dj::OutputConsoleMessage message;
    message.type = type;
    message.midiMessage = pattern(text);
    message.name = QString::fromLatin1(name);
    message.min = min;
    message.max = max;
    return message;
}

// The opener: runs the dialog on `control`; the dialog's control when it was
// accepted. `act` works on the dialog and ends it.
std::optional<dj::ConsoleControl> editControl(const dj::ConsoleControl& control,
                                              const std::function<void(QWidget&)>& act)
{
    // The dialog is built from `control`, and its result is read only when the script ends it as
    // Accepted; Cancel or any other result gives nullopt.
    dj::midi_message_edit dialog(control);
    if (binding_dialog_test::runModal(dialog, {binding_dialog_test::onDialog("dj::midi_message_edit", act)}) !=
        QDialog::Accepted)
        return std::nullopt;
    return dialog.control;
}

void pressOk(QWidget& dialog) { click(dialog, "_OKPushButton"); }

void check(const QWidget& dialog, const char* groupName, bool checked)
{
    child<QGroupBox>(dialog, groupName)->setChecked(checked);
}

// Selecting all first makes the typed keys replace the field's contents instead of adding to them.
void type(const QWidget& dialog, const char* lineEditName, const QString& text)
{
    auto* edit = child<QLineEdit>(dialog, lineEditName);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

class MidiControlDialog : public ::testing::Test {
protected:
    // The dialog is shown but not run modally, so tests click its widgets and read them directly;
    // opening again destroys the previous dialog.
    dj::midi_message_edit& open(const dj::ConsoleControl& control)
    {
        dialog = std::make_unique<dj::midi_message_edit>(control);
        dialog->show();
        return *dialog;
    }
    bool enabled(const char* name) const { return child<QWidget>(*dialog, name)->isEnabled(); }
    bool checked(const char* name) const { return child<QAbstractButton>(*dialog, name)->isChecked(); }
    bool hidden(const char* name) const { return child<QWidget>(*dialog, name)->isHidden(); }

    std::unique_ptr<dj::midi_message_edit> dialog;
};

// Pressing Ok without edits must return each kind of control unchanged: a button with a repeat, a
// range, an LSB input and two outputs; an incremental knob; an inverted velocity pad; a slider
// with a channel placeholder; and an output-only LED.
TEST_F(MidiControlDialog, ControlsComeBackEqual)
{
    dj::ConsoleControl button{QStringLiteral("Play"), {input(dj::CONSOLE_MESSAGE_toggle, "90 01 {value}")}, {}, {}};
    button.inputs[0].repeatInterval = 250;
    button.inputs[0].min = 5;
    button.inputs[0].max = 100;
    dj::ConsoleMessage lsb;
    lsb.midiMessage = pattern("B{channel1} 27 {value}");
    lsb.min = 3;
    lsb.max = 90;
    button.lsbInputs = {lsb};
    button.outputs = {output(dj::CONSOLE_MESSAGE_toggle, "90 01 7F", "led", 1, 126),
                      output(dj::CONSOLE_MESSAGE_toggle, "91 01 7F", "", 0, 127)};

    dj::ConsoleControl knob{QStringLiteral("Jog"), {input(dj::CONSOLE_MESSAGE_interval, "B0 10 {value}")}, {}, {}};
    knob.inputs[0].incremental = true;
    knob.inputs[0].leftMin = 120;
    // A left range whose minimum is above its maximum (120 to 70) must also come back as it is.
    knob.inputs[0].leftMax = 70;
    knob.inputs[0].rightMin = 2;
    knob.inputs[0].rightMax = 50;
    knob.inputs[0].stepsPerTurn = 200;
    knob.inputs[0].inverted = true;
    knob.outputs = {output(dj::CONSOLE_MESSAGE_interval, "B0 10 {value}", "ring", 0, 127)};

    dj::ConsoleControl pad{QStringLiteral("Pad 1"), {input(dj::CONSOLE_MESSAGE_pad_interval, "99 24 {value}")}, {}, {}};
    pad.inputs[0].inverted = true;
    pad.inputs[0].velocity = true;

    dj::ConsoleControl slider{QStringLiteral("Fader"), {input(dj::CONSOLE_MESSAGE_interval, "B{channel2} 07 {value}")}, {}, {}};

    dj::ConsoleControl led{QStringLiteral("Sync LED"), {}, {}, {output(dj::CONSOLE_MESSAGE_toggle, "90 02 7F", "", 0, 127)}};

    // For each control the name is streamed with the failure so a failing case can be identified.
    for (const dj::ConsoleControl& control : {button, knob, pad, slider, led}) {
        const std::optional<dj::ConsoleControl> edited = editControl(control, pressOk);
        ASSERT_TRUE(edited.has_value()) << control.name.toStdString();
        EXPECT_EQ(*edited, control) << control.name.toStdString();
    }
}

TEST_F(MidiControlDialog, KeepsTheFirstInputAndTwoOutputs)
{
    // The dialog holds one input, one LSB input and two outputs, so the second input, the second
    // LSB input and the third output are dropped.
    dj::ConsoleControl control{QStringLiteral("Many"),
                               {input(dj::CONSOLE_MESSAGE_toggle, "90 01 {value}"), input(dj::CONSOLE_MESSAGE_toggle, "90 02 {value}")},
                               {},
                               {output(dj::CONSOLE_MESSAGE_toggle, "90 01 7F", "a", 0, 127),
                                output(dj::CONSOLE_MESSAGE_toggle, "90 02 7F", "b", 0, 127),
                                output(dj::CONSOLE_MESSAGE_toggle, "90 03 7F", "c", 0, 127)}};
    dj::ConsoleMessage lsb;
    lsb.midiMessage = pattern("B0 21 {value}");
    control.lsbInputs = {lsb, lsb};
    const std::optional<dj::ConsoleControl> edited = editControl(control, pressOk);
    ASSERT_TRUE(edited.has_value());
    dj::ConsoleControl expected = control;
    expected.inputs.removeLast();
    expected.lsbInputs.removeLast();
    expected.outputs.removeLast();
    EXPECT_EQ(*edited, expected);

    // Unchecking the output group drops both outputs, the second group still checked.
    const std::optional<dj::ConsoleControl> withoutOutputs = editControl(control, [](QWidget& dialog) {
        check(dialog, "_output1GroupBox", false);
        pressOk(dialog);
    });
    ASSERT_TRUE(withoutOutputs.has_value());
    EXPECT_TRUE(withoutOutputs->outputs.isEmpty());
    EXPECT_EQ(withoutOutputs->inputs, expected.inputs);
}

TEST_F(MidiControlDialog, ErrorBoxesInTheirOrder)
{
    struct Case {
        const char* what;
        std::function<void(QWidget&)> fill;
        const char* message;
    };
    // Each helper fills the name before checking a group and typing its message, so the later
    // cases get past the name check.
    const auto named = [](QWidget& dialog) { type(dialog, "_controlNameLineEdit", QStringLiteral("Play")); };
    const auto withInput = [named](QWidget& dialog, const char* text) {
        named(dialog);
        check(dialog, "_inputGroupBox", true);
        type(dialog, "_inputLineEdit", QString::fromLatin1(text));
    };
    const auto withOutput = [named](QWidget& dialog, const char* text) {
        named(dialog);
        check(dialog, "_output1GroupBox", true);
        type(dialog, "_output1LineEdit", QString::fromLatin1(text));
    };
    // Each case stops at its first failing check, and only one box appears per case; the name is
    // checked first, then whether anything is present, then the input, the LSB input, the first
    // output and the second output.
    const Case cases[] = {
        {"empty name", [](QWidget& dialog) { check(dialog, "_inputGroupBox", true); },
         "MIDI control must have a non empty unique name"},
        {"nothing", named, "MIDI control must have at least one input or output"},
        {"unchecked groups with texts",
         [&](QWidget& dialog) {
             // Text in the input group, which is then unchecked, and an output line filled without
             // checking its group both count as nothing.
             withInput(dialog, "90 01 {value}");
             child<QLineEdit>(dialog, "_output1LineEdit")->setText(QStringLiteral("90 01 7F"));
             check(dialog, "_inputGroupBox", false);
         },
         "MIDI control must have at least one input or output"},
        {"short input", [&](QWidget& dialog) { withInput(dialog, "90 01 7"); }, "Input Message is not valid!"},
        {"long input", [&](QWidget& dialog) { withInput(dialog, "90 01 7F 00"); }, "Input Message is not valid!"},
        {"empty input with an output",
         [&](QWidget& dialog) {
             // A checked input group with empty text fails as an invalid input even though a valid
             // output is present.
             withOutput(dialog, "90 01 7F");
             check(dialog, "_inputGroupBox", true);
         },
         "Input Message is not valid!"},
        {"bad LSB",
         [&](QWidget& dialog) {
             withInput(dialog, "B0 01 {value}");
             check(dialog, "_lsbitGroupBox", true);
             // This LSB error text differs from the input line's error only by its lowercase
             // "message".
             type(dialog, "_lsbitLineEdit", QStringLiteral("B0 {channelx}1"));
         },
         "Input message is not valid!"},
        {"bad output", [&](QWidget& dialog) { withOutput(dialog, "zz 01 7F"); }, "Output message is not valid!"},
        {"bad second output",
         [&](QWidget& dialog) {
             withOutput(dialog, "90 01 7F");
             check(dialog, "_output2GroupBox", true);
             type(dialog, "_output2LineEdit", QStringLiteral("90"));
         },
         "Output message is not valid!"},
    };
    const dj::ConsoleControl original{QString(), {}, {}, {}};
    for (const Case& c : cases) {
        dj::midi_message_edit dialog(original);
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList texts;
        // The script presses Ok, records and closes the error box, and then finds the dialog still
        // open and cancels it; `texts` collects the box texts that are compared.
        const int result = binding_dialog_test::runModal(
            dialog,
            {binding_dialog_test::onDialog("dj::midi_message_edit",
                                           [&](QWidget& modal) {
                                               c.fill(modal);
                                               pressOk(modal);
                                           }),
             {"QMessageBox",
              [&](QWidget* box) {
                  auto* messageBox = static_cast<QMessageBox*>(box);
                  title = messageBox->windowTitle();
                  icon = messageBox->icon();
                  messageBox->button(QMessageBox::Ok)->click();
              }},
             binding_dialog_test::onDialog("dj::midi_message_edit",
                                           [](QWidget& modal) { click(modal, "_cancelPushButton"); })},
            &texts);
        EXPECT_EQ(result, QDialog::Rejected) << c.what;
        EXPECT_EQ(texts, QStringList{QString::fromLatin1(c.message)}) << c.what;
        EXPECT_EQ(title, QStringLiteral("Error")) << c.what;
        EXPECT_EQ(icon, QMessageBox::Critical) << c.what;
        // After Cancel the dialog's control must still equal the empty original.
        EXPECT_EQ(dialog.control, original) << c.what;
    }
}

TEST_F(MidiControlDialog, NewControlStartsEmpty)
{
    // A new control starts with every group unchecked, both types set to Button, on 127, off 0,
    // and the incremental, ratio and interval widgets hidden.
    open(dj::ConsoleControl{QStringLiteral("New"), {}, {}, {}});
    for (const char* group : {"_inputGroupBox", "_lsbitGroupBox", "_output1GroupBox", "_output2GroupBox"})
        EXPECT_FALSE(child<QGroupBox>(*dialog, group)->isChecked()) << group;
    EXPECT_TRUE(checked("_typeButtonRadioButton"));
    EXPECT_TRUE(checked("_outputTypeButtonRadioButton"));
    EXPECT_EQ(child<QSpinBox>(*dialog, "_inputOnSpinBox")->value(), 127);
    EXPECT_EQ(child<QSpinBox>(*dialog, "_inputOffSpinBox")->value(), 0);
    for (const char* unseen : {"_incrementalGroupBox", "_ratioLabel", "_ratioSpinBox", "_intervalLabel",
                               "_intervalSpinBox"})
        EXPECT_TRUE(hidden(unseen)) << unseen;
}

TEST_F(MidiControlDialog, TypeSwitchesEnableTheirBoxes)
{
    struct Case {
        const char* radio;
        bool incremental;
        bool inverted;
        bool velocity;
        const char* outputType;
    };
    // Pad enables Inverted and Velocity but not Incremental, Slider enables Incremental and
    // Inverted, and Button enables only Incremental; each input type also selects its matching
    // output type.
    const Case cases[] = {{"_typePadRadioButton", false, true, true, "_outputTypeButtonRadioButton"},
                          {"_typeSliderRadioButton", true, true, false, "_outputTypeSliderRadioButton"},
                          {"_typeButtonRadioButton", true, false, false, "_outputTypeButtonRadioButton"}};
    open(dj::ConsoleControl{QStringLiteral("Switch"), {}, {}, {}});
    check(*dialog, "_inputGroupBox", true);
    for (const Case& c : cases) {
        click(*dialog, c.radio);
        EXPECT_EQ(enabled("_inputIncrementalCheckBox"), c.incremental) << c.radio;
        EXPECT_EQ(enabled("_inputInvertedCheckBox"), c.inverted) << c.radio;
        EXPECT_EQ(enabled("_inputVelocityCheckBox"), c.velocity) << c.radio;
        EXPECT_TRUE(checked(c.outputType)) << c.radio;
    }
    // Button is the last type clicked, so Incremental is enabled; checking it swaps the
    // non-incremental widget and the ratio spin box for the incremental group.
    click(*dialog, "_inputIncrementalCheckBox");
    EXPECT_FALSE(hidden("_incrementalGroupBox"));
    EXPECT_TRUE(hidden("_nonIncrementalWidget"));
    EXPECT_TRUE(hidden("_ratioSpinBox"));
    // The repeater box shows the interval spin box when checked and hides it again when unchecked.
    click(*dialog, "_inputRepeaterCheckBox");
    EXPECT_FALSE(hidden("_intervalSpinBox"));
    click(*dialog, "_inputRepeaterCheckBox");
    EXPECT_TRUE(hidden("_intervalSpinBox"));

    // The input group decides whether the output type can be chosen.
    EXPECT_FALSE(enabled("_outputTypeButtonRadioButton"));
    check(*dialog, "_inputGroupBox", false);
    check(*dialog, "_output1GroupBox", true);
    EXPECT_TRUE(enabled("_outputTypeButtonRadioButton"));
    EXPECT_TRUE(enabled("_outputTypeSliderRadioButton"));
}

TEST_F(MidiControlDialog, DisabledBoxesAndHiddenStepsAsSaved)
{
    const dj::ConsoleControl fresh{QStringLiteral("Knob"), {}, {}, {}};
    // Velocity checked, then "Slider/Knob": the disabled box is not saved;
    // the input switched to incremental gets the starting 128 steps.
    std::optional<dj::ConsoleControl> edited = editControl(fresh, [](QWidget& dialog) {
        check(dialog, "_inputGroupBox", true);
        type(dialog, "_inputLineEdit", QStringLiteral("B0 01 {value}"));
        // Velocity is checked under Pad and then disabled by Slider, so it is saved as false,
        // while Inverted stays enabled and is saved as true.
        click(dialog, "_typePadRadioButton");
        click(dialog, "_inputVelocityCheckBox");
        click(dialog, "_inputInvertedCheckBox");
        click(dialog, "_typeSliderRadioButton");
        click(dialog, "_inputIncrementalCheckBox");
        pressOk(dialog);
    });
    ASSERT_TRUE(edited.has_value());
    ASSERT_EQ(edited->inputs.size(), 1);
    EXPECT_EQ(edited->inputs[0].type, dj::CONSOLE_MESSAGE_interval);
    EXPECT_FALSE(edited->inputs[0].velocity);
    EXPECT_TRUE(edited->inputs[0].inverted);
    EXPECT_TRUE(edited->inputs[0].incremental);
    // Switching to incremental with the form's starting values gives 128 steps, a 0 to 127 range,
    // and left/right ranges of 127 to 64 and 1 to 63.
    EXPECT_EQ(edited->inputs[0].stepsPerTurn, 128u);
    EXPECT_EQ(edited->inputs[0].min, 0);
    EXPECT_EQ(edited->inputs[0].max, 127);
    EXPECT_EQ(edited->inputs[0].leftMin, 127);  // the form's starting Left/Right values
    EXPECT_EQ(edited->inputs[0].leftMax, 64);
    EXPECT_EQ(edited->inputs[0].rightMin, 1);
    EXPECT_EQ(edited->inputs[0].rightMax, 63);

    // "Incremental" checked and then "Pad": disabled but still checked, saved as incremental.
    edited = editControl(fresh, [](QWidget& dialog) {
        check(dialog, "_inputGroupBox", true);
        type(dialog, "_inputLineEdit", QStringLiteral("99 24 {value}"));
        click(dialog, "_inputIncrementalCheckBox");
        click(dialog, "_typePadRadioButton");
        EXPECT_FALSE(child<QWidget>(dialog, "_inputIncrementalCheckBox")->isEnabled());
        pressOk(dialog);
    });
    ASSERT_TRUE(edited.has_value());
    EXPECT_EQ(edited->inputs[0].type, dj::CONSOLE_MESSAGE_pad_interval);
    EXPECT_TRUE(edited->inputs[0].incremental);

    // A new control saves its boxes' checked states with the default type
    // "Button" until a type is clicked; clicking "Button" clears them.
    edited = editControl(fresh, [](QWidget& dialog) {
        check(dialog, "_inputGroupBox", true);
        type(dialog, "_inputLineEdit", QStringLiteral("90 01 {value}"));
        click(dialog, "_inputVelocityCheckBox");
        pressOk(dialog);
    });
    ASSERT_TRUE(edited.has_value());
    EXPECT_TRUE(edited->inputs[0].velocity);
    // Explicitly clicking Button, the default type, clears the Velocity box that was checked
    // before it.
    edited = editControl(fresh, [](QWidget& dialog) {
        check(dialog, "_inputGroupBox", true);
        type(dialog, "_inputLineEdit", QStringLiteral("90 01 {value}"));
        click(dialog, "_inputVelocityCheckBox");
        click(dialog, "_typeButtonRadioButton");
        pressOk(dialog);
    });
    ASSERT_TRUE(edited.has_value());
    EXPECT_FALSE(edited->inputs[0].velocity);
}

TEST_F(MidiControlDialog, NonIncrementalInputKeepsTheStartingRanges)
{
    // The knob starts incremental with leftMin 100 and 512 steps; unchecking Incremental must not
    // keep either value.
    dj::ConsoleControl knob{QStringLiteral("Knob"), {input(dj::CONSOLE_MESSAGE_interval, "B0 02 {value}")}, {}, {}};
    knob.inputs[0].incremental = true;
    knob.inputs[0].leftMin = 100;
    knob.inputs[0].stepsPerTurn = 512;
    const std::optional<dj::ConsoleControl> edited = editControl(knob, [](QWidget& dialog) {
        click(dialog, "_inputIncrementalCheckBox");
        pressOk(dialog);
    });
    ASSERT_TRUE(edited.has_value());
    const dj::InputConsoleMessage& result = edited->inputs[0];
    EXPECT_FALSE(result.incremental);
    // Both ranges are reset to 0 to 127, and the steps are reset to the message type's default.
    EXPECT_EQ(result.leftMin, 0);
    EXPECT_EQ(result.leftMax, 127);
    EXPECT_EQ(result.rightMin, 0);
    EXPECT_EQ(result.rightMax, 127);
    EXPECT_EQ(result.stepsPerTurn, dj::InputConsoleMessage{}.stepsPerTurn);
}

}  // namespace
