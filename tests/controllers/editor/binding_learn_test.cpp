// Learning a binding in the tab: the controller's message names the control
// of the learn row, the skin's action lands on the selected row, another
// controller's messages are only logged, each learn signal is taken once, a
// deleted learn row is left alone, and closing the cell editor early ends
// learning.
#include "editor_test_support.h"
#include "support/debug_lines.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QPushButton>

namespace {

using namespace editor_test;
using dj::global_settings;

// Fixture with one tab for "Deck A", whose mapping file holds two bindings (Play and Fader), so a
// learn with no selection appends a third row at index 2.
class BindingLearn : public ControllerEditorTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first because it empties the mapping folder and resets learn_mode
        // and the midi settings, and the file and tab made next depend on that clean state.
        ControllerEditorTest::SetUp();
        deck = consoleNamed(QStringLiteral("Deck A"));
        writeMapping(QStringLiteral("deck.xml"), mappingText(QStringLiteral("Deck A")));
        // Made after the file is written, so the tab starts with the file's two bindings.
        tab = std::make_unique<dj::midi_controller_edit>(deck, QString());
    }
    void TearDown() override
    {
        // The tab goes before the base TearDown, so it no longer exists while the shared settings
        // are reset.
        tab.reset();
        ControllerEditorTest::TearDown();
    }
    // Looked up by object name; findChild returns null if the name changes, and the tests then
    // crash instead of failing.
    QTableWidget* table() const { return tab->findChild<QTableWidget*>(QStringLiteral("_midi_table_widget")); }
    void clickLearn() { tab->findChild<QPushButton*>(QStringLiteral("_learnMIDIMapPushButton"))->click(); }
    // Sends the skin's learn notification through the global settings with value 3, which the
    // tests expect to find in the learnt binding.
    static void skinAction(int action, int channel)
    {
        dj::control_value value;
        value.value = 3;
        global_settings.notify_learn_control(dj::UIActionEnum(action), channel, value);
    }

    dj::console_id deck;
    std::unique_ptr<dj::midi_controller_edit> tab;
};

// The full learn: a new row, then a controller message that sets its control, then the skin's
// action that completes it and ends learn mode.
TEST_F(BindingLearn, AKnownMessageAndASkinActionMakeANewBinding)
{
    clickLearn();
    EXPECT_TRUE(global_settings.learn_mode);
    // The file's two rows plus the appended learn row.
    ASSERT_EQ(bindingsOf(deck).size(), 3) << "no selection: a new row to learn";
    EXPECT_EQ(table()->currentRow(), 2);

    // The bytes 90 01 7F fit Play's input "90 01 {value}" from mappingText, so the existing
    // control Play is used.
    emit global_settings.midi_control_learned(deck, wire(0x90, 0x01, 0x7F));
    EXPECT_EQ(bindingsOf(deck).at(2).control.name, QStringLiteral("Play"));
    EXPECT_EQ(bindingsOf(deck).at(2).control, tab->controls().value(QStringLiteral("Play")));
    EXPECT_TRUE(global_settings.learn_mode) << "waiting for the skin";

    // Spying starts here so that only the notice sent by the skin step is counted.
    QSignalSpy notices(&global_settings, &dj::app_settings::settings_changed);
    skinAction(29, 2);
    EXPECT_FALSE(global_settings.learn_mode);
    const dj::ConsoleAction learned = bindingsOf(deck).at(2);
    EXPECT_EQ(learned.action, dj::UIActionEnum(29));
    EXPECT_EQ(learned.channel, 2);
    EXPECT_EQ(learned.value.value, 3);
    // Column 1 shows the action text made from the stored binding.
    EXPECT_EQ(table()->item(2, 1)->text(), dj::get_string_from_midi_action(learned));
    EXPECT_EQ(notices.count(), 1);

    // Both slots have let go: later signals change nothing.
    skinAction(9, 1);
    // B0 07 fits Fader's input, yet the row stays as learnt because both slots have let go.
    emit global_settings.midi_control_learned(deck, wire(0xB0, 0x07, 0x10));
    EXPECT_EQ(bindingsOf(deck).at(2), learned);
    EXPECT_EQ(bindingsOf(deck).size(), 3);
}

TEST_F(BindingLearn, AnUnknownMessageMakesAControlNamedByItsPattern)
{
    // A selected row is learnt in place, so no row is appended.
    table()->setCurrentCell(1, 1);
    clickLearn();
    EXPECT_EQ(bindingsOf(deck).size(), 2) << "the selected row is learnt";
    EXPECT_EQ(table()->currentColumn(), 0);
    emit global_settings.midi_control_learned(deck, wire(0xB1, 0x15, 0x40));
    const dj::ConsoleControl control = bindingsOf(deck).at(1).control;
    // A message that fits no known input makes a control whose name is its three bytes in
    // lower-case hex.
    EXPECT_EQ(control.name, QStringLiteral("b1 15 40"));
    ASSERT_EQ(control.inputs.size(), 1);
    // The new input matches a message with a different third byte, so only the first two bytes are
    // fixed.
    EXPECT_NE(control.inputs.first().midiMessage.match(unsigned(wire(0xB1, 0x15, 0x22)), -1), -1);
    EXPECT_TRUE(tab->controls().contains(QStringLiteral("b1 15 40")));
    // The row keeps the action it loaded from the mapping file.
    EXPECT_EQ(bindingsOf(deck).at(1).action, dj::UIActionEnum(29)) << "the action stays until the skin answers";
}

TEST_F(BindingLearn, AnotherControllersMessageIsOnlyLogged)
{
    clickLearn();
    clickLearn();  // a second attempt does not connect twice
    const QList<dj::ConsoleAction> before = bindingsOf(deck);
    {
        DebugLines lines;
        // A console other than the tab's only produces the debug line below; the bindings stay
        // unchanged.
        emit global_settings.midi_control_learned(consoleNamed(QStringLiteral("Pad B")), wire(0x90, 0x01, 0x7F));
        ASSERT_EQ(DebugLines::lines().size(), 1);
        EXPECT_EQ(DebugLines::lines().first(),
                  QStringLiteral("Wrong controller \"Pad B\" expecting message from \"Deck A\""));
    }
    EXPECT_EQ(bindingsOf(deck), before);
    // The learn row is the last one, appended by the first click.
    const int learnRow = int(before.size()) - 1;
    emit global_settings.midi_control_learned(deck, wire(0x90, 0x01, 0x7F));
    EXPECT_EQ(bindingsOf(deck).at(learnRow).control.name, QStringLiteral("Play"));
    {
        DebugLines lines;
        // Once one message has been taken, even a message from the right controller is neither
        // logged nor applied.
        emit global_settings.midi_control_learned(deck, wire(0xB0, 0x07, 0x01));
        EXPECT_TRUE(DebugLines::lines().isEmpty()) << "taken once: the slot let go";
    }
    EXPECT_EQ(bindingsOf(deck).at(learnRow).control.name, QStringLiteral("Play"));
}

TEST_F(BindingLearn, ADeletedLearnRowIsNotTouched)
{
    clickLearn();
    ASSERT_EQ(bindingsOf(deck).size(), 3);
    // Selects the appended learn row, so the delete button removes it.
    table()->setCurrentCell(2, 1);
    tab->findChild<QPushButton*>(QStringLiteral("_delMIDIMapPushButton"))->click();
    const QList<dj::ConsoleAction> before = bindingsOf(deck);
    ASSERT_EQ(before.size(), 2);
    // A message arriving after the learn row is gone must not write into another row.
    emit global_settings.midi_control_learned(deck, wire(0xB2, 0x30, 0x01));
    EXPECT_EQ(bindingsOf(deck), before);
    // Still only Play and Fader: no pattern-named control is added.
    EXPECT_EQ(tab->controls().size(), 2) << "no control is made";
}

TEST_F(BindingLearn, ClosingTheCellEditorBeforeAMessageEndsLearning)
{
    clickLearn();
    ASSERT_TRUE(global_settings.learn_mode);
    // The delegate's close signal with no editor is enough to end learning while no message has
    // come.
    emit table()->itemDelegate()->closeEditor(nullptr, QAbstractItemDelegate::NoHint);
    EXPECT_FALSE(global_settings.learn_mode);

    // After the message the editor's close keeps learn mode for the skin.
    clickLearn();
    emit global_settings.midi_control_learned(deck, wire(0x90, 0x01, 0x7F));
    // After a message, the first close is taken as the pending step and learn mode stays on for
    // the skin's action.
    emit table()->itemDelegate()->closeEditor(nullptr, QAbstractItemDelegate::NoHint);
    EXPECT_TRUE(global_settings.learn_mode);
    emit table()->itemDelegate()->closeEditor(nullptr, QAbstractItemDelegate::NoHint);
    EXPECT_FALSE(global_settings.learn_mode) << "the pending step is used up";
}

}  // namespace
