// The mapping files page's file operations: Delete, Import, New and
// Duplicate. None of them ever overwrites a file it did not mean to, and a
// file that could not be removed or copied keeps the rows as they were.
#include "app/base/folders.h"
#include "app/base/outside_input.h"
#include "app/base/universal_separators.h"
#include "controllers/editor/editor_styles.h"
#include "controllers/editor/mapping_table_item_delegate.h"
#include "controllers/editor/midi_controller_edit.h"
#include "controllers/editor/settings_mapping.h"
#include "controllers/mapping/mapping_document.h"
#include "controllers/mapping/mapping_file.h"
#include "ui_settings_mapping.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QPixmap>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <optional>

namespace dj {

namespace {

// Numbers tried for new names run from the next free one up to 99; on reaching this limit
// numbered_header gives up.
constexpr int kNumberLimit = 100;  // new names stop below it
// At most this many characters after the prefix are read as the number, so "Mapping 123" reads "
// 12" and counts as 12.
constexpr int kNumberDigits = 3;
// Names shorter than this are skipped by nextNumber, so "Mapping1" (8 characters) never counts.
constexpr qsizetype kNumberedNameMinimum = 9;  // "longer than 8 characters"

// Style sheet of the delete question box; its two buttons get their own style from questionButton.
const QString kQuestionStyle =
    QStringLiteral("QMessageBox{ font-weight=bold;border-width: 4px;background:#000000;}"
                   "QAbstractButton{font-weight: bold;text-align: center;color:#E6E6E6}");

// One more than the largest number written after `prefix` in the rows'
// names (at most three characters of it), at least 1.
int nextNumber(const QList<ConsoleMapping>& rows, const QString& prefix)
{
    int next = 1;
    for (const ConsoleMapping& row : rows) {
        // The prefix test is a plain startsWith, so "Mappings 5" also matches "Mapping", but its
        // slice "s 5" fails toInt and is ignored.
        if (row.mapName.size() < kNumberedNameMinimum || !row.mapName.startsWith(prefix))
            continue;
        bool ok = false;
        // The slice starts right after the prefix and so includes the separating space that
        // trimmed() removes: "Duplicate 7" gives " 7", which is 7, and next becomes 8 unless a
        // larger number was seen.
        const int value = row.mapName.mid(prefix.size(), kNumberDigits).trimmed().toInt(&ok, 10);
        if (ok && value >= next)
            next = value + 1;
    }
    return next;
}

QPushButton* questionButton(const QString& text, QWidget* parent)
{
    // The button is parented to the box and goes with it; its minimum size is that of the normal
    // button picture.
    auto* button = new QPushButton(text, parent);
    button->setStyleSheet(controller_editor_style::dialogButtons());
    button->setMinimumSize(QPixmap(QStringLiteral(":/closeDialog/res/btn_normal.png")).size());
    return button;
}

}  // namespace

// ---------------------------------------------------------------- Delete

bool settings_mapping::ask_delete()
{
    QMessageBox box(this);
    box.setStyleSheet(kQuestionStyle);
    box.setWindowTitle(tr("ORVANE"));
    box.setText(tr("<center style =\"font-weight: bold;color : #E6E6E6 \">Are you sure you want to delete the "
                   "selected midi mapping?</center>"));
    box.setIconPixmap(QPixmap(QStringLiteral(":/closeDialog/res/warning_sign.png")));
    QPushButton* remove = questionButton(tr("Delete"), &box);
    QPushButton* cancel = questionButton(tr("Cancel"), &box);
    box.addButton(remove, QMessageBox::AcceptRole);
    box.addButton(cancel, QMessageBox::RejectRole);
    box.setDefaultButton(remove);
    box.setEscapeButton(cancel);
    box.exec();
    // True for the Delete button; Escape picks Cancel through setEscapeButton and gives false.
    return box.clickedButton() != cancel;
}

void settings_mapping::on__btnDelete_pressed()
{
    const int row = form->_mapping_table->currentRow();
    // No current row, or a row outside the list, does nothing; the question is asked only after
    // these checks pass.
    if (row < 0 || row >= _mapping_delegate->_mappings.size() || !ask_delete())
        return;
    const QString path = _mapping_delegate->_mappings.at(row).filePath;
    QFile file(path);
    // A file that no longer exists is not an error, and its row is still dropped; when removal
    // fails the user is told and the rows, states and in-use row stay as they were.
    if (QFileInfo::exists(path) && !file.remove()) {
        tell(tr("The mapping file \"%1\" could not be deleted: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    _mapping_delegate->_mappings.removeAt(row);
    // _row_states can be shorter than the row list, so it loses an entry only when it has this
    // row.
    if (row < _row_states.size())
        _row_states.removeAt(row);
    int& inUse = _mapping_delegate->_in_use_row;
    // Keeps the in-use marker on the same file: deleting the in-use row clears it to -1, and
    // deleting a row above it shifts it down. For example, with 5 in use, deleting 2 gives 4,
    // while deleting 7 leaves 5.
    inUse = inUse == row ? -1 : inUse > row ? inUse - 1 : inUse;
    update_mapping_table();
}

// ---------------------------------------------------------------- Import

void settings_mapping::on__btnImport_pressed()
{
    // Qt's own dialog on every platform, never the desktop's native one.
    const QString chosen =
        QFileDialog::getOpenFileName(this, tr("Import Midi Configuration File..."), get_user_directory(),
                                     tr("XML files (*.xml)"), nullptr, QFileDialog::DontUseNativeDialog);
    // Empty when the dialog is cancelled.
    if (chosen.isEmpty())
        return;
    ConsoleMapping header = get_mapping_from_path(toUniversalSeparators(chosen));
    // Only a file whose header id matches the controller being shown is taken; any other gets the
    // mismatch message and nothing is copied.
    if (!(header.id == _console_id)) {
        tell_not_corresponding();
        return;
    }
    // The destination keeps the chosen file's name inside the user folder.
    const QString destination = toUniversalSeparators(user_folder() + u'/' + QFileInfo(chosen).fileName());
    // When the chosen file already is the destination, a row already pointing at it means there is
    // nothing to do; otherwise the row is added without copying.
    if (same_file(chosen, destination)) {
        // Already in place: nothing to copy, only a missing row to add.
        for (const ConsoleMapping& row : _mapping_delegate->_mappings) {
            if (same_file(row.filePath, destination))
                return;
        }
    } else if (!copy_mapping_file(chosen, destination)) {
        tell(tr("The mapping file \"%1\" could not be imported.").arg(QDir::toNativeSeparators(chosen)));
        return;
    }
    // The row points at the file in the user folder, not at the chosen one, and is added without
    // being selected.
    header.filePath = destination;
    add_row(header, false);
}

// The file at `from` put whole in place of `to` in one step; false, with
// `to` as it was, when `from` does not read (or is too large) or the
// write fails.
bool settings_mapping::copy_mapping_file(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QByteArray text;
    // Fails when the file is larger than kMaximumMappingFileBytes or a read error is recorded,
    // before anything is created at `to`.
    if (!readAtMost(source, kMaximumMappingFileBytes, text) || source.error() != QFileDevice::NoError)
        return false;
    // The folder is made first; its result is not checked, so a folder that cannot be made shows
    // up as the write failing.
    QDir().mkpath(QFileInfo(to).absolutePath());
    return writeMappingFileText(to, text);
}

void settings_mapping::tell_not_corresponding()
{
    QMessageBox box(QMessageBox::NoIcon, tr("File doesn't corespond!"),
                    tr("XML file does not corespond to the currently selected device!"), QMessageBox::Ok, this);
    box.setStyleSheet(QStringLiteral("QDialog {background:#000000;}"));
    box.button(QMessageBox::Ok)->setStyleSheet(controller_editor_style::dialogButtons() +
                                               QStringLiteral("QPushButton { height:23; width: 75;}"));
    box.exec();
}

// ---------------------------------------------------------------- New and Duplicate

std::optional<ConsoleMapping> settings_mapping::numbered_header(const QString& prefix,
                                                                 const QString& description) const
{
    midi_controller_edit* tab = tab_of(_console_id);
    // The description ends with the controller tab's first name, or "Current Device" when no tab
    // has this id.
    const QString device = tab ? tab->consoleId().names.value(0) : QStringLiteral("Current Device");
    // Numbers start above the highest one in the rows and skip any whose file already exists: rows
    // up to "Mapping 4" with "Mapping 5.xml" on disk give "Mapping 6".
    for (int number = nextNumber(_mapping_delegate->_mappings, prefix); number < kNumberLimit; ++number) {
        ConsoleMapping header;
        header.mapName = prefix + u' ' + QString::number(number);
        header.description = description + device;
        header.filePath = toUniversalSeparators(user_folder() + u'/' + header.mapName + QStringLiteral(".xml"));
        header.id = _console_id;
        header.version = QString();
        if (!QFileInfo::exists(header.filePath))
            return header;
    }
    // Reached when every number from the start up to 99 already has a file; both callers then do
    // nothing.
    qDebug() << "can't create midi mapping higher than 99, rename some of the others";
    return std::nullopt;
}

void settings_mapping::add_row(const ConsoleMapping& header, bool select)
{
    _mapping_delegate->_mappings.append(header);
    // _row_states is brought to the old row count before the 0 is appended, so the new state sits
    // at the new row's index even when the states had fallen out of step.
    _row_states.resize(_mapping_delegate->_mappings.size() - 1);
    _row_states.append(0);
    update_mapping_table();
    if (select)
        form->_mapping_table->selectRow(form->_mapping_table->rowCount() - 1);
}

void settings_mapping::on__btnNew_pressed()
{
    midi_controller_edit* tab = tab_of(_console_id);
    // New needs the controller's editor tab to write the file; without one nothing is created.
    if (!tab) {
        qDebug() << "no controller tab found for" << _console_id.toString() << "no new mapping written";
        return;
    }
    std::optional<ConsoleMapping> header = numbered_header(QStringLiteral("Mapping"), QStringLiteral("New mapping for "));
    if (!header)
        return;
    // The user folder may not exist yet.
    QDir().mkpath(user_folder());
    // On a write failure the user is told and the rows stay unchanged.
    if (!tab->save_new_mapping(QString(), &*header)) {
        tell(tr("The mapping was not written to \"%1\".").arg(QDir::toNativeSeparators(header->filePath)));
        return;
    }
    add_row(*header, true);
}

void settings_mapping::on__btnDuplicate_pressed()
{
    const int row = form->_mapping_table->currentRow();
    if (row < 0 || row >= _mapping_delegate->_mappings.size())
        return;
    std::optional<ConsoleMapping> header =
        numbered_header(QStringLiteral("Duplicate"), QStringLiteral("Duplicate mapping for "));
    if (!header)
        return;
    QDir().mkpath(user_folder());
    const QString source = _mapping_delegate->_mappings.at(row).filePath;
    // QFile::copy does not replace an existing file, and numbered_header picked a path with no
    // file; on failure the rows stay unchanged.
    if (!QFile::copy(source, header->filePath)) {
        tell(tr("The mapping file \"%1\" could not be copied.").arg(QDir::toNativeSeparators(source)));
        return;
    }
    // Writes the new name and description into the copy; if that fails, the copied file still
    // exists, so its row is added after the warning.
    if (!save_midi_map_info(*header))
        tell(tr("The mapping file \"%1\" could not be changed.").arg(QDir::toNativeSeparators(header->filePath)));
    add_row(*header, true);
}

}  // namespace dj
