// The on-screen mapping editor on a mapping read from a file: the binding
// table with its delete button, the MIDI options written into the binding and
// its control, the LED output rows saved into the binding they came from, and
// "Create output only" through a file written and read back.
#include "mapping_mode_editor_support.h"

#include <QtTest/QSignalSpy>

namespace {

using namespace mapping_mode_test;

TEST_F(MappingEditorTest, TheDeleteButtonFollowsTheMouseAndRemovesTheBindingBesideIt)
{
    // Keeps only Play, Pitch and Jog, so three deletes empty the table; data->controls still holds
    // all five controls, which the Jog check below relies on.
    data->actions.resize(3);
    start();
    EXPECT_EQ(table()->rowCount(), 3);
    // The editor starts on row 0, so Play's button options are what the panel shows first.
    EXPECT_EQ(table()->currentRow(), 0);
    EXPECT_FALSE(ui()->_inputWidget->isHidden()) << "the button's options are shown";
    EXPECT_EQ(ui()->_controlTypeComboBox->currentText(), QStringLiteral("Button"));
    QPushButton* button = editor->deleteButton();
    ASSERT_TRUE(button->isVisible());
    // The button sits 45 px in from the table's right edge, at buttonY(0): row 0's viewport
    // position plus the header height plus 2.
    EXPECT_EQ(button->pos(), QPoint(table()->width() - 45, buttonY(0)));
    // The resized width reaches the table through layout events, so the new x is waited for rather
    // than read at once.
    editor->resize(900, 700);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->x() == table()->width() - 45; }, 120000))
        << "the button keeps to the table's right edge";

    // Hovering Jog moves the button beside row 2. Jog is the last row, so deleting it leaves Pitch
    // at index 1.
    ASSERT_TRUE(hover(2));
    const QString pitchName = binding(1).control.name;
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(data->actions.size(), 2);
    EXPECT_EQ(table()->rowCount(), 2);
    // The name is captured before the click so it can be compared after the delete.
    EXPECT_EQ(binding(1).control.name, pitchName);
    EXPECT_TRUE(data->controls.contains(QStringLiteral("Jog"))) << "the control stays in the mapping";

    // Pitch is current and the button is beside Play at row 0. Deleting a row above the current
    // one shifts the current index from 1 to 0 while it still shows Pitch.
    selectRow(1);
    ASSERT_TRUE(hover(0));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(data->actions.size(), 1);
    EXPECT_EQ(table()->currentRow(), 0);
    EXPECT_EQ(binding(0).control.name, pitchName);
    // No hover precedes this click: the button is still beside row 0, which now holds Pitch, so
    // this click removes the last binding. With no rows left the button hides.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(data->actions.isEmpty());
    EXPECT_EQ(table()->rowCount(), 0);
    EXPECT_FALSE(button->isVisible());
}

// Led's two LED rows are shown with an unsaved edit, then a row above it is deleted.
TEST_F(MappingEditorTest, DeletingARowAboveTheCurrentOneKeepsTheLedRowsWithTheirBinding)
{
    start();
    selectRow(kLed);
    ASSERT_EQ(rows().size(), 2);
    // As the check below shows, value index 9 comes back as byte 9 in bits 8 to 15 of the message
    // value.
    rows().at(0)->form()->_valueComboBox->setCurrentIndex(9);  // first data byte 9
    ASSERT_TRUE(hover(kPitch));
    // Removing Pitch shifts Led from index 4 to 3. Its edited rows must end up in the binding now
    // at 3 and in the Led control, not in whatever binding takes index 4.
    QTest::mouseClick(editor->deleteButton(), Qt::LeftButton);
    const int led = kLed - 1;
    ASSERT_EQ(binding(led).control.name, QStringLiteral("Led"));
    EXPECT_EQ(table()->currentRow(), led) << "the current row stays with its binding";
    EXPECT_EQ((binding(led).control.outputs.at(0).midiMessage.getValue() >> 8) & 0xFFu, 9u);
    EXPECT_EQ(data->controls[QStringLiteral("Led")].outputs, binding(led).control.outputs);
    ASSERT_EQ(rows().size(), 2) << "the binding is shown again";
    EXPECT_EQ(rows().at(0)->form()->_valueComboBox->currentIndex(), 9);

    // Removing the current binding drops its rows and shows the one now there.
    const QList<dj::OutputConsoleMessage> before = binding(led).control.outputs;
    // This is an unsaved edit on the current binding. It must be dropped with the binding, not
    // written into the Led control.
    rows().at(1)->form()->_invertCheckBox->setChecked(false);
    ASSERT_TRUE(hover(led));
    QTest::mouseClick(editor->deleteButton(), Qt::LeftButton);
    // Five bindings less Pitch and Led leave three.
    ASSERT_EQ(data->actions.size(), 3);
    // Led was the last row, so the current row falls back to Pad at index 2, which has no LED
    // rows.
    EXPECT_EQ(table()->currentRow(), 2);
    EXPECT_EQ(data->controls[QStringLiteral("Led")].outputs, before) << "nothing of the removed rows is saved";
    EXPECT_EQ(binding(2).control.name, QStringLiteral("Pad"));
    EXPECT_TRUE(rows().isEmpty());
}

// Snapshots are taken before start(). Selecting each row twice and returning to row 0 must leave
// both containers equal, so merely showing a binding writes nothing back.
TEST_F(MappingEditorTest, ShowingEveryBindingChangesNothing)
{
    const QList<dj::ConsoleAction> actions = data->actions;
    const QHash<QString, dj::ConsoleControl> controls = data->controls;
    start();
    for (int pass = 0; pass < 2; ++pass)
        for (int row = 0; row < table()->rowCount(); ++row)
            selectRow(row);
    selectRow(0);
    EXPECT_EQ(data->actions, actions);
    EXPECT_EQ(data->controls, controls);

    selectRow(kJog);
    EXPECT_EQ(ui()->_controlTypeComboBox->currentText(), QStringLiteral("Encoder"));
    // Jog's min 7f-40 and max 01-3f select the second of the encoder lists' entries.
    EXPECT_EQ(ui()->_commandTypeComboBox->currentText(), QStringLiteral("7fh->40h 01h->3Fh"));
    // The file's steps-per-turn of 200 fills both the slider and its label.
    EXPECT_EQ(ui()->_speedSlider->value(), 200);
    EXPECT_EQ(ui()->_speedLabel->text(), QStringLiteral("200"));
    EXPECT_FALSE(ui()->_advancedSizeLineEdit->isHidden());
    selectRow(kPad);
    // A pad_interval input is shown as Button, which has no command list.
    EXPECT_EQ(ui()->_controlTypeComboBox->currentText(), QStringLiteral("Button"));
    EXPECT_TRUE(ui()->_commandTypeComboBox->isHidden());
    selectRow(kPitch);
    // Pitch's inverted="yes" selects Inverted. The takeover line shows only for this fader-type
    // list.
    EXPECT_EQ(ui()->_commandTypeComboBox->currentText(), QStringLiteral("Inverted"));
    EXPECT_FALSE(ui()->_takeoverCheckBox->isHidden());
    selectRow(kLed);
    // The Led control has two outputs and no input, which gives two LED rows and a hidden input
    // panel.
    EXPECT_TRUE(ui()->_inputWidget->isHidden()) << "an LED-only control has no input options";
    EXPECT_EQ(rows().size(), 2);
    selectRow(0);
    EXPECT_EQ(data->actions, actions);
    EXPECT_EQ(data->controls, controls);
}

// One choice in the MIDI options and what it writes into the input.
struct TypeChoice {
    const char* what;
    int row;
    // This is an index into the control type box. The cases use 0 for a button, 1 for a fader and
    // 2 for an encoder.
    int controlType;   // -1: none chosen
    int commandType;   // -1: none chosen
    // Applied to both the binding's input and its control's input before the editor starts, so the
    // two copies agree as freshly loaded ones do.
    std::function<void(dj::InputConsoleMessage&)> prepare;
    // Run on both copies, because each choice must be written into the binding and into
    // data->controls alike.
    std::function<void(const dj::InputConsoleMessage&)> check;
    // An empty string means the list is empty, and then hidden.
    const char* commands;  // the command list afterwards, joined by "|"
};

// Joins the box's item texts with "|". An empty box gives an empty string.
QString entries(QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts.join(u'|');
}

TEST_F(MappingEditorTest, TypeAndCommandChoicesWriteTheInputAndItsControl)
{
    using Input = dj::InputConsoleMessage;
    const std::vector<TypeChoice> choices = {
        {"fader on a button", kPlay, 1, -1, {},
         [](const Input& in) {
             EXPECT_EQ(in.type, dj::CONSOLE_MESSAGE_interval);
             EXPECT_FALSE(in.incremental);
             EXPECT_EQ(in.min, 0);
             EXPECT_EQ(in.max, 127);
             EXPECT_FALSE(in.inverted);
         },
         "Default|Inverted"},
        {"inverted fader", kPlay, 1, 1, {}, [](const Input& in) { EXPECT_TRUE(in.inverted); }, "Default|Inverted"},
        {"default on an inverted fader", kPitch, -1, 0, {}, [](const Input& in) { EXPECT_FALSE(in.inverted); },
         "Default|Inverted"},
        {"encoder from a left min of 05h", kPlay, 2, -1,
         [](Input& in) {
             // Here 05h starts neither encoding and 0 steps is not a usable count. The check
             // expects the first encoding (01h-3Fh left, 7Fh-40h right) and 128 steps instead.
             in.leftMin = 5;
             in.stepsPerTurn = 0;
         },
         [](const Input& in) {
             EXPECT_EQ(in.type, dj::CONSOLE_MESSAGE_interval);
             EXPECT_TRUE(in.incremental);
             EXPECT_EQ(in.leftMin, 0x01);
             EXPECT_EQ(in.leftMax, 0x3F);
             EXPECT_EQ(in.rightMin, 0x7F);
             EXPECT_EQ(in.rightMax, 0x40);
             EXPECT_EQ(in.stepsPerTurn, 128u);
         },
         "01h->3Fh 7fh->40h|7fh->40h 01h->3Fh|Absolute"},
        {"encoder from 7Fh keeps its encoding and steps", kPad, 2, -1, [](Input& in) { in.leftMin = 0x7F; },
         [](const Input& in) {
             // Starting from 7Fh, the left minimum is kept, so the encoder keeps the 7Fh-first
             // encoding.
             EXPECT_EQ(in.leftMin, 0x7F);
             EXPECT_EQ(in.leftMax, 127);
             EXPECT_EQ(in.stepsPerTurn, 128u);
         },
         "01h->3Fh 7fh->40h|7fh->40h 01h->3Fh|Absolute"},
        {"second encoding", kJog, -1, 1, [](Input& in) { in.leftMin = 0x01; },
         [](const Input& in) {
             EXPECT_EQ(in.leftMin, 0x7F);
             EXPECT_EQ(in.leftMax, 0x40);
             EXPECT_EQ(in.rightMin, 0x01);
             EXPECT_EQ(in.rightMax, 0x3F);
         },
         "01h->3Fh 7fh->40h|7fh->40h 01h->3Fh|Absolute"},
        {"absolute changes nothing", kJog, -1, 2, {},
         [](const Input& in) {
             // Choosing index 2 leaves Jog's loaded values untouched: incremental stays set, the
             // left minimum stays 7Fh and the steps stay at 200.
             EXPECT_TRUE(in.incremental);
             EXPECT_EQ(in.leftMin, 0x7F);
             EXPECT_EQ(in.stepsPerTurn, 200u);
         },
         "01h->3Fh 7fh->40h|7fh->40h 01h->3Fh|Absolute"},
        {"button on an encoder", kJog, 0, -1, {},
         [](const Input& in) {
             // Turning an encoder into a button clears incremental and sets toggle with max 127.
             // The command list is then empty and hidden.
             EXPECT_EQ(in.type, dj::CONSOLE_MESSAGE_toggle);
             EXPECT_FALSE(in.incremental);
             EXPECT_EQ(in.max, 127);
         },
         ""},
    };
    for (const TypeChoice& choice : choices) {
        SCOPED_TRACE(choice.what);
        // Each case reloads the file, so no edit from an earlier case carries over.
        ASSERT_TRUE(load(editorMappingText()));
        const QString name = binding(choice.row).control.name;
        if (choice.prepare) {
            choice.prepare(binding(choice.row).control.inputs.first());
            choice.prepare(data->controls[name].inputs.first());
        }
        start();
        selectRow(choice.row);
        if (choice.controlType >= 0)
            ui()->_controlTypeComboBox->setCurrentIndex(choice.controlType);
        if (choice.commandType >= 0)
            ui()->_commandTypeComboBox->setCurrentIndex(choice.commandType);
        choice.check(input(choice.row));
        choice.check(controlInput(name));
        EXPECT_EQ(entries(ui()->_commandTypeComboBox), QString::fromLatin1(choice.commands));
        EXPECT_EQ(ui()->_commandTypeComboBox->isHidden(), QByteArray(choice.commands).isEmpty());
        // The size field shows only for the encoder lists, which begin with "01h". Takeover shows
        // only for the fader list, which begins with "Default".
        EXPECT_EQ(ui()->_advancedSizeLineEdit->isHidden(), !QByteArray(choice.commands).startsWith("01h"));
        EXPECT_EQ(ui()->_takeoverCheckBox->isHidden(), !QByteArray(choice.commands).startsWith("Default"));
    }
}

TEST_F(MappingEditorTest, SpeedTakeoverLedFlagAndConditionsAreWrittenIntoTheBinding)
{
    start();
    selectRow(kJog);
    // The slider writes straight into both input copies and the label. No row change is needed.
    ui()->_speedSlider->setValue(640);
    EXPECT_EQ(input(kJog).stepsPerTurn, 640u);
    EXPECT_EQ(controlInput(QStringLiteral("Jog")).stepsPerTurn, 640u);
    EXPECT_EQ(ui()->_speedLabel->text(), QStringLiteral("640"));
    selectRow(kPitch);
    ui()->_takeoverCheckBox->setChecked(true);
    EXPECT_TRUE(binding(kPitch).takeover);
    ui()->_ledOutputCheckBox->setChecked(false);
    EXPECT_FALSE(binding(kPitch).output_enabled);
    EXPECT_EQ(ui()->_condition1ComboBox->currentText(), QStringLiteral("-"));
    const struct {
        QComboBox* box;
        int index;
        int stored;
    } conditions[] = {{ui()->_condition1ComboBox, 9, 8},
                      {ui()->_condition2ComboBox, 1, 0},
                      {ui()->_condition3ComboBox, 2, 1},
                      {ui()->_condition4ComboBox, 0, -1}};
    for (size_t slot = 0; slot < 4; ++slot) {
        conditions[slot].box->setCurrentIndex(conditions[slot].index);
        EXPECT_EQ(binding(kPitch).conditions[slot], conditions[slot].stored) << slot;
    }
    // Play still shows its LED output checked, so the flag belongs to each binding. Returning to
    // Pitch rereads every value from its binding.
    selectRow(kPlay);
    EXPECT_TRUE(ui()->_ledOutputCheckBox->isChecked());
    selectRow(kPitch);
    EXPECT_EQ(ui()->_condition2ComboBox->currentText(), QStringLiteral("Negative"));
    EXPECT_EQ(ui()->_condition1ComboBox->currentText(), QStringLiteral("8"));
    EXPECT_TRUE(ui()->_takeoverCheckBox->isChecked());
    EXPECT_FALSE(ui()->_ledOutputCheckBox->isChecked());
}

TEST_F(MappingEditorTest, LedRowsAreSavedIntoTheirBindingOnlyWhenTheRowChangesOrOnOk)
{
    start();
    QSignalSpy finished(editor.get(), &dj::midi_mapping_widget::mappingFinished);
    selectRow(kPitch);
    ASSERT_TRUE(rows().isEmpty());
    // Pitch has no outputs, so this is the first LED row, and its type starts at index 0.
    ui()->_outputCreatePushButton->click();
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows().at(0)->form()->_typeComboBox->currentIndex(), 0);
    rows().at(0)->form()->_typeComboBox->setCurrentIndex(11);
    rows().at(0)->form()->_valueComboBox->setCurrentIndex(7);
    // The second row copies the first row's type 11 and value 7.
    ui()->_outputCreatePushButton->click();
    ASSERT_EQ(rows().size(), 2);
    EXPECT_EQ(rows().at(1)->form()->_typeComboBox->currentIndex(), 11) << "a new row copies the last one";
    EXPECT_EQ(rows().at(1)->form()->_valueComboBox->currentIndex(), 7);
    // LED rows stay in the widgets until the row changes or Ok is clicked.
    EXPECT_TRUE(binding(kPitch).control.outputs.isEmpty()) << "nothing is saved before the row changes";

    // Leaving Pitch saves both rows into the binding and into the Pitch control. Value 7 is the 07
    // in bits 8 to 15 of 0x07B0.
    selectRow(kPlay);
    ASSERT_EQ(binding(kPitch).control.outputs.size(), 2);
    const dj::OutputConsoleMessage made = binding(kPitch).control.outputs.at(1);
    EXPECT_EQ(made.midiMessage.getValue(), 0x07B0u);
    EXPECT_EQ(made.max, 31);
    EXPECT_EQ(data->controls[QStringLiteral("Pitch")].outputs, binding(kPitch).control.outputs);
    // An untouched row of range 0..127 with a value placeholder goes back as it came.
    const QList<dj::OutputConsoleMessage> play = binding(kPlay).control.outputs;
    ASSERT_EQ(rows().size(), 1);
    // Leaving Play writes its untouched row back. It must equal the loaded one, with min 0 and max
    // 7f read as 127.
    selectRow(kPitch);
    EXPECT_EQ(binding(kPlay).control.outputs, play);
    EXPECT_EQ(binding(kPlay).control.outputs.at(0).max, 127);

    // "X" drops a row at the next save; "Ok" saves the current row first.
    rows().at(0)->form()->_deleteMessagePushButton->click();
    // "X" removes the row from view at once, but the binding keeps both outputs until the next
    // save.
    EXPECT_EQ(rows().size(), 1);
    EXPECT_EQ(binding(kPitch).control.outputs.size(), 2);
    // Ok saves the current binding's rows before emitting mappingFinished(true). Only the second
    // row, equal to made, survives.
    ui()->_okPushButton->click();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    ASSERT_EQ(binding(kPitch).control.outputs.size(), 1);
    EXPECT_EQ(binding(kPitch).control.outputs.at(0), made);
}

TEST_F(MappingEditorTest, CancelSavesNothing)
{
    const QList<dj::ConsoleAction> actions = data->actions;
    const QHash<QString, dj::ConsoleControl> controls = data->controls;
    start();
    QSignalSpy finished(editor.get(), &dj::midi_mapping_widget::mappingFinished);
    selectRow(kLed);
    // An unsaved LED row with a changed channel exists when Cancel is clicked. Cancel emits
    // mappingFinished(false) and must leave both snapshots unchanged.
    ui()->_outputCreatePushButton->click();
    rows().at(0)->form()->_channelComboBox->setCurrentIndex(3);
    ui()->_cancelPushButton->click();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_EQ(data->actions, actions);
    EXPECT_EQ(data->controls, controls);
}

TEST_F(MappingEditorTest, SimpleAndAdvancedModes)
{
    start();
    QPushButton* toggle = ui()->_toggleSimpleAdvancedPushButton;
    // The toggle's text names the mode a click switches to.
    EXPECT_EQ(toggle->text(), QStringLiteral("Advanced"));
    EXPECT_FALSE(ui()->_advancedGroupBox->isVisible());
    EXPECT_FALSE(ui()->_createOutputPushButton->isVisible());
    toggle->click();
    EXPECT_EQ(toggle->text(), QStringLiteral("Simple"));
    EXPECT_TRUE(ui()->_advancedGroupBox->isVisible());
    QPushButton* outputOnly = ui()->_createOutputPushButton;
    EXPECT_TRUE(outputOnly->isVisible());
    // Once laid out, the button is wider than its bold text.
    const int textWidth = outputOnly->fontMetrics().horizontalAdvance(outputOnly->text());
    EXPECT_TRUE(QTest::qWaitFor([&] { return outputOnly->width() == outputOnly->sizeHint().width(); }, 10000));
    EXPECT_GT(outputOnly->width(), textWidth) << "the whole text fits";
    EXPECT_TRUE(outputOnly->font().bold());
    toggle->click();
    EXPECT_EQ(toggle->text(), QStringLiteral("Advanced"));
    EXPECT_FALSE(ui()->_advancedGroupBox->isVisible());
}

TEST_F(MappingEditorTest, OutputOnlyControlsGetFreeNamesAndKeepTheirOwnLedRowsInTheFile)
{
    // In the second pass the file already has a binding and control named Output 1, so new names
    // must start at Output 2.
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "Output 1 taken" : "no output yet");
        const QString extraControl = QStringLiteral(
            "  <control name=\"Output 1\"><output type=\"toggle\" message=\"90 10 {value}\"/></control>\n");
        const QString extraMap =
            QStringLiteral("  <map name=\"Output 1\" action=\"chann=2 action=pitch value=&quot;auto&quot;\"/>\n");
        ASSERT_TRUE(taken ? load(editorMappingText(extraControl, extraMap)) : load(editorMappingText()));
        start();
        const int before = int(data->actions.size());
        const int first = taken ? 2 : 1;
        for (int made = 0; made < 2; ++made) {
            ui()->_createOutputPushButton->click();
            ASSERT_EQ(data->actions.size(), before + made + 1);
            EXPECT_EQ(table()->rowCount(), before + made + 1);
            EXPECT_EQ(table()->currentRow(), before + made);
            const dj::ConsoleAction& added = data->actions.last();
            EXPECT_EQ(added.control.name, QStringLiteral("Output %1").arg(first + made));
            // Each new binding copies action and channel from the binding before it: Led or the
            // loaded Output 1 first, then the first new binding.
            EXPECT_EQ(added.action, data->actions.at(before + made - 1).action);
            EXPECT_EQ(added.channel, data->actions.at(before + made - 1).channel);
            ASSERT_EQ(rows().size(), 1);
            // This row edit is saved into the new binding by the next create click or by Ok.
            rows().at(0)->form()->_valueComboBox->setCurrentIndex(20 + made);
        }
        ui()->_okPushButton->click();
        ASSERT_TRUE(save());
        // The file is written and read back, so each value byte must survive the file in its own
        // control, in bits 8 to 15.
        ASSERT_TRUE(load(mapping_test::readFile(path)));
        for (int made = 0; made < 2; ++made) {
            const QString name = QStringLiteral("Output %1").arg(first + made);
            ASSERT_TRUE(data->controls.contains(name)) << name.toStdString();
            ASSERT_EQ(data->controls[name].outputs.size(), 1);
            EXPECT_EQ((data->controls[name].outputs.at(0).midiMessage.getValue() >> 8) & 0xFFu,
                      unsigned(20 + made));
        }
        editor.reset();
    }
}

// There is no fixture here. The MappingData is empty and the editor is never shown.
TEST(MappingEditorEmpty, AMappingWithoutBindingsOpensEmptyAndCanBeConfirmed)
{
    dj::MappingData data;
    dj::midi_mapping_widget editor(nullptr);
    QSignalSpy finished(&editor, &dj::midi_mapping_widget::mappingFinished);
    editor.startMapping(&data);
    EXPECT_EQ(editor.form()->_midiCommandListTableWidget->rowCount(), 0);
    EXPECT_EQ(editor.form()->_midiCommandListTableWidget->currentRow(), -1);
    // With no current binding, creating an LED row and moving the speed slider must write nothing.
    editor.form()->_outputCreatePushButton->click();
    editor.form()->_speedSlider->setValue(50);
    EXPECT_TRUE(data.actions.isEmpty());
    editor.form()->_createOutputPushButton->click();
    ASSERT_EQ(data.actions.size(), 1);
    // There is no binding to copy from, so "Create output only" uses ACTION_nothing, channel 0,
    // output enabled and four conditions of -1.
    EXPECT_EQ(data.actions.at(0).action, dj::ACTION_nothing);
    EXPECT_EQ(data.actions.at(0).channel, 0);
    EXPECT_TRUE(data.actions.at(0).output_enabled);
    EXPECT_EQ(data.actions.at(0).conditions, (std::array<int, 4>{-1, -1, -1, -1}));
    editor.form()->_okPushButton->click();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
}

}  // namespace
