// The mapping tab's file steps and mapping mode. Step 15: a mapping file of
// the fake controller, lying outside the mapping folder, is imported through
// the tab's Import button and Qt's file dialog, and the new row is deleted
// again through Delete and its question. Step 16: the file in use is opened
// in mapping mode with the page's Edit slot (its button is hidden): the
// settings window hides, the main window's browser shows the mapping editor
// in place of its panes; advanced mode is switched on, the encoder's row made
// current and its encoding changed; Ok ends the mode, the file is rewritten
// with the change and the settings window comes back.
#include "window_run.h"

#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "app/core/settings_window.h"
#include "controllers/editor/midi_mapping_widget.h"
#include "controllers/editor/mapping_table_item_delegate.h"
#include "controllers/editor/settings_mapping.h"
#include "controllers/mapping/mapping_file.h"
#include "controllers/mapping/mapping_file_finder.h"
#include "controllers/types/mapping_data.h"
#include "ui/browser/browser_view.h"
#include "ui_MidiMappingUI.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QTextDocumentFragment>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableWidget>

namespace orvane::e2e {

namespace {

// Upper bound for each wait on the mapping page, the file dialog's result, the mapping editor and
// the settings window.
constexpr int kPageReplyMs = 30000;
// How often ModalAnswer checks for a modal window.
constexpr int kModalPollMs = 50;

// It is null when no panel is registered under SETTINGS_mapping or the panel is not a
// settings_mapping.
dj::settings_mapping* mappingPage()
{
    return qobject_cast<dj::settings_mapping*>(dj::settings_manager::instance()->getSettingsPannel(dj::SETTINGS_mapping));
}

// A reference to the page's own list, so callers that poll it see later changes made by the page.
const QList<dj::ConsoleMapping>& rowsOf(dj::settings_mapping* page)
{
    return page->mapping_rows()._mappings;
}

// The row whose file is `path`; -1 when none is.
int rowOfFile(dj::settings_mapping* page, const QString& path)
{
    const QList<dj::ConsoleMapping>& rows = rowsOf(page);
    for (int row = 0; row < rows.size(); ++row) {
        // QFileInfo equality treats two spellings of the same file as equal. The first matching
        // row is returned.
        if (QFileInfo(rows.at(row).filePath) == QFileInfo(path))
            return row;
    }
    return -1;
}

// The file's whole content, used to tell whether Ok rewrote it; it is an empty array when the file
// cannot be opened.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers the next modal window of class `T` with `answer`, from a timer,
// while it lives; `seen` tells whether one came.
template <class T>
class ModalAnswer {
public:
    // The answer runs at most once per instance. Later polls return early once m_seen is set, even
    // though the timer keeps running until the object is destroyed.
    explicit ModalAnswer(std::function<void(T*)> answer) : m_answer(std::move(answer))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Only the active modal widget is looked at, and it is acted on only if it is of class
            // T.
            auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
            // A modal of another class, or any modal after the first match, is left alone.
            if (!modal || m_seen)
                return;
            m_seen = true;
            // From a timer of its own: the answer runs in the modal's loop.
            QTimer::singleShot(0, modal, [this, target = QPointer<T>(modal)] {
                if (target)
                    m_answer(target);
            });
        });
        // Polling starts at construction, so the object has to exist before the click that opens
        // the modal.
        m_timer.start(kModalPollMs);
    }
    bool seen() const { return m_seen; }

private:
    // Called with the modal found; it must close the modal itself, or the click that opened it
    // does not return.
    std::function<void(T*)> m_answer;
    QTimer m_timer;
    // Set when the poll finds the modal, before the answer has run.
    bool m_seen = false;
};

}  // namespace

// Step 15. It is skipped, and counts as passed, without a controller message hook or a file to
// import.
bool WindowRun::importAndDeleteMapping()
{
    if (!m_options.controllerMessage || m_options.importedMapping.isEmpty())
        return true;
    beginStep(15, QStringLiteral("a mapping file imported on the mapping tab and deleted"));
    dj::settings_mapping* page = mappingPage();
    if (!page)
        return fail(QStringLiteral("the program registered no mapping page"));
    // The file is imported and then deleted, so the mapping folder ends the step as it began; the
    // delete needs the row that the import added.
    return showMappingRows(page) && importMapping(page) && deleteImportedMapping(page);
}

// The settings window on the "mapping" tab, the controller's files listed.
bool WindowRun::showMappingRows(dj::settings_mapping* page)
{
    if (!openSettingsTab(page, QStringLiteral("mapping")))
        return false;
    const auto* frame = page->findChild<QWidget*>(QStringLiteral("mapping_frame"));
    // Any one row is enough here, unlike the mapping step, which needs two.
    if (!frame || !waitFor([&] { return frame->isVisible() && !rowsOf(page).isEmpty(); }, kPageReplyMs))
        return fail(QStringLiteral("the mapping tab listed none of the controller's files"));
    return true;
}

bool WindowRun::importMapping(dj::settings_mapping* page)
{
    const QString fileName = QFileInfo(m_options.importedMapping).fileName();
    // The import is expected to copy the file into the user mapping folder under its own name;
    // this path is where that copy should appear.
    const QString destination = dj::user_mapping_folder() + u'/' + fileName;
    // The file must not exist there yet; otherwise a passing check below could not show that the
    // import made it.
    if (QFile::exists(destination) || rowOfFile(page, destination) >= 0)
        return fail(QStringLiteral("%1 is in the mapping folder before the import").arg(fileName));
    // The row count before the import; exactly one row must be added.
    const qsizetype before = rowsOf(page).size();
    auto* import = page->findChild<QPushButton*>(QStringLiteral("_btnImport"));
    if (!import || !import->isVisible())
        return fail(QStringLiteral("the mapping tab shows no Import button"));
    // The file dialog is modal: its name field gets the file's path.
    QString dialogTitle;
    ModalAnswer<QFileDialog> answer([&](QFileDialog* dialog) {
        dialogTitle = dialog->windowTitle();
        // The name field of Qt's own file dialog. Without it the dialog is rejected, so the click
        // returns and the row check below fails rather than the run waiting forever.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) {
            dialog->reject();
            return;
        }
        // The imported file's path, written with the platform's separators, as a user would type
        // it.
        name->setText(QDir::toNativeSeparators(m_options.importedMapping));
        static_cast<QDialog*>(dialog)->accept();
        // If accept did not close the dialog, it is rejected so the modal loop still ends.
        if (dialog->isVisible())
            dialog->reject();
    });
    QTest::mouseClick(import, Qt::LeftButton);
    // Checked straight after the click, so this relies on the dialog having been answered before
    // the click returns.
    if (!answer.seen())
        return fail(QStringLiteral("Import opened no file dialog"));
    // Both conditions are needed: the count proves one row was added, and the path proves the
    // added row is the copy.
    if (!waitFor([&] { return rowsOf(page).size() == before + 1 && rowOfFile(page, destination) >= 0; },
                 kPageReplyMs))
        return fail(QStringLiteral("the import of %1 (dialog \"%2\") left %3 rows, not %4 with %5")
                        .arg(m_options.importedMapping, dialogTitle)
                        .arg(rowsOf(page).size())
                        .arg(before + 1)
                        .arg(destination));
    const int added = rowOfFile(page, destination);
    auto* table = page->findChild<QTableWidget*>(QStringLiteral("_mapping_table"));
    // The copy must exist on disk, and the table must agree with the page's list in row count and
    // in the added row's name.
    if (!QFile::exists(destination) || !table || table->rowCount() != rowsOf(page).size() ||
        table->item(added, 0)->text() != rowsOf(page).at(added).mapName)
        return fail(QStringLiteral("the imported row %1 is not in the table or its file not at %2")
                        .arg(added + 1)
                        .arg(destination));
    log(QStringLiteral("\"%1\" chose %2 in the file dialog; the tab lists %3 files, row %4 \"%5\" is the copy %6")
            .arg(dialogTitle, m_options.importedMapping)
            .arg(rowsOf(page).size())
            .arg(added + 1)
            .arg(rowsOf(page).at(added).mapName, destination));
    // The tab is saved only when a final screenshot path is set; the pause lets the new row be
    // painted first.
    if (!m_options.screenshot.isEmpty()) {
        waitMs(200);
        const QImage shot = settingsWindowOf(page)->grab().toImage();
        if (shot.isNull() || !shot.save(besideScreenshot(QStringLiteral("-mapping-import"))))
            return fail(QStringLiteral("could not save the mapping tab after the import"));
        log(QStringLiteral("mapping tab saved to %1").arg(besideScreenshot(QStringLiteral("-mapping-import"))));
    }
    return true;
}

bool WindowRun::deleteImportedMapping(dj::settings_mapping* page)
{
    // The same destination that importMapping computed, rebuilt from the option.
    const QString destination = dj::user_mapping_folder() + u'/' + QFileInfo(m_options.importedMapping).fileName();
    const qsizetype before = rowsOf(page).size();
    // rowOfFile yields -1 when the copy is not listed, and selectMappingRow turns that into a
    // failure.
    if (!selectMappingRow(page, rowOfFile(page, destination)))
        return false;
    auto* remove = page->findChild<QPushButton*>(QStringLiteral("_btnDelete"));
    if (!remove || !remove->isVisible() || !remove->isEnabled())
        return fail(QStringLiteral("the imported row's Delete button is not enabled"));
    QString question;
    QString answered;
    ModalAnswer<QMessageBox> answer([&](QMessageBox* box) {
        // The box text may be rich text, so it is reduced to plain text for the log.
        question = QTextDocumentFragment::fromHtml(box->text()).toPlainText().trimmed();
        for (QAbstractButton* button : box->buttons()) {
            // The first button with the accepting role is clicked, the way a user would confirm.
            // If there is no such button the box is rejected and answered stays empty, which fails
            // the check below.
            if (box->buttonRole(button) == QMessageBox::AcceptRole) {
                answered = button->text();
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        box->reject();
    });
    QTest::mouseClick(remove, Qt::LeftButton);
    if (!answer.seen() || answered.isEmpty())
        return fail(QStringLiteral("Delete asked no question with an accepting button"));
    // Exactly one row fewer, and none of them the copy.
    if (!waitFor([&] { return rowsOf(page).size() == before - 1 && rowOfFile(page, destination) < 0; }, kPageReplyMs))
        return fail(QStringLiteral("after Delete the tab lists %1 rows, the imported one among them")
                        .arg(rowsOf(page).size()));
    // The file itself must be removed from the folder, not only its row from the list.
    if (QFile::exists(destination))
        return fail(QStringLiteral("Delete left %1").arg(destination));
    log(QStringLiteral("Delete asked \"%1\"; answered \"%2\": the row and %3 are gone, %4 files listed")
            .arg(question, answered, QFileInfo(destination).fileName())
            .arg(rowsOf(page).size()));
    return true;
}

// A click on the row's name, then its selection.
bool WindowRun::selectMappingRow(dj::settings_mapping* page, int row)
{
    auto* table = page->findChild<QTableWidget*>(QStringLiteral("_mapping_table"));
    if (row < 0 || !table || !table->item(row, 0))
        return fail(QStringLiteral("the mapping tab has no row %1").arg(row + 1));
    // Scrolling first keeps the row's rectangle inside the viewport, so the click lands on the
    // row.
    table->scrollToItem(table->item(row, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualItemRect(table->item(row, 0)).center());
    if (!waitFor([&] { return table->currentRow() == row; }, kPageReplyMs))
        return fail(QStringLiteral("a click on row %1 did not select it").arg(row + 1));
    return true;
}

// Step 16. It needs the file chosen in step 11 to be the one in use, and it ends with the settings
// window closed.
bool WindowRun::editInMappingMode()
{
    if (!m_options.controllerMessage || m_options.otherMapping.isEmpty())
        return true;
    beginStep(16, QStringLiteral("the mapping in use edited in mapping mode"));
    dj::settings_mapping* page = mappingPage();
    if (!page)
        return fail(QStringLiteral("the program registered no mapping page"));
    // A settings window that is already shown, left over from an earlier step, is reused;
    // otherwise the tab is opened again.
    if ((!settingsWindowOf(page) || !settingsWindowOf(page)->isVisible()) && !showMappingRows(page))
        return false;
    const int inUse = page->mapping_rows()._in_use_row;
    if (inUse < 0 || QFileInfo(rowsOf(page).at(inUse).filePath) != QFileInfo(m_options.otherMapping))
        return fail(QStringLiteral("the file in use, row %1, is not %2").arg(inUse + 1).arg(m_options.otherMapping));
    // The path is copied before mapping mode starts, because Ok later changes the page's state.
    const QString path = rowsOf(page).at(inUse).filePath;
    if (!selectMappingRow(page, inUse))
        return false;
    dj::midi_mapping_widget* editor = startMappingMode(page);
    // The editor is reached only through startMappingMode, which returns null after reporting its
    // failure.
    return editor && showEncoderRow(editor, *page->mapping_data()) && finishMappingMode(page, editor, path) &&
           closeSettingsWindow(page);
}

// Edit: the settings window hides and the main window's browser holds the
// editor in place of its panes.
dj::midi_mapping_widget* WindowRun::startMappingMode(dj::settings_mapping* page)
{
    dj::settings_window* window = settingsWindowOf(page);
    // The Edit slot is called directly rather than clicked.
    page->on__btnEdit_pressed();
    if (!waitFor([&] { return !window->isVisible(); }, kPageReplyMs)) {
        fail(QStringLiteral("Edit left the settings window shown"));
        return nullptr;
    }
    dj::midi_mapping_widget* editor = nullptr;
    // The editor of an earlier Ok may still wait, hidden, for its deletion.
    if (!waitFor(
            [&] {
                // Exactly one visible editor must be found; hidden editors are dropped from the
                // list first, and two visible ones count as none.
                QList<dj::midi_mapping_widget*> shown = m_window->findChildren<dj::midi_mapping_widget*>();
                shown.removeIf([](const dj::midi_mapping_widget* found) { return !found->isVisible(); });
                editor = shown.size() == 1 ? shown.first() : nullptr;
                return editor != nullptr;
            },
            kPageReplyMs)) {
        fail(QStringLiteral("the main window shows no mapping editor after Edit"));
        return nullptr;
    }
    auto* browser = qobject_cast<dj::view::browser_view*>(editor->parentWidget());
    // Mapping mode is confirmed four ways: the editor's parent is a browser, the browser's
    // splitter of panes is hidden, the page holds mapping data, and the global learn_mode flag is
    // on.
    if (!browser || browser->splitter()->isVisible() || !page->mapping_data() || !dj::global_settings.learn_mode) {
        fail(QStringLiteral("the editor is not in place of a browser's panes, or mapping mode is off"));
        return nullptr;
    }
    const int rows = editor->form()->_midiCommandListTableWidget->rowCount();
    // One table row per binding of the loaded mapping.
    if (rows != page->mapping_data()->actions.size()) {
        fail(QStringLiteral("the editor shows %1 rows for %2 bindings").arg(rows).arg(page->mapping_data()->actions.size()));
        return nullptr;
    }
    log(QStringLiteral("Edit hid the settings window; the browser \"%1\" shows the mapping editor (%2 x %3) in place of "
                       "its panes, with %4 rows of %5")
            .arg(browser->objectName())
            .arg(editor->width())
            .arg(editor->height())
            .arg(rows)
            .arg(QFileInfo(page->mapping_data()->mappingInfo.filePath).fileName()));
    return editor;
}

// Advanced mode on, the MIDI options tab picked, the encoder's row clicked
// and its encoding switched to the other one.
bool WindowRun::showEncoderRow(dj::midi_mapping_widget* editor, const dj::MappingData& data)
{
    Ui_MidiMappingUI* ui = editor->form();
    // The toggle is clicked without looking at its state, so this expects advanced mode to be off
    // when the step begins.
    QTest::mouseClick(ui->_toggleSimpleAdvancedPushButton, Qt::LeftButton);
    if (!waitFor([&] { return ui->_advancedGroupBox->isVisible(); }, kPageReplyMs))
        return fail(QStringLiteral("\"%1\" did not show the advanced options").arg(ui->_toggleSimpleAdvancedPushButton->text()));
    QTabBar* tabs = ui->tabWidget->tabBar();
    // Tab 0 is expected to be the MIDI options tab; the wait below checks that it is current.
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
    int encoder = -1;
    // The last binding whose first input is incremental is taken as the encoder's row.
    for (int row = 0; row < data.actions.size(); ++row) {
        const QList<dj::InputConsoleMessage>& inputs = data.actions.at(row).control.inputs;
        if (!inputs.isEmpty() && inputs.first().incremental)
            encoder = row;
    }
    QTableWidget* table = ui->_midiCommandListTableWidget;
    if (encoder < 0)
        return fail(QStringLiteral("the mapping has no encoder row"));
    // The click goes to column 1 of that row, after scrolling it into view.
    const QModelIndex cell = table->model()->index(encoder, 1);
    table->scrollTo(cell);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(cell).center());
    if (!waitFor([&] { return table->currentRow() == encoder && ui->tabWidget->currentIndex() == 0; }, kPageReplyMs))
        return fail(QStringLiteral("a click on the encoder's row %1 did not make it current").arg(encoder + 1));
    // Before the change the row must show the "Encoder" control type and the first command type.
    if (ui->_controlTypeComboBox->currentText() != QLatin1String("Encoder") ||
        ui->_commandTypeComboBox->currentIndex() != 0)
        return fail(QStringLiteral("the encoder's row shows \"%1\", \"%2\"")
                        .arg(ui->_controlTypeComboBox->currentText(), ui->_commandTypeComboBox->currentText()));
    const QString shown = ui->_commandTypeComboBox->currentText();
    // The command type is set in code, not by a click. The editor is expected to write the change
    // into the page's mapping data straight away, which the leftMin check reads back.
    ui->_commandTypeComboBox->setCurrentIndex(1);
    const dj::InputConsoleMessage& input = data.actions.at(encoder).control.inputs.first();
    // The switch to the second encoding must leave 7Fh as the encoder's left minimum.
    if (input.leftMin != 0x7F)
        return fail(QStringLiteral("\"%1\" left the encoder's left min at %2").arg(ui->_commandTypeComboBox->currentText()).arg(input.leftMin));
    log(QStringLiteral("\"Advanced\" clicked: \"%1\" shown; row %2 (%3, %4) current, type \"%5\", \"%6\" changed to "
                       "\"%7\"")
            .arg(ui->tabWidget->tabText(0))
            .arg(encoder + 1)
            .arg(data.actions.at(encoder).control.name, input.midiMessage.getText(), ui->_controlTypeComboBox->currentText(), shown,
                 ui->_commandTypeComboBox->currentText()));
    if (!m_options.screenshot.isEmpty() && !saveWindow(besideScreenshot(QStringLiteral("-mapping-mode"))))
        return false;
    return true;
}

// Ok on the editor: it is hidden and leaves the browser, whose panes come
// back with the settings window, and mapping mode ends.
bool WindowRun::okEndsMappingMode(dj::settings_mapping* page, dj::midi_mapping_widget* editor)
{
    auto* browser = qobject_cast<dj::view::browser_view*>(editor->parentWidget());
    // The QPointer becomes null once the editor is deleted, which lets gone() accept deletion as
    // well as hiding.
    QPointer<dj::midi_mapping_widget> open(editor);
    QTest::mouseClick(editor->form()->_okPushButton, Qt::LeftButton);
    dj::settings_window* window = settingsWindowOf(page);
    // The browser deletes the editor once the run is back in the program's
    // own event loop; until then it is hidden and out of the browser's layout.
    const auto gone = [&] { return !open || (open->isHidden() && browser->layout()->indexOf(open) < 0); };
    // The editor must have left, and the browser's panes and the settings window must be back, all
    // within one wait.
    if (!waitFor([&] { return gone() && browser->splitter()->isVisible() && window->isVisible(); }, kPageReplyMs))
        return fail(QStringLiteral("after Ok the editor %1, the panes %2, the settings window %3")
                        .arg(gone() ? QStringLiteral("is gone") : QStringLiteral("stays"),
                             browser->splitter()->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"),
                             window->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden")));
    // After Ok, learn_mode must be off and the page must hold no mapping data.
    if (dj::global_settings.learn_mode || page->mapping_data())
        return fail(QStringLiteral("mapping mode did not end"));
    return true;
}

// Ok: the editor goes, the browser's panes come back, the file holds the
// new encoding and the settings window is shown again.
bool WindowRun::finishMappingMode(dj::settings_mapping* page, dj::midi_mapping_widget* editor, const QString& path)
{
    // The file's bytes are read before Ok, so a rewrite can be told apart from an untouched file.
    const QByteArray before = readBytes(path);
    if (!okEndsMappingMode(page, editor))
        return false;
    QHash<QString, dj::ConsoleControl> controls;
    QList<dj::ConsoleAction> actions;
    if (!readMappingFile(page, path, controls, actions))
        return false;
    // The file is read the way the program reads it, and the control named "Jog" must hold the new
    // codes: 7Fh for left and 01h for right.
    const QList<dj::InputConsoleMessage> inputs = controls.value(QStringLiteral("Jog")).inputs;
    if (inputs.isEmpty() || inputs.first().leftMin != 0x7F || inputs.first().rightMin != 0x01)
        return fail(QStringLiteral("%1 does not hold the encoder's new encoding").arg(path));
    // Equal codes could already have been in the file, so the bytes must also differ.
    if (readBytes(path) == before)
        return fail(QStringLiteral("Ok left %1 as it was").arg(path));
    log(QStringLiteral("Ok: the editor is hidden and left the browser, the browser's panes and the settings window are back; %1 was rewritten "
                       "(%2 bindings, the encoder's decrement codes from 7Fh)")
            .arg(QFileInfo(path).fileName())
            .arg(actions.size()));
    return true;
}

// The file of the page's controller at `path` as the program reads it.
bool WindowRun::readMappingFile(dj::settings_mapping* page, const QString& path,
                                QHash<QString, dj::ConsoleControl>& controls, QList<dj::ConsoleAction>& actions)
{
    // Out-parameters of load_midi_device that this check does not use; only controls and actions
    // go back to the caller.
    QString picture, sysex;
    QStringList onStart, onExit;
    dj::ConsoleMapping header;
    bool master = false;
    if (!dj::load_midi_device(picture, sysex, onStart, onExit, controls, actions, header, master,
                              page->shown_controller(), path, true))
        return fail(QStringLiteral("%1 does not read after Ok").arg(path));
    return true;
}

QString WindowRun::besideScreenshot(const QString& suffix) const
{
    const QFileInfo final(m_options.screenshot);
    // For example, the suffix "-mapping-import" with a screenshot of "shots/final.png" gives
    // "shots/final-mapping-import.png".
    return final.dir().filePath(final.completeBaseName() + suffix + QStringLiteral(".png"));
}

}  // namespace orvane::e2e
