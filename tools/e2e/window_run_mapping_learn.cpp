// Step 17 of the window run, mapping by doing: the file in use is opened in
// mapping mode with the page's Edit slot, the controller sends a note no
// binding knows and the editor makes a row for it; a click on deck 1's play
// button gives the row the button's action, play_pause on deck 1 (its
// "Action options" tab is saved beside the final screenshot,
// "-mapping-learned"); Ok writes the file and ends mapping mode; then the
// note, sent again, reaches the engine's command entry as deck 1's
// play_pause and the stopped deck plays.
#include "window_run.h"

#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "app/core/settings_window.h"
#include "app/vocabulary/vocabulary.h"
#include "controllers/editor/mapping_table_item_delegate.h"
#include "controllers/editor/midi_mapping_widget.h"
#include "controllers/editor/settings_mapping.h"
#include "controllers/types/mapping_data.h"
#include "ui/elements/button_view.h"
#include "ui_MidiMappingUI.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableWidget>

#include <algorithm>

namespace orvane::e2e {

namespace {

constexpr int kLearnReplyMs = 30000;
constexpr int kLearnedDeckReportMs = 60000;  // the engine's play report on a loaded machine
constexpr int kNoteResendMs = 500;
constexpr int kNoteOn = 0x90;
constexpr int kNewNote = 0x02;  // the mapping binds note 1 only
constexpr int kPressed = 0x7F;
constexpr int kActionOptionsTab = 1;

// The learned control's name: the message as the controller sent it.
const QString& newNoteName()
{
    static const QString name = QStringLiteral("90 02 7f");
    return name;
}

QString actionName(int action)
{
    return action >= 0 && action < dj::UIActionCount ? QString::fromLatin1(dj::UIActions[size_t(action)].name)
                                                      : QString::number(action);
}

bool isNewNote(const dj::ConsoleAction& binding)
{
    return binding.control.name == newNoteName();
}

}  // namespace

bool WindowRun::learnNoteInMappingMode()
{
    if (!m_options.controllerMessage || m_options.otherMapping.isEmpty())
        return true;
    beginStep(17, QStringLiteral("a new note of the controller mapped in mapping mode by deck 1's play button"));
    auto* page = qobject_cast<dj::settings_mapping*>(
        dj::settings_manager::instance()->getSettingsPannel(dj::SETTINGS_mapping));
    if (!page)
        return fail(QStringLiteral("the program registered no mapping page"));
    if ((!settingsWindowOf(page) || !settingsWindowOf(page)->isVisible()) && !showMappingRows(page))
        return false;
    const int inUse = page->mapping_rows()._in_use_row;
    if (inUse < 0 || !selectMappingRow(page, inUse))
        return fail(QStringLiteral("the mapping tab marks no file in use"));
    const QString path = page->mapping_rows()._mappings.at(inUse).filePath;
    dj::midi_mapping_widget* editor = startMappingMode(page);
    if (!editor)
        return false;
    const dj::MappingData& data = *page->mapping_data();
    return learnNewNote(editor, data) && giveNoteDeck1PlayPause(editor, data) && showLearnedOptions(editor) &&
           noteWrittenOnOk(page, editor, path) && closeSettingsWindow(page) && notePlaysDeck1();
}

// The note, sent until the editor shows a new row for it (the controller's
// input may still be starting its learn mode).
bool WindowRun::learnNewNote(dj::midi_mapping_widget* editor, const dj::MappingData& data)
{
    QTableWidget* table = editor->form()->_midiCommandListTableWidget;
    const int rows = table->rowCount();
    if (!sendNewNoteUntil([&] { return table->rowCount() > rows; }))
        return fail(QStringLiteral("the note 90 02 7F made no row in the editor (%1 rows)").arg(rows));
    const dj::ConsoleAction& learned = data.actions.last();
    if (table->rowCount() != rows + 1 || data.actions.size() != rows + 1 || !isNewNote(learned) ||
        table->currentRow() != rows)
        return fail(QStringLiteral("after the note the editor shows %1 rows, row %2 current, the last binding \"%3\"")
                        .arg(table->rowCount())
                        .arg(table->currentRow() + 1)
                        .arg(learned.control.name));
    log(QStringLiteral("the controller's note 90 02 7F made row %1 \"%2\", current, with the row before's \"%3\" on %4")
            .arg(rows + 1)
            .arg(learned.control.name, actionName(learned.action))
            .arg(learned.channel));
    return true;
}

// In mapping mode a click on a skin button teaches its action to the
// current row; the deck also acts on the click.
bool WindowRun::giveNoteDeck1PlayPause(dj::midi_mapping_widget* editor, const dj::MappingData& data)
{
    auto* play = find<dj::view::button_view>("Deck1_subwidget", "play_button_deck1");
    if (!play)
        return false;
    QTableWidget* table = editor->form()->_midiCommandListTableWidget;
    const int row = table->currentRow();
    QTest::mouseClick(play, Qt::LeftButton);
    const dj::ConsoleAction& learned = data.actions.last();
    if (!waitFor([&] { return learned.action == dj::ACTION_play_pause && learned.channel == 1; }, kLearnReplyMs))
        return fail(QStringLiteral("the click on deck 1's play button left the row at \"%1\" on %2")
                        .arg(actionName(learned.action))
                        .arg(learned.channel));
    if (table->currentRow() != row || !isNewNote(learned))
        return fail(QStringLiteral("the click moved the editor to row %1").arg(table->currentRow() + 1));
    log(QStringLiteral("deck 1's play button clicked: row %1 \"%2\" takes its \"%3\" on %4 (the table shows \"%5\")")
            .arg(row + 1)
            .arg(learned.control.name, actionName(learned.action))
            .arg(learned.channel)
            .arg(table->item(row, 1) ? table->item(row, 1)->text() : QString()));
    return true;
}

// Advanced mode's "Action options" tab for the learned row, saved beside
// the final screenshot.
bool WindowRun::showLearnedOptions(dj::midi_mapping_widget* editor)
{
    Ui_MidiMappingUI* ui = editor->form();
    if (!ui->_advancedGroupBox->isVisible())
        QTest::mouseClick(ui->_toggleSimpleAdvancedPushButton, Qt::LeftButton);
    if (!waitFor([&] { return ui->_advancedGroupBox->isVisible(); }, kLearnReplyMs))
        return fail(QStringLiteral("\"%1\" did not show the advanced options").arg(ui->_toggleSimpleAdvancedPushButton->text()));
    QTabBar* tabs = ui->tabWidget->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(kActionOptionsTab).center());
    if (!waitFor([&] { return ui->tabWidget->currentIndex() == kActionOptionsTab; }, kLearnReplyMs))
        return fail(QStringLiteral("a click on \"%1\" did not show it").arg(ui->tabWidget->tabText(kActionOptionsTab)));
    const QListWidgetItem* action = ui->_actionListWidget->currentItem();
    log(QStringLiteral("\"%1\" of the learned row: deck \"%2\", category \"%3\", action \"%4\"")
            .arg(ui->tabWidget->tabText(kActionOptionsTab), ui->_deckComboBox->currentText(),
                 ui->_categoryComboBox->currentText(), action ? action->text() : QString()));
    if (ui->_deckComboBox->currentText() != QLatin1String("1"))
        return fail(QStringLiteral("the learned row's deck shows \"%1\"").arg(ui->_deckComboBox->currentText()));
    if (!m_options.screenshot.isEmpty() && !saveWindow(besideScreenshot(QStringLiteral("-mapping-learned"))))
        return false;
    return true;
}

// Ok: mapping mode ends and the file holds the note's binding.
bool WindowRun::noteWrittenOnOk(dj::settings_mapping* page, dj::midi_mapping_widget* editor, const QString& path)
{
    if (!okEndsMappingMode(page, editor))
        return false;
    QHash<QString, dj::ConsoleControl> controls;
    QList<dj::ConsoleAction> actions;
    if (!readMappingFile(page, path, controls, actions))
        return false;
    const auto written = std::find_if(actions.cbegin(), actions.cend(), isNewNote);
    if (written == actions.cend() || !controls.contains(newNoteName()))
        return fail(QStringLiteral("%1 holds no control \"%2\" after Ok").arg(path, newNoteName()));
    if (written->action != dj::ACTION_play_pause || written->channel != 1)
        return fail(QStringLiteral("%1 binds \"%2\" to \"%3\" on %4")
                        .arg(path, newNoteName(), actionName(written->action))
                        .arg(written->channel));
    log(QStringLiteral("Ok ended mapping mode; %1 holds %2 bindings, \"%3\" with \"%4\" on %5")
            .arg(QFileInfo(path).fileName())
            .arg(actions.size())
            .arg(newNoteName(), actionName(written->action))
            .arg(written->channel));
    return true;
}

// Deck 1 stopped from its button, then the note, sent until the engine's
// command entry has deck 1's play_pause, starts it.
bool WindowRun::notePlaysDeck1()
{
    auto* play = find<dj::view::button_view>("Deck1_subwidget", "play_button_deck1");
    if (!play)
        return false;
    if (play->isChecked())
        QTest::mouseClick(play, Qt::LeftButton);
    if (!waitFor([&] { return !play->isChecked(); }, kLearnedDeckReportMs))
        return fail(QStringLiteral("deck 1's play button did not stop the deck"));
    const int reportsStopped = m_playReports;
    const std::size_t mark = commandMark();
    QElapsedTimer waited;
    waited.start();
    if (!sendNewNoteUntil([&] { return reached(mark, dj::ACTION_play_pause, 1); }))
        return fail(QStringLiteral("the note 90 02 7F did not reach the engine as deck 1's play_pause"));
    log(QStringLiteral("deck 1 stopped from the window; the note 90 02 7F reached the engine as play_pause on deck 1 after %1 ms")
            .arg(waited.elapsed()));
    if (!waitFor([&] { return m_playReports > reportsStopped && play->isChecked(); }, kLearnedDeckReportMs))
        return fail(QStringLiteral("deck 1 did not play after the note"));
    log(QStringLiteral("deck 1 plays: the engine reported it and its play button is checked"));
    return true;
}

// The note, sent again every half second until `done` holds.
bool WindowRun::sendNewNoteUntil(const std::function<bool()>& done)
{
    QElapsedTimer sinceSent;
    return waitFor(
        [&] {
            if (done())
                return true;
            if (!sinceSent.isValid() || sinceSent.elapsed() >= kNoteResendMs) {
                m_options.controllerMessage(kNoteOn, kNewNote, kPressed);
                sinceSent.start();
            }
            return false;
        },
        kLearnReplyMs);
}

}  // namespace orvane::e2e
