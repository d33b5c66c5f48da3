// The "Action" cell of the binding table (a typed action string, the value
// dialog on a double click, a vanished row) and learning through the cell
// editors with the running controller engine: the waiting editor, the
// controller's note, the skin's action and the editor's close.
#include "binding_cells_support.h"
#include "controllers/editor/binding_dialog_support.h"
#include "support/scripted_modals.h"

#include <QtGui/QImage>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

#include <array>

namespace {

using namespace binding_cells_test;
using binding_dialog_test::child;
using binding_dialog_test::click;
using binding_dialog_test::onDialog;
using dj::global_settings;

// Adds typed editing of column 1, the action column, for any row.
class BindingActionCell : public BindingCellsTest {
protected:
    // Types `text` into the cell's text editor and presses Enter.
    void typeAction(int row, const QString& text)
    {
        // Opens the delegate editor on the cell. The cast checks that it is a line edit.
        table()->editItem(table()->item(row, 1));
        auto* line = qobject_cast<QLineEdit*>(editorAt(row, 1));
        ASSERT_TRUE(line);
        // Cleared first, so the typed text replaces the cell's text instead of being appended to
        // it.
        line->clear();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
        // The commit runs from the event loop, so the test waits, for up to 120 s, until the
        // editor has closed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return editorAt(row, 1) == nullptr; }, 120000));
    }
};

TEST_F(BindingActionCell, ATypedActionStringBecomesTheBinding)
{
    struct Case {
        const char* typed;
        dj::UIActionEnum action;
        int channel;
        std::array<int, 4> conditions;
        bool takeover;
        const char* shown;
    };
    // An unknown action name falls back to ACTION_nothing and keeps channel 1. Empty text gives
    // channel 0, shown as "chann=default". Conditions are -1 when unset; condition2="1" fills the
    // second slot, which is index 1.
    const Case cases[] = {
        {"action=play chann=1", dj::ACTION_play, 1, {-1, -1, -1, -1}, false, "chann=1  action=play value=\"auto\""},
        {"chann=2 action=pitch value=\"0.5\" condition2=\"1\" takeover=\"1\"", dj::ACTION_pitch, 2, {-1, 1, -1, -1},
         true, "chann=2  action=pitch value=\"0.5\" condition2=\"1\" takeover=\"1\""},
        {"action=no_such_action chann=1", dj::ACTION_nothing, 1, {-1, -1, -1, -1}, false,
         "chann=1  action=nothing value=\"auto\""},
        {"", dj::ACTION_nothing, 0, {-1, -1, -1, -1}, false, "chann=default  action=nothing value=\"auto\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new spy for each case, so exactly one notice is expected per commit.
        QSignalSpy notices(&global_settings, &dj::app_settings::settings_changed);
        typeAction(1, QString::fromUtf8(c.typed));
        // Row 1 holds the second binding, Fader's, as the control check below confirms.
        const dj::ConsoleAction binding = bindingsOf(deck).at(1);
        EXPECT_EQ(binding.action, c.action);
        EXPECT_EQ(binding.channel, c.channel);
        EXPECT_EQ(binding.conditions, c.conditions);
        EXPECT_EQ(binding.takeover, c.takeover);
        EXPECT_EQ(binding.control.name, QStringLiteral("Fader")) << "the control stays";
        EXPECT_EQ(cellText(1, 1), QString::fromUtf8(c.shown));
        // The cell shows the library's own rendering of the stored binding, so the table and the
        // hub agree.
        EXPECT_EQ(cellText(1, 1), dj::get_string_from_midi_action(binding));
        EXPECT_EQ(midiNotices(notices), 1);
    }
}

TEST_F(BindingActionCell, ADoubleClickOpensTheValueDialogAndNoTextEditor)
{
    const dj::ConsoleAction before = bindingsOf(deck).at(1);
    // Fader's binding comes from the mapping with takeover="1". The Ok path below relies on that
    // to show the takeover being dropped.
    ASSERT_TRUE(before.takeover);
    QSignalSpy notices(&global_settings, &dj::app_settings::settings_changed);

    // Cancel after a change: the binding stays and the cell is restored.
    table()->item(1, 1)->setText(QStringLiteral("chann=2 action=play"));
    QString title;
    {
        // Answers the value_edit dialog when it opens and runs the callback while it is modal.
        ScriptedModals modals({onDialog("dj::value_edit", [&](QWidget& dialog) {
            title = dialog.windowTitle();
            EXPECT_TRUE(editorAt(1, 1) == nullptr) << "no text editor under the dialog";
            // A dialog edit made before Cancel shows that Cancel discards the dialog's own changes
            // too.
            child<QComboBox>(dialog, "_deckComboBox")->setCurrentIndex(3);
            click(dialog, "_cancelPushButton");
        })});
        doubleClick(1, 1);
        // Exactly one dialog was handled.
        EXPECT_EQ(modals.done(), 1u);
    }
    EXPECT_EQ(title, QStringLiteral("Edit action"));
    EXPECT_EQ(bindingsOf(deck).at(1), before);
    EXPECT_EQ(cellText(1, 1), dj::get_string_from_midi_action(before));
    EXPECT_EQ(midiNotices(notices), 0);
    EXPECT_TRUE(editorAt(1, 1) == nullptr);

    // Ok: the dialog's edits from the cell's text; the takeover stays.
    table()->item(1, 1)->setText(QStringLiteral("chann=2 action=play condition3=\"4\""));
    {
        ScriptedModals modals({onDialog("dj::value_edit", [&](QWidget& dialog) {
            auto* action = child<QComboBox>(dialog, "_actionComboBox");
            action->setCurrentIndex(action->findText(QStringLiteral("cue_play")));
            click(dialog, "_okPushButton");
        })});
        doubleClick(1, 1);
        EXPECT_EQ(modals.done(), 1u);
    }
    const dj::ConsoleAction after = bindingsOf(deck).at(1);
    EXPECT_EQ(QString::fromLatin1(dj::UIActions[after.action].name), QStringLiteral("cue_play"));
    EXPECT_EQ(after.channel, 2);
    EXPECT_EQ(after.conditions, (std::array<int, 4>{-1, -1, 4, -1}));
    EXPECT_FALSE(after.takeover) << "the parsed takeover: the cell's text had none";
    EXPECT_EQ(after.control, before.control);
    EXPECT_EQ(cellText(1, 1), dj::get_string_from_midi_action(after));
    EXPECT_EQ(midiNotices(notices), 1);
    EXPECT_TRUE(editorAt(1, 1) == nullptr);
}

TEST_F(BindingActionCell, AVanishedRowIsNotWritten)
{
    table()->editItem(table()->item(1, 1));
    auto* line = qobject_cast<QLineEdit*>(editorAt(1, 1));
    ASSERT_TRUE(line);
    // Removes the last of the two bindings while the editor is open, so row 1 no longer has a
    // binding.
    global_settings.controller_actions.update([&](auto& map) { map[deck].removeLast(); });
    const QList<dj::ConsoleAction> shrunk = bindingsOf(deck);
    QSignalSpy notices(&global_settings, &dj::app_settings::settings_changed);
    line->setText(QStringLiteral("chann=2 action=play"));
    QTest::keyClick(line, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editorAt(1, 1) == nullptr; }, 120000));
    EXPECT_EQ(bindingsOf(deck), shrunk);
    EXPECT_EQ(midiNotices(notices), 0);

    // A double click on a row the list no longer has opens no value dialog,
    // only the view's text editor, whose commit writes nothing either.
    ScriptedModals modals({onDialog("dj::value_edit", [](QWidget& dialog) { click(dialog, "_okPushButton"); })});
    // A count of 0 means the value dialog never opened for the missing row.
    doubleClick(1, 1);
    EXPECT_EQ(modals.done(), 0u);
    line = qobject_cast<QLineEdit*>(editorAt(1, 1));
    ASSERT_TRUE(line);
    line->setText(QStringLiteral("chann=2 action=play"));
    QTest::keyClick(line, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editorAt(1, 1) == nullptr; }, 120000));
    EXPECT_EQ(bindingsOf(deck), shrunk);
    EXPECT_EQ(midiNotices(notices), 0);
}

// Runs the controller engine so that notes from the device reach the open cell editors.
class BindingCellLearning : public BindingCellsTest {
protected:
    void SetUp() override
    {
        BindingCellsTest::SetUp();
        start();
        // Exactly one running input means Deck A's port is open and its messages will be read.
        ASSERT_TRUE(waitUntil([this] { return runningInputs() == 1; }, std::chrono::milliseconds(120000)));
    }
    void sendNote(int note)
    {
        // Status 0x90 is a note-on on the first MIDI channel, with velocity 0x7F. Note 0x02
        // matches Cue's "90 02 {value}" in the mapping.
        midiFake->send("Deck A", {{::midi::Pm_Message(0x90, note, 0x7F), 0}});
    }
    QWidget* waitingEditor(int row) const
    {
        dj::MidiCommandWidget* editor = chooserAt(row);
        // A chooser counts here only while it waits for input; an ordinary chooser yields null.
        return editor && editor->isWaiting() ? editor : nullptr;
    }
};

// As in the program: the learn click opens a waiting editor on a new row; the
// controller's note names the control and hides the settings window, whose
// focus leaving closes the editor without a change of its own; the skin's
// action then completes the binding.
TEST_F(BindingCellLearning, TheControllersNoteAndTheSkinsActionMakeTheBinding)
{
    tab->findChild<QPushButton*>(QStringLiteral("_learnMIDIMapPushButton"))->click();
    ASSERT_TRUE(global_settings.learn_mode);
    // The learn click has appended a third binding, so row 2 is the new one.
    ASSERT_EQ(bindingsOf(deck).size(), 3);
    QWidget* waiting = waitingEditor(2);
    ASSERT_TRUE(waiting);
    // While waiting, the editor has no combo box, uses an italic font and paints dark blue, as
    // sampled at pixel (1, 1).
    EXPECT_TRUE(waiting->findChildren<QComboBox*>().isEmpty());
    EXPECT_TRUE(waiting->font().italic());
    EXPECT_EQ(static_cast<dj::MidiCommandWidget*>(waiting)->waitingText(), QStringLiteral("Waiting for MIDI input..."));
    const QImage shown = waiting->grab().toImage();
    EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::darkBlue));

    QSignalSpy notices(&global_settings, &dj::app_settings::settings_changed);
    sendNote(0x02);
    // First the note names the control, then the editor closes. The two are awaited in that order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bindingsOf(deck).at(2).control.name == QLatin1String("Cue"); }, 120000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chooserAt(2) == nullptr; }, 120000));
    EXPECT_FALSE(window()->isVisible());
    EXPECT_TRUE(global_settings.learn_mode) << "waiting for the skin";
    EXPECT_EQ(cellText(2, 0), QStringLiteral("Cue"));

    dj::control_value value;
    value.kind = dj::VALUE_boost;
    // Plays the skin's side of learning: the action, channel and value kind that complete row 2.
    global_settings.notify_learn_control(dj::ACTION_pitch, 2, value);
    EXPECT_FALSE(global_settings.learn_mode);
    EXPECT_TRUE(window()->isVisible());
    const dj::ConsoleAction learned = bindingsOf(deck).at(2);
    EXPECT_EQ(learned.action, dj::ACTION_pitch);
    EXPECT_EQ(learned.channel, 2);
    EXPECT_EQ(learned.value.kind, dj::VALUE_boost);
    EXPECT_EQ(learned.control, tab->controls().value(QStringLiteral("Cue")));
    EXPECT_EQ(cellText(2, 1), dj::get_string_from_midi_action(learned));
    // The note and the skin's action together produce a single notice.
    EXPECT_EQ(midiNotices(notices), 1);
}

// A waiting editor that outlives learning ends at the controller's first
// action, binds nothing and sends one notice.
TEST_F(BindingCellLearning, AWaitingEditorClosesAtTheFirstControllerAction)
{
    // Learn mode is set directly, so the editor opens waiting, and is then cleared before any note
    // arrives.
    global_settings.learn_mode = true;
    table()->setCurrentCell(0, 0);
    table()->editItem(table()->item(0, 0));
    ASSERT_TRUE(waitingEditor(0));
    global_settings.learn_mode = false;
    const QList<dj::ConsoleAction> before = bindingsOf(deck);
    QSignalSpy notices(&global_settings, &dj::app_settings::settings_changed);
    // No control in the mapping uses note-on 0x10: browse's 0x10 is a control change (B0). The
    // editor must still close without binding anything.
    sendNote(0x10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chooserAt(0) == nullptr; }, 120000));
    EXPECT_EQ(bindingsOf(deck), before);
    // Row 0 still shows Play, its text before the editor opened.
    EXPECT_EQ(cellText(0, 0), QStringLiteral("Play"));
    EXPECT_EQ(midiNotices(notices), 1);
    EXPECT_FALSE(global_settings.learn_mode);
}

TEST_F(BindingCellLearning, ClosingTheWaitingEditorBeforeAMessageEndsLearning)
{
    // With row 0 current, the learn click makes row 0's editor wait, which the assertion below
    // checks.
    table()->setCurrentCell(0, 0);
    tab->findChild<QPushButton*>(QStringLiteral("_learnMIDIMapPushButton"))->click();
    ASSERT_TRUE(global_settings.learn_mode);
    QWidget* waiting = waitingEditor(0);
    ASSERT_TRUE(waiting);
    const QList<dj::ConsoleAction> before = bindingsOf(deck);
    QSignalSpy notices(&global_settings, &dj::app_settings::settings_changed);
    // Escape closes the waiting editor before any message. Learning ends without a notice and the
    // bindings are unchanged.
    QTest::keyClick(waiting, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chooserAt(0) == nullptr; }, 120000));
    EXPECT_FALSE(global_settings.learn_mode);
    EXPECT_EQ(bindingsOf(deck), before);
    EXPECT_EQ(midiNotices(notices), 0);
}

}  // namespace
