// Mapping mode through the real start-up: the mapping page's Edit puts the
// on-screen mapping editor in place of the main window's browser panes; the
// encoder's row is shown in advanced mode and its encoding changed; "Ok"
// brings the panes and the settings window back, the file is rewritten and
// the controller's bindings take the edit; "Cancel" writes nothing. Mapping
// by doing: a note no binding knows makes a row, a click on deck 1's play
// button gives it deck 1's play, and after "Ok" the note plays deck 1.
#include "app/core/settings_window.h"
#include "controllers/editor/mapping_table_item_delegate.h"
#include "controllers/editor/midi_mapping_widget.h"
#include "controllers/editor/settings_mapping.h"
#include "controllers/mapping/mapping_test_files.h"
#include "controllers/types/mapping_data.h"
#include "engine_command_log.h"
#include "fake_controller_app_test.h"
#include "platform/midi/midi.h"
#include "ui/browser/browser_view.h"
#include "ui_deck1_panel_widget.h"
#include "ui_MidiMappingUI.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableWidget>

#include <functional>

namespace {

using namespace orvane::test;
using namespace orvane::test::controller;

// A button and an encoder whose decrement codes start at 01h.
const QByteArray mappingModeFile = R"(<!DOCTYPE VivoZI>
<midi>
 <midi-device>
  <control name="Play"><input type="toggle" message="90 3C {value}"/></control>
  <control name="Jog"><input type="interval" incremental="yes" min="01-3f" max="7f-40" message="B0 10 {value}"/></control>
 </midi-device>
 <midi-map>
  <map name="Play" action="chann=1  action=play"/>
  <map name="Jog" action="chann=1  action=scratch"/>
 </midi-map>
</midi>
)";

constexpr int kWait = 120000;
constexpr int kJog = 1;

class MappingModeInTheMainWindow : public FakeControllerAppTest {
protected:
    void SetUp() override
    {
        FakeControllerAppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(configureDeck(mappingModeFile, 2));
        ASSERT_TRUE(start());
        page = qobject_cast<dj::settings_mapping*>(store()->getSettingsPannel(dj::SETTINGS_mapping));
        ASSERT_TRUE(page);
        store()->show_settings_window(true);
        window = qobject_cast<dj::settings_window*>(store()->settings_window());
        ASSERT_TRUE(window);
        ASSERT_TRUE(window->enableWindow(page));
        const QWidget* frame = page->findChild<QWidget*>(QStringLiteral("mapping_frame"));
        ASSERT_TRUE(waitFor([&] { return frame->isVisible() && rows().size() == 1; }, kWait));
        path = rows().first().filePath;
        deck = page->shown_controller();
        ASSERT_EQ(jogOf(bindingsNow()).leftMin, 0x01);
    }
    void TearDown() override
    {
        if (window)
            store()->hide_settings_window(true);
        dj::global_settings.learn_mode = false;
        FakeControllerAppTest::TearDown();
    }

    const QList<dj::ConsoleMapping>& rows() const { return page->mapping_rows()._mappings; }
    QList<dj::ConsoleAction> bindingsNow() const { return dj::global_settings.controller_actions.get().value(deck); }
    static dj::InputConsoleMessage jogOf(const QList<dj::ConsoleAction>& bindings)
    {
        for (const dj::ConsoleAction& binding : bindings) {
            if (binding.control.name == QLatin1String("Jog") && !binding.control.inputs.isEmpty())
                return binding.control.inputs.first();
        }
        ADD_FAILURE() << "no Jog binding";
        return {};
    }

    // Edit on the only row: the editor in the main window's browser, in
    // mapping mode, its first row current.
    void openEditor()
    {
        mappingTable()->selectRow(0);
        page->on__btnEdit_pressed();
        ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }, kWait));
        const QList<dj::midi_mapping_widget*> editors =
            controller->main_window()->findChildren<dj::midi_mapping_widget*>();
        ASSERT_EQ(editors.size(), 1);
        editor = editors.first();
        browser = qobject_cast<dj::view::browser_view*>(editor->parentWidget());
        ASSERT_TRUE(browser);
        ASSERT_TRUE(waitFor([&] { return editor->isVisible(); }, kWait));
        EXPECT_TRUE(browser->splitter()->isHidden());
        EXPECT_TRUE(dj::global_settings.learn_mode);
        Ui_MidiMappingUI* ui = editor->form();
        QTableWidget* table = ui->_midiCommandListTableWidget;
        ASSERT_EQ(table->rowCount(), 2);
        EXPECT_EQ(table->currentRow(), 0);
    }
    // The editor in advanced mode with the encoder's row current, its
    // encoding switched to the second entry.
    void editEncoder()
    {
        ASSERT_NO_FATAL_FAILURE(openEditor());
        Ui_MidiMappingUI* ui = editor->form();
        QTableWidget* table = ui->_midiCommandListTableWidget;
        QTest::mouseClick(ui->_toggleSimpleAdvancedPushButton, Qt::LeftButton);
        ASSERT_TRUE(ui->_advancedGroupBox->isVisible());
        QTabBar* tabs = ui->tabWidget->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
        ASSERT_EQ(ui->tabWidget->currentIndex(), 0);
        const QModelIndex jogCell = table->model()->index(kJog, 1);
        table->scrollTo(jogCell);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(jogCell).center());
        ASSERT_EQ(table->currentRow(), kJog);
        EXPECT_EQ(ui->_controlTypeComboBox->currentText(), QStringLiteral("Encoder"));
        EXPECT_EQ(ui->_commandTypeComboBox->currentIndex(), 0);
        ui->_commandTypeComboBox->setCurrentIndex(1);
        ASSERT_EQ(page->mapping_data()->actions.at(kJog).control.inputs.first().leftMin, 0x7F);
    }
    // The end through the editor's button: the editor goes, the panes and
    // the settings window come back.
    void finishWith(QPushButton* button)
    {
        QPointer<dj::midi_mapping_widget> open(editor);
        QTest::mouseClick(button, Qt::LeftButton);
        // QTest's wait also runs the deferred deletions.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !open; }, kWait)) << "the editor stays";
        EXPECT_TRUE(browser->splitter()->isVisible());
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(dj::global_settings.learn_mode);
        EXPECT_EQ(page->mapping_data(), nullptr);
    }
    QTableWidget* mappingTable() const { return page->findChild<QTableWidget*>(QStringLiteral("_mapping_table")); }
    // The encoder as the file holds it, read back by the reader.
    dj::InputConsoleMessage jogInFile() const
    {
        mapping_test::MappingSet file;
        EXPECT_TRUE(file.load(path, deck));
        EXPECT_EQ(file.actions.size(), 2);
        EXPECT_EQ(file.controls.value(QStringLiteral("Jog")).inputs.size(), 1);
        return jogOf(file.actions);
    }

    dj::settings_mapping* page = nullptr;
    dj::settings_window* window = nullptr;
    dj::midi_mapping_widget* editor = nullptr;
    dj::view::browser_view* browser = nullptr;
    QString path;
    dj::console_id deck;
};

TEST_F(MappingModeInTheMainWindow, OkRewritesTheFileAndTheControllerTakesTheEdit)
{
    ASSERT_NO_FATAL_FAILURE(editEncoder());
    ASSERT_NO_FATAL_FAILURE(finishWith(editor->form()->_okPushButton));
    const dj::InputConsoleMessage written = jogInFile();
    EXPECT_EQ(written.leftMin, 0x7F);
    EXPECT_EQ(written.leftMax, 0x40);
    EXPECT_EQ(written.rightMin, 0x01);
    EXPECT_EQ(written.rightMax, 0x3F);
    EXPECT_EQ(jogOf(bindingsNow()).leftMin, 0x7F);
    // The page lists the file again, the edited row selected.
    ASSERT_TRUE(waitFor([&] { return rows().size() == 1 && mappingTable()->currentRow() == 0; }, kWait));
}

TEST_F(MappingModeInTheMainWindow, CancelWritesNothing)
{
    const QByteArray before = mapping_test::readFile(path);
    ASSERT_NO_FATAL_FAILURE(editEncoder());
    ASSERT_NO_FATAL_FAILURE(finishWith(editor->form()->_cancelPushButton));
    EXPECT_EQ(mapping_test::readFile(path), before);
    EXPECT_EQ(jogOf(bindingsNow()).leftMin, 0x01);
}

// A controller's note no binding knows, learned in mapping mode and given
// its action by the skin: deck 1's play button sends play_pause on deck 1.
class MappingModeLearnsANote : public MappingModeInTheMainWindow {
protected:
    // Sends the note every half second until `done` holds: the controller's
    // input may open after the page lists its file.
    bool sendNoteUntil(const std::function<bool()>& done)
    {
        QElapsedTimer sinceSent;
        return waitFor(
            [&] {
                if (done())
                    return true;
                if (!sinceSent.isValid() || sinceSent.elapsed() >= 500) {
                    fake->send("Deck A", {{::midi::Pm_Message(0x90, kNote, 0x7F), 0}});
                    sinceSent.start();
                }
                return false;
            },
            kWait);
    }
    static bool isTheNote(const dj::ConsoleAction& binding)
    {
        return binding.control.name == QLatin1String("90 40 7f");
    }

    static constexpr int kNote = 0x40;
};

TEST_F(MappingModeLearnsANote, TheSkinsPlayButtonGivesItDeck1sPlayPauseAndOkMakesTheNotePlayDeck1)
{
    ASSERT_NO_FATAL_FAILURE(openEditor());
    QTableWidget* table = editor->form()->_midiCommandListTableWidget;
    const dj::MappingData& data = *page->mapping_data();
    ASSERT_TRUE(sendNoteUntil([&] { return table->rowCount() == 3; })) << "the note made no row";
    ASSERT_EQ(data.actions.size(), 3);
    EXPECT_TRUE(isTheNote(data.actions.last())) << data.actions.last().control.name.toStdString();
    EXPECT_EQ(table->currentRow(), 2);
    // Until the skin speaks, the row does what the one before it does.
    EXPECT_EQ(data.actions.last().action, dj::ACTION_scratch);

    QWidget* play = controller->main_window()->deck1Form().play_button_deck1;
    ASSERT_TRUE(play->isVisible());
    QTest::mouseClick(play, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return data.actions.last().action == dj::ACTION_play_pause; }, kWait))
        << "the click left action " << int(data.actions.last().action);
    EXPECT_EQ(data.actions.last().channel, 1);
    EXPECT_EQ(table->currentRow(), 2);
    EXPECT_EQ(data.actions.at(0).action, dj::ACTION_play) << "the click changed another row";
    EXPECT_EQ(data.actions.at(kJog).action, dj::ACTION_scratch) << "the click changed another row";

    ASSERT_NO_FATAL_FAILURE(finishWith(editor->form()->_okPushButton));
    mapping_test::MappingSet file;
    ASSERT_TRUE(file.load(path, deck));
    ASSERT_EQ(file.actions.size(), 3);
    EXPECT_TRUE(isTheNote(file.actions.last()));
    EXPECT_EQ(file.actions.last().action, dj::ACTION_play_pause);
    EXPECT_EQ(file.actions.last().channel, 1);
    ASSERT_TRUE(waitFor([&] { return bindingsNow().size() == 3; }, kWait));

    // Out of mapping mode the note is the controller's play button of deck 1.
    CommandLog log({dj::ACTION_play_pause, dj::ACTION_scratch});
    ASSERT_TRUE(sendNoteUntil([&] { return log.count(dj::ACTION_play_pause) > 0; }))
        << "the note did not reach the engine as play_pause";
    for (const Command& command : log.commands(dj::ACTION_play_pause))
        EXPECT_EQ(command.channel, 1);
    EXPECT_EQ(log.count(dj::ACTION_scratch), 0);
}

}  // namespace
