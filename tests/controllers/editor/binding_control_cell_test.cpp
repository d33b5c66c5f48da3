// The "Midi command" cell of the binding table: the chooser of control
// names, binding a chosen control, Enter after a typed name (a known one
// bound, an unknown one opening the MIDI or HID control dialog), "Edit"
// with a rename, the wheel left to the table, the view's own close, and a
// binding row that vanished under an open chooser.
#include "binding_cells_support.h"
#include "controllers/editor/binding_dialog_support.h"
#include "support/scripted_modals.h"

#include <QtGui/QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>

namespace {

using namespace binding_cells_test;
using binding_dialog_test::child;
using binding_dialog_test::click;
using binding_dialog_test::onDialog;
using dj::global_settings;

// A MIDI control dialog step: the name it opened with goes to `openedWith`;
// it then answers Ok with an input pattern, or Cancel.
ScriptedModals::Step controlDialog(QString* openedWith, bool ok, const QString& rename = QString())
{
    // The lambda copies `openedWith`, `ok` and `rename`, so the step can still run after
    // controlDialog has returned. The name is read before any rename, so `openedWith` always holds
    // the name the dialog opened with.
    return onDialog("dj::midi_message_edit", [=](QWidget& dialog) {
        auto* name = child<QLineEdit>(dialog, "_controlNameLineEdit");
        *openedWith = name->text();
        // Cancel returns before any field is touched, so a cancelled dialog sets no input pattern.
        if (!ok) {
            click(dialog, "_cancelPushButton");
            return;
        }
        // An empty `rename` keeps the name the dialog opened with; "Fader 2" replaces, for
        // example, the "Fader" that row 1 opens with.
        if (!rename.isEmpty())
            name->setText(rename);
        // The input group is checked before its line edit is filled. An accepted control then
        // carries exactly one input, "90 21 {value}", which the unknown-name test reads back
        // through inputs.first().
        child<QGroupBox>(dialog, "_inputGroupBox")->setChecked(true);
        child<QLineEdit>(dialog, "_inputLineEdit")->setText(QStringLiteral("90 21 {value}"));
        click(dialog, "_OKPushButton");
    });
}

// Each test works on the fixture's tab and on `deck`. Row 0 is bound to "Play" and row 1 to
// "Fader", and the tab's control set holds four names.
class BindingControlCell : public BindingCellsTest {
protected:
    // Types `name` into row `row`'s chooser and presses Enter while `dialog`
    // answers a control dialog; how many dialogs came up before it closed.
    std::size_t enterName(int row, const QString& name, ScriptedModals::Step dialog)
    {
        // The scripted steps exist before the chooser opens, so they are in place when Enter
        // brings a dialog up. done() is read only after the chooser has closed.
        ScriptedModals modals({std::move(dialog)});
        dj::MidiCommandWidget* chooser = openChooser(row);
        // With no chooser nothing is typed, and 0 dialogs are reported.
        if (!chooser)
            return 0;
        typeAndEnter(*chooser, name);
        // A fatal failure inside typeAndEnter only leaves that helper, so this check stops the
        // method here instead of waiting on a chooser that may never close.
        if (HasFatalFailure())
            return 0;
        // A dialog run modally must finish before the cell's editor goes away. The long wait
        // therefore covers the whole scripted dialog.
        EXPECT_TRUE(QTest::qWaitFor([&] { return chooserAt(row) == nullptr; }, 120000)) << "the chooser stays open";
        // Steps that ran, for example 1 for an unknown name, and 0 when the name was known.
        return modals.done();
    }
};

// Covers opening the chooser, its contents and a plain commit, and a binding whose control is
// missing from the set.
TEST_F(BindingControlCell, TheChooserListsTheSortedNamesAndBindsTheChosenControl)
{
    dj::MidiCommandWidget* chooser = openChooser(0);
    ASSERT_TRUE(chooser);
    // The capitalised names come before "browse", as a code-unit comparison orders them.
    EXPECT_EQ(items(*chooser->combo()),
              (QStringList{QStringLiteral("Cue"), QStringLiteral("Fader"), QStringLiteral("Play"), QStringLiteral("browse")}));
    EXPECT_TRUE(chooser->combo()->isEditable());
    EXPECT_EQ(chooser->combo()->currentText(), QStringLiteral("Play"));
    // Focus given to the chooser passes on to its combo box, while the chooser itself never takes
    // focus.
    EXPECT_EQ(chooser->focusProxy(), chooser->combo()) << "the chooser takes the focus";
    EXPECT_EQ(chooser->focusPolicy(), Qt::NoFocus);

    QSignalSpy notices(&global_settings, &dj::app_settings::settings_changed);
    // Index 0 is "Cue". Return then commits it the way any item editor is committed.
    chooser->combo()->setCurrentIndex(0);
    QTest::keyClick(chooser->combo(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chooserAt(0) == nullptr; }, 120000));
    // The binding takes the whole control stored in the tab's set under that name, not just its
    // text.
    EXPECT_EQ(bindingsOf(deck).at(0).control, tab->controls().value(QStringLiteral("Cue")));
    EXPECT_EQ(cellText(0, 0), QStringLiteral("Cue"));
    EXPECT_EQ(bindingsOf(deck).at(0).action, dj::ACTION_play) << "only the control changes";
    EXPECT_EQ(midiNotices(notices), 0) << "Enter closes it as any editor: no notice";

    // A binding whose control the set does not hold: no name is selected.
    changeInHub(1, [](dj::ConsoleAction& binding) { binding.control.name = QStringLiteral("Gone"); });
    // Row 1 now names "Gone", which the set lacks, so no entry matches.
    chooser = openChooser(1);
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->combo()->currentIndex(), -1);
    EXPECT_EQ(chooser->combo()->currentText(), QString());
}

// Enter after a typed name commits it through the delegate: a known name is
// bound at once, without a dialog and without a notice.
TEST_F(BindingControlCell, EnterBindsATypedKnownName)
{
    QString openedWith;
    QSignalSpy notices(&global_settings, &dj::app_settings::settings_changed);
    // The scripted dialog would cancel, but the count of 0 shows it never came up for "Cue".
    EXPECT_EQ(enterName(1, QStringLiteral("Cue"), controlDialog(&openedWith, false)), 0u)
        << "no control dialog for a known name";
    EXPECT_EQ(bindingsOf(deck).at(1).control, tab->controls().value(QStringLiteral("Cue")));
    EXPECT_EQ(cellText(1, 0), QStringLiteral("Cue"));
    EXPECT_EQ(bindingsOf(deck).at(1).action, dj::ACTION_pitch) << "only the control changes";
    // Still four names: binding a known name adds nothing to the set.
    EXPECT_EQ(tab->controls().size(), 4);
    EXPECT_EQ(midiNotices(notices), 0);
}

// Enter after a typed unknown name opens the control dialog preset with it.
TEST_F(BindingControlCell, ATypedUnknownNameOpensTheControlDialogPresetWithIt)
{
    QString openedWith;
    const dj::ConsoleControl before = bindingsOf(deck).at(0).control;
    // The first round cancels the dialog that "Jog" brings up, so exactly one dialog runs.
    ASSERT_EQ(enterName(0, QStringLiteral("Jog"), controlDialog(&openedWith, false)), 1u);
    EXPECT_EQ(openedWith, QStringLiteral("Jog"));
    EXPECT_EQ(bindingsOf(deck).at(0).control, before) << "Cancel keeps the old control";
    EXPECT_FALSE(tab->controls().contains(QStringLiteral("Jog")));
    EXPECT_EQ(cellText(0, 0), QStringLiteral("Play"));

    // Cleared so that the second round's capture cannot be mistaken for the first.
    openedWith.clear();
    QSignalSpy notices(&global_settings, &dj::app_settings::settings_changed);
    ASSERT_EQ(enterName(0, QStringLiteral("Jog"), controlDialog(&openedWith, true)), 1u);
    EXPECT_EQ(openedWith, QStringLiteral("Jog"));
    ASSERT_TRUE(tab->controls().contains(QStringLiteral("Jog")));
    // The binding and the set entry must be the same control, inputs included.
    const dj::ConsoleControl jog = bindingsOf(deck).at(0).control;
    EXPECT_EQ(jog, tab->controls().value(QStringLiteral("Jog")));
    ASSERT_EQ(jog.inputs.size(), 1);
    EXPECT_EQ(jog.inputs.first().midiMessage.getText(), QStringLiteral("90 21 {value}"));
    EXPECT_EQ(cellText(0, 0), QStringLiteral("Jog"));
    EXPECT_EQ(midiNotices(notices), 1) << "the accepted dialog's notice, once";
}

// Covers "Edit" with a new name: the dialog opens on the current control, and the renamed control
// is added and bound.
TEST_F(BindingControlCell, EditWithARenameAddsTheNewNameAndKeepsTheOld)
{
    dj::MidiCommandWidget* chooser = openChooser(1);
    ASSERT_TRUE(chooser);
    // The "Edit" button is the chooser's only push button looked up here.
    auto* edit = chooser->findChild<QPushButton*>();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), QStringLiteral("Edit"));
    EXPECT_LE(edit->width(), 24);

    QString openedWith;
    QSignalSpy notices(&global_settings, &dj::app_settings::settings_changed);
    {
        // The block limits the scripted steps to this one click.
        ScriptedModals modals({controlDialog(&openedWith, true, QStringLiteral("Fader 2"))});
        QTest::mouseClick(edit, Qt::LeftButton);
        EXPECT_EQ(modals.done(), 1u);
    }
    // The dialog opened on row 1's current control.
    EXPECT_EQ(openedWith, QStringLiteral("Fader"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chooserAt(1) == nullptr; }, 120000));
    EXPECT_TRUE(tab->controls().contains(QStringLiteral("Fader")));
    ASSERT_TRUE(tab->controls().contains(QStringLiteral("Fader 2")));
    EXPECT_EQ(bindingsOf(deck).at(1).control, tab->controls().value(QStringLiteral("Fader 2")));
    EXPECT_EQ(cellText(1, 0), QStringLiteral("Fader 2"));
    EXPECT_EQ(midiNotices(notices), 1);

    chooser = openChooser(1);
    ASSERT_TRUE(chooser);
    // Five names: the four from the start plus "Fader 2".
    EXPECT_EQ(items(*chooser->combo()).size(), 5);
    EXPECT_EQ(chooser->combo()->currentText(), QStringLiteral("Fader 2"));
}

TEST_F(BindingControlCell, AChooserClosedByTheViewChangesNothing)
{
    dj::MidiCommandWidget* chooser = openChooser(0);
    ASSERT_TRUE(chooser);
    QSignalSpy notices(&global_settings, &dj::app_settings::settings_changed);
    // Selecting "Fader" and then moving the current cell makes the view close the editor without a
    // commit.
    chooser->combo()->setCurrentIndex(1);
    table()->setCurrentCell(1, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chooserAt(0) == nullptr; }, 120000));
    EXPECT_EQ(bindingsOf(deck).at(0).control.name, QStringLiteral("Play"));
    EXPECT_EQ(cellText(0, 0), QStringLiteral("Play"));
    EXPECT_EQ(midiNotices(notices), 0);
}

TEST_F(BindingControlCell, TheWheelOverTheChooserScrollsTheTable)
{
    // Sixty copies of the first binding make the table tall enough to scroll, which
    // `bar->maximum() > 0` confirms.
    global_settings.controller_actions.update([&](auto& map) {
        for (int i = 0; i < 60; ++i)
            map[deck].append(map[deck].first());
    });
    // The table is rebuilt from the changed settings before the chooser opens.
    tab->update_midi_table();
    dj::MidiCommandWidget* chooser = openChooser(0);
    ASSERT_TRUE(chooser);
    QScrollBar* bar = table()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const int before = bar->value();
    const QPoint at = chooser->combo()->rect().center();
    // An angle delta of (0, -120) is one notch towards the user, so the table's scroll value
    // should grow.
    QWheelEvent wheel(at, chooser->combo()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);  // only a spontaneous wheel goes on to the parents
    // The event goes straight to the combo box, as one from the window system would.
    QApplication::instance()->notify(chooser->combo(), &wheel);
    EXPECT_GT(bar->value(), before);
    // The combo box kept "Play", so the wheel did not step through its list.
    EXPECT_EQ(chooser->combo()->currentText(), QStringLiteral("Play"));
}

TEST_F(BindingControlCell, AVanishedRowIsNotWritten)
{
    dj::MidiCommandWidget* chooser = openChooser(1);
    ASSERT_TRUE(chooser);
    // "Cue" is selected on row 1 before that row is removed.
    chooser->combo()->setCurrentIndex(0);
    // The list shrinks under the open chooser (as a reload elsewhere does).
    global_settings.controller_actions.update([&](auto& map) { map[deck].removeLast(); });
    // After the removal only row 0 remains. The snapshot is what Enter must leave untouched.
    const QList<dj::ConsoleAction> shrunk = bindingsOf(deck);
    QTest::keyClick(chooser->combo(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chooserAt(1) == nullptr; }, 120000));
    EXPECT_EQ(bindingsOf(deck), shrunk);

    // Through "Edit": the dialog's control joins the set, no binding is made.
    chooser = openChooser(0);
    ASSERT_TRUE(chooser);
    // Every binding goes while the chooser on row 0 is open.
    global_settings.controller_actions.update([&](auto& map) { map[deck].clear(); });
    QString openedWith;
    {
        ScriptedModals modals({controlDialog(&openedWith, true, QStringLiteral("New"))});
        QTest::mouseClick(chooser->findChild<QPushButton*>(), Qt::LeftButton);
        EXPECT_EQ(modals.done(), 1u);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return chooserAt(0) == nullptr; }, 120000));
    // The list stays empty, yet the accepted dialog's control "New" is in the set.
    EXPECT_TRUE(bindingsOf(deck).isEmpty());
    EXPECT_TRUE(tab->controls().contains(QStringLiteral("New")));
}

// A HID controller's tab: the typed name opens the HID control dialog.
TEST_F(BindingControlCell, AHidControllerOpensTheHidDialog)
{
    // A console marked as HID gets its own tab, which has no mapping file.
    dj::console_id pad = consoleNamed(QStringLiteral("Pad H"));
    pad.hid = true;
    dj::midi_controller_edit hidTab(pad, QString());
    hidTab.show();
    // "+" adds the row whose first cell the chooser opens on.
    hidTab.findChild<QPushButton*>(QStringLiteral("_addMIDIMapPushButton"))->click();
    auto* hidTable = hidTab.findChild<QTableWidget*>(QStringLiteral("_midi_table_widget"));
    const QModelIndex first = hidTable->model()->index(0, 0);
    const QPoint at = hidTable->visualRect(first).center();
    // The click selects the cell, and the double click that follows opens its editor.
    QTest::mouseClick(hidTable->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(hidTable->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(hidTable->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    auto* chooser = qobject_cast<dj::MidiCommandWidget*>(hidTable->indexWidget(first));
    ASSERT_TRUE(chooser);
    // This tab starts with no controls, so the list is empty.
    EXPECT_EQ(chooser->combo()->count(), 0);

    QString openedWith;
    {
        // The HID dialog is accepted with the typed name unchanged.
        ScriptedModals modals({onDialog("dj::hid_message_edit", [&](QWidget& dialog) {
            openedWith = child<QLineEdit>(dialog, "_controlNameLineEdit")->text();
            click(dialog, "_OKPushButton");
        })});
        ASSERT_NO_FATAL_FAILURE(typeAndEnter(*chooser, QStringLiteral("Jog")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return hidTable->indexWidget(first) == nullptr; }, 120000));
        EXPECT_EQ(modals.done(), 1u);
    }
    EXPECT_EQ(openedWith, QStringLiteral("Jog"));
    EXPECT_TRUE(hidTab.controls().contains(QStringLiteral("Jog")));
    // Row 0 of the pad's bindings names the new control.
    EXPECT_EQ(bindingsOf(pad).at(0).control.name, QStringLiteral("Jog"));
}

}  // namespace
