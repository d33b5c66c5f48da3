// Mapping mode through the real start-up: the mapping page's Edit puts the
// on-screen mapping editor in place of the main window's browser panes; the
// encoder's row is shown in advanced mode and its encoding changed; "Ok"
// brings the panes and the settings window back, the file is rewritten and
// the controller's bindings take the edit; "Cancel" writes nothing.
#include "app/core/settings_window.h"
#include "controllers/editor/mapping_table_item_delegate.h"
#include "controllers/editor/midi_mapping_widget.h"
#include "controllers/editor/settings_mapping.h"
#include "controllers/mapping/mapping_test_files.h"
#include "controllers/types/mapping_data.h"
#include "fake_controller_app_test.h"
#include "ui/browser/browser_view.h"
#include "ui_MidiMappingUI.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableWidget>

namespace {

using namespace orvane::test;
using namespace orvane::test::controller;

// A button and an encoder whose decrement codes start at 01h.
const QByteArray mappingFile = R"(<!DOCTYPE VivoZI>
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
        ASSERT_NO_FATAL_FAILURE(configureDeck(mappingFile, 2));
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
    // advanced mode with the encoder's row current, its encoding switched to
    // the second entry.
    void editEncoder()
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

}  // namespace
