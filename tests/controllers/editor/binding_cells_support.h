#pragma once
// The binding table cells' fixture: the controller list page registered in
// the real settings window over the fake MIDI back end, with one tab for the
// fake "Deck A" loaded from a mapping file of four controls, and helpers that
// act on the tab's table as a user does (double clicks, keys, the open cell
// editor).
#include "app/core/gui_services.h"
#include "app/core/settings_window.h"
#include "controllers/editor/midi_combo_box.h"
#include "controllers/editor/midi_command_widget.h"
#include "editor_test_support.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

namespace binding_cells_test {

using namespace editor_test;

// Four controls, sorted by case "Cue", "Fader", "Play", "browse"; bound:
// Play (deck 1's play) and Fader (deck 1's pitch with takeover).
inline QByteArray cellsMapping()
{
    return "<!DOCTYPE VivoZI>\n"
           "<midi name=\"Deck A\" map-name=\"Cells\" description=\"\" version=\"1\">\n"
           " <midi-device>\n"
           "  <control name=\"Play\"><input type=\"toggle\" message=\"90 01 {value}\"/></control>\n"
           "  <control name=\"Fader\"><input type=\"interval\" message=\"B0 07 {value}\"/></control>\n"
           "  <control name=\"browse\"><input type=\"interval\" message=\"B0 10 {value}\"/></control>\n"
           "  <control name=\"Cue\"><input type=\"toggle\" message=\"90 02 {value}\"/></control>\n"
           " </midi-device>\n"
           " <midi-map>\n"
           "  <map name=\"Play\" action=\"chann=1 action=play value=&quot;auto&quot;\"/>\n"
           "  <map name=\"Fader\" action=\"chann=1 action=pitch value=&quot;auto&quot; takeover=&quot;1&quot;\"/>\n"
           " </midi-map>\n"
           "</midi>\n";
}

class BindingCellsTest : public ControllerEditorTest {
protected:
    void SetUp() override
    {
        ControllerEditorTest::SetUp();
        dj::install_settings_window();
        plugDevice("Deck A");
        writeMapping(QStringLiteral("deck.xml"), cellsMapping());
        dj::settings_manager* store = dj::settings_manager::instance();
        controllerPage = new dj::settings_hardware_control();
        store->register_settings_panel(dj::SETTINGS_midi, controllerPage);
        store->show_settings_window(true);
        window()->enableWindow(controllerPage);
        auto* tabs = controllerPage->findChild<QTabWidget*>(QStringLiteral("_midiTabWidget"));
        ASSERT_TRUE(tabs && tabs->count() == 1);
        tab = qobject_cast<dj::midi_controller_edit*>(tabs->widget(0));
        ASSERT_TRUE(tab);
        ASSERT_EQ(bindingsOf(deck).size(), 2);
        table()->setCurrentCell(-1, -1);
    }
    void TearDown() override
    {
        tab = nullptr;
        controllerPage = nullptr;
        dj::settings_manager::set_read_only(true);
        dj::settings_manager::release();
        dj::settings_manager::set_read_only(false);
        dj::settings_manager::set_window_factory({});
        ControllerEditorTest::TearDown();
    }

    static dj::settings_window* window()
    {
        return qobject_cast<dj::settings_window*>(dj::settings_manager::instance()->settings_window());
    }
    QTableWidget* table() const { return tab->findChild<QTableWidget*>(QStringLiteral("_midi_table_widget")); }
    QModelIndex cell(int row, int column) const { return table()->model()->index(row, column); }
    QString cellText(int row, int column) const { return cell(row, column).data().toString(); }
    // A double click as the window system sends it: press, release, double
    // click, release (QTest's double click alone is the third event).
    void doubleClick(int row, int column) const
    {
        const QPoint at = table()->visualRect(cell(row, column)).center();
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(table()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    // The open editor of a cell, or null.
    QWidget* editorAt(int row, int column) const { return table()->indexWidget(cell(row, column)); }
    dj::MidiCommandWidget* chooserAt(int row) const { return qobject_cast<dj::MidiCommandWidget*>(editorAt(row, 0)); }
    // The "Midi command" cell's chooser, opened with a double click.
    dj::MidiCommandWidget* openChooser(int row) const
    {
        doubleClick(row, 0);
        dj::MidiCommandWidget* chooser = chooserAt(row);
        EXPECT_TRUE(chooser && !chooser->isWaiting()) << "no chooser on row " << row;
        return chooser;
    }
    static QStringList items(const QComboBox& combo)
    {
        QStringList names;
        for (int i = 0; i < combo.count(); ++i)
            names << combo.itemText(i);
        return names;
    }
    // Types `name` over the open chooser's text and presses Enter, as a user
    // does: every key goes to the focused widget, which is the chooser's
    // combo box. The commit that Enter starts runs from the event loop.
    static void typeAndEnter(dj::MidiCommandWidget& chooser, const QString& name)
    {
        QWidget* window = chooser.window();
        window->activateWindow();  // a closed modal dialog leaves no window active
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, 120000));
        ASSERT_EQ(QApplication::focusWidget(), chooser.combo()) << "the open chooser has the focus";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);  // typing replaces all
        QTest::keyClicks(QApplication::focusWidget(), name);
        ASSERT_EQ(chooser.currentName(), name);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    // Binding `row` with `change` made in the hub and the table refilled.
    void changeInHub(int row, const std::function<void(dj::ConsoleAction&)>& change) const
    {
        dj::global_settings.controller_actions.update([&](auto& map) { change(map[deck][row]); });
        tab->update_midi_table();
    }

    const dj::console_id deck = deckNamed(QStringLiteral("Deck A"));
    dj::settings_hardware_control* controllerPage = nullptr;  // owned by the store
    dj::midi_controller_edit* tab = nullptr;
};

}  // namespace binding_cells_test
