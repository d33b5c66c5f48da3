// The keyboard page's widget side: its form, table, buttons and learning.
#include "app/base/app_settings.h"
#include "app/base/folders.h"
#include "app/base/settings_manager.h"
#include "controllers/editor/editor_styles.h"
#include "settings/keyboard_map.h"
#include "settings/keyboard_shortcut_item_delegate.h"
#include "settings/settings_keyboard_control.h"
#include "ui_settings_keyboard_control.h"

#include <QtCore/QDir>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTableWidgetItem>

namespace dj {

namespace {

// Shared by the import and export dialogs, so both offer only files ending in .xml.
const QString kFileFilter = QStringLiteral("XML files (*.xml)");

const QString kAddStyle = QStringLiteral("QPushButton {border-image:url(:/sampler/add_normal_settings.png);}"
                                         "QPushButton:hover {border-image:url(:/sampler/add_over_settings.png);}"
                                         "QPushButton:pressed {border-image:url(:/sampler/add_pressed_settings.png);}");

const QString kRemoveStyle =
    QStringLiteral("QPushButton {border-image:url(:/sampler/remove_normal_settings.png);}"
                   "QPushButton:hover {border-image:url(:/sampler/remove_over_settings.png);}"
                   "QPushButton:pressed {border-image:url(:/sampler/remove_pressed_settings.png);}");

// A circular picture button of the settings pages with its bold light text;
// the form gives its minimum height.
QString roundButton(const QString& picture)
{
    // Both %1 place-holders take the same picture name, so one name picks the normal and the hover
    // picture alike.
    return QStringLiteral("QPushButton {border-image:url(:/sampler/btn_%1_nornal_settings.png) 10 10 10 10;"
                          " border: 10px transparent; color:#E6E6E6; font-weight: bold;}"
                          "QPushButton:hover {border-image:url(:/sampler/btn_%1_over_settings.png) 10 10 10 10;}")
        .arg(picture);
}

const QString kSelection =
    QStringLiteral("QTableWidget {selection-background-color: rgb(49, 106, 197); selection-color: white;}");

using controller_editor_style::runBox;

QString nativePath(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

// Builds the form and fills the hub's list; the snapshot that cancel restores is taken later by
// open_settings, not here.
settings_keyboard_control::settings_keyboard_control(QWidget* parent)
    : settings_panel(SETTINGS_keyboard, parent), form(std::make_unique<Ui_settings_keyboard_control>())
{
    form->setupUi(this);
    setUpLook();
    setUpTable();
    // Emptied first because load_keyboard_map appends to whatever the list already holds.
    global_settings.keyboard_shortcuts.set({});
    // When no user file reads, the empty list receives the built-in shortcuts instead.
    if (!load_keyboard_map(QString()))
        addDefaultShortcuts();
    update_keyboard_table();
    form->keyboardFrame->show();
}

// Ending a running learn here keeps learn_mode from staying on after the page is gone.
settings_keyboard_control::~settings_keyboard_control() { stopLearning(); }

void settings_keyboard_control::setUpLook()
{
    form->_addKeyboardMapPushButton->setStyleSheet(kAddStyle);
    form->_delKeyboardMapPushButton->setStyleSheet(kRemoveStyle);
    const QString fileButtons = roundButton(QStringLiteral("cancel"));
    form->_factoryKeyboardMapPushButton->setStyleSheet(fileButtons);
    form->_ImportKeyboardMapPushButton->setStyleSheet(fileButtons);
    form->_ExportKeyboardMapPushButton->setStyleSheet(fileButtons);
    form->_learnKeyboardMapPushButton->setStyleSheet(roundButton(QStringLiteral("ok")));
}

void settings_keyboard_control::setUpTable()
{
    QTableWidget* table = form->_keyboard_table_widget;
    table->setStyleSheet(controller_editor_style::settingsTable() + kSelection);
    table->setMouseTracking(true);
    // Installed for the whole table; its kKeyColumn and kActionColumn constants fix which column
    // holds the key and which the action.
    delegate = new KeyboardShortcutItemDelegate(table);
    table->setItemDelegate(delegate);
}

void settings_keyboard_control::update_keyboard_table()
{
    QTableWidget* table = form->_keyboard_table_widget;
    const QList<KeyboardShorcut> list = global_settings.keyboard_shortcuts.get();
    // clear() also drops the header labels, which is why they are set again on every rebuild.
    table->clear();
    table->setRowCount(int(list.size()));
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels({tr("Key"), tr("Action")});
    for (int row = 0; row < list.size(); ++row) {
        auto* key = new QTableWidgetItem(list.at(row).key.toString(QKeySequence::NativeText));
        key->setTextAlignment(Qt::AlignCenter);
        table->setItem(row, KeyboardShortcutItemDelegate::kKeyColumn, key);
        // The action text is looked up by row index in the hub's list, so the table's rows must
        // stay in the list's order.
        table->setItem(row, KeyboardShortcutItemDelegate::kActionColumn,
                       new QTableWidgetItem(get_keyboard_action_string(row)));
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setMinimumWidth(150);
    table->horizontalHeader()->setStretchLastSection(true);
}

// Taken each time the window opens; cancel_settings restores exactly this list.
void settings_keyboard_control::open_settings() { _saved_shortcuts = global_settings.keyboard_shortcuts.get(); }

bool settings_keyboard_control::apply_settings()
{
    // Learning ends before the write so a control learned afterwards cannot change a list that was
    // already saved.
    stopLearning();
    QString error;
    // A failed write is shown and keeps the window open: reported as done, the shortcuts would be lost at the restart.
    if (!save_keyboard_map(QString(), &error)) {
        runBox(this, QMessageBox::Warning,
               tr("The keyboard shortcuts could not be written to \"%1\": %2")
                   .arg(nativePath(get_keyboard_map_path(true)), error),
               QMessageBox::Ok);
        return false;
    }
    // The snapshot moves only after a successful write, so a later cancel returns to what is on
    // disk.
    _saved_shortcuts = global_settings.keyboard_shortcuts.get();
    emit global_settings.settings_changed(SETTINGS_keyboard);
    return true;
}

void settings_keyboard_control::cancel_settings()
{
    stopLearning();
    global_settings.keyboard_shortcuts.set(_saved_shortcuts);
    update_keyboard_table();
}

int settings_keyboard_control::selectedRow() const
{
    const QList<QTableWidgetItem*> selected = form->_keyboard_table_widget->selectedItems();
    // With several cells selected the first selected item's row wins; both cells of one row give
    // the same answer.
    return selected.isEmpty() ? -1 : selected.first()->row();
}

void settings_keyboard_control::on__addKeyboardMapPushButton_clicked()
{
    // A default-constructed shortcut is appended, then the table rebuilt and the new last row's
    // key cell made current for editing.
    global_settings.keyboard_shortcuts.update([](QList<KeyboardShorcut>& list) { list.append(KeyboardShorcut()); });
    update_keyboard_table();
    QTableWidget* table = form->_keyboard_table_widget;
    if (table->rowCount() > 0) {
        table->setCurrentCell(table->rowCount() - 1, KeyboardShortcutItemDelegate::kKeyColumn);
        table->scrollToBottom();
    }
}

void settings_keyboard_control::on__delKeyboardMapPushButton_clicked()
{
    const int row = selectedRow();
    if (row >= 0) {
        global_settings.keyboard_shortcuts.update([row](QList<KeyboardShorcut>& list) {
            // A row beyond the list is ignored, since removeAt needs a valid index.
            if (row < list.size())
                list.removeAt(row);
        });
    }
    update_keyboard_table();
}

void settings_keyboard_control::on__factoryKeyboardMapPushButton_clicked()
{
    const QString question =
        QStringLiteral("<center style=\"font-weight:bold;color:#E6E6E6\">%1</center>")
            .arg(tr("Are you sure you want to return to factory settings?"));
    // No is the default button, so pressing Enter keeps the current list.
    if (runBox(this, QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) !=
        QMessageBox::Yes)
        return;
    // Emptied first so addDefaultShortcuts, which adds only shortcuts the list lacks, leaves
    // exactly the built-in set.
    global_settings.keyboard_shortcuts.set({});
    addDefaultShortcuts();
    update_keyboard_table();
}

// The file is read into a list of its own first: a file that does not read
// leaves the list as it was.
void settings_keyboard_control::on__ImportKeyboardMapPushButton_clicked()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Import Keyboard Configuration File..."),
                                                      get_user_directory(), kFileFilter);
    if (path.isEmpty())
        return;
    QList<KeyboardShorcut> imported;
    LoadRefusal refusal = LoadRefusal::Unreadable;
    if (!read_keyboard_map(path, imported, &refusal)) {
        // A refusal is shown: silent, it would leave the user believing the file was imported.
        const QString text =
            refusal == LoadRefusal::OtherKind
                ? tr("The file \"%1\" is not a keyboard shortcut file; nothing was changed.")
                : tr("The keyboard shortcut file \"%1\" could not be read; nothing was changed.");
        runBox(this, QMessageBox::Warning, text.arg(nativePath(path)), QMessageBox::Ok);
        return;
    }
    // An import replaces the whole list rather than adding to it; apply_settings still has to
    // write it to the user's file.
    global_settings.keyboard_shortcuts.set(imported);
    update_keyboard_table();
}

void settings_keyboard_control::on__ExportKeyboardMapPushButton_clicked()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Export Keyboard Configuration File..."),
                                                      get_user_directory(), kFileFilter);
    if (path.isEmpty())
        return;
    QString error;
    // A failed write is shown: silent, it would leave the user believing the shortcuts were exported.
    if (!save_keyboard_map(path, &error))
        runBox(this, QMessageBox::Warning,
               tr("The keyboard shortcuts could not be written to \"%1\": %2").arg(nativePath(path), error),
               QMessageBox::Ok);
}

void settings_keyboard_control::on__learnKeyboardMapPushButton_clicked()
{
    // learn_mode is the app-wide switch; _learning records that this page started it, so
    // stopLearning ends only its own learn.
    global_settings.learn_mode = true;
    _learning = true;
    // UniqueConnection keeps repeated clicks from connecting the slot twice, which would run
    // receive_keyboard_learn twice per learned control.
    connect(&global_settings, &app_settings::control_learned, this,
            &settings_keyboard_control::receive_keyboard_learn, Qt::UniqueConnection);
    // The settings window is hidden so a skin control can be clicked; receive_keyboard_learn shows
    // it again.
    settings_manager::instance()->hide_settings_window(false);
}

// Closing the page ends a running learn: left on, controls stay muted and the next click binds a hidden row.
void settings_keyboard_control::stopLearning()
{
    if (_learning)
        endLearning();
}

void settings_keyboard_control::endLearning()
{
    _learning = false;
    disconnect(&global_settings, &app_settings::control_learned, this,
               &settings_keyboard_control::receive_keyboard_learn);
    global_settings.learn_mode = false;
}

void settings_keyboard_control::receive_keyboard_learn(UIActionEnum action, int channel, control_value value)
{
    // Learning ends first, so one learned control fills one row and later controls act normally.
    endLearning();
    settings_manager::instance()->show_settings_window(false);
    QTableWidget* table = form->_keyboard_table_widget;
    const int row = selectedRow();
    // With no row selected, the learned action becomes a new shortcut with an empty key, made
    // current in its action column.
    if (row < 0) {
        KeyboardShorcut learned;
        learned.action = action;
        learned.channel = channel;
        learned.value = value;
        global_settings.keyboard_shortcuts.update([&learned](QList<KeyboardShorcut>& list) { list.append(learned); });
        update_keyboard_table();
        table->setCurrentCell(table->rowCount() - 1, KeyboardShortcutItemDelegate::kActionColumn);
        return;
    }
    // With a row selected only its action, channel and value change; the key already typed stays,
    // and the captured row is rechecked against the list's size.
    global_settings.keyboard_shortcuts.update([&](QList<KeyboardShorcut>& list) {
        if (row >= list.size())
            return;
        list[row].action = action;
        list[row].channel = channel;
        list[row].value = value;
    });
    // Only the action cell's text is refreshed instead of rebuilding the table, so the selection
    // stays on the row.
    if (QTableWidgetItem* item = table->item(row, KeyboardShortcutItemDelegate::kActionColumn))
        item->setText(get_keyboard_action_string(row));
}

}  // namespace dj
