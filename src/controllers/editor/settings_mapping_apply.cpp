// The mapping files page's writes: the header edits made in place, the
// controller's new mapping made current at apply (with the stored pairs),
// and mapping mode from Edit to its end.
#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "controllers/editor/controller_list_texts.h"
#include "controllers/editor/editor_styles.h"
#include "controllers/editor/mapping_table_item_delegate.h"
#include "controllers/editor/midi_controller_edit.h"
#include "controllers/editor/settings_mapping.h"
#include "controllers/mapping/mapping_document.h"
#include "controllers/mapping/mapping_file.h"
#include "controllers/types/mapping_data.h"
#include "ui_settings_mapping.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QMessageBox>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <memory>

namespace dj {

// Equal texts skip the file system; otherwise QFileInfo decides whether both name one entry.
bool settings_mapping::same_file(const QString& a, const QString& b) { return a == b || QFileInfo(a) == QFileInfo(b); }

void settings_mapping::tell(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::Ok, this);
    box.setStyleSheet(controller_editor_style::darkDialog() + controller_editor_style::dialogButtons() +
                      QStringLiteral("QPushButton { height:23; width: 75;}"));
    box.exec();
}

// Only the three text attributes change; the rest of the document is written back as parsed,
// indented by one space.
bool settings_mapping::save_midi_map_info(const ConsoleMapping& header)
{
    QDomDocument document;
    if (!readMappingDocument(header.filePath, document).parsed())
        return false;
    QDomElement root = document.documentElement();
    root.setAttribute(QStringLiteral("map-name"), header.mapName);
    root.setAttribute(QStringLiteral("description"), header.description);
    QString version = header.version;
    if (version.isNull())
        version = QLatin1String("");
    root.setAttribute(QStringLiteral("version"), version);
    return writeMappingFileText(header.filePath, document.toByteArray(1));
}

void settings_mapping::save_edited_headers()
{
    // Rows at state 1 are the ones edited in place, and the loop stops at the shorter of the state
    // and row lists. The states are not reset, so a later call writes those rows again.
    const QList<ConsoleMapping>& rows = _mapping_delegate->_mappings;
    for (int row = 0; row < _row_states.size() && row < rows.size(); ++row) {
        // A header that could not be rewritten is shown: silent, the edited name would seem saved.
        if (_row_states[row] == 1 && !save_midi_map_info(rows[row]))
            tell(tr("The mapping file \"%1\" could not be changed.").arg(QDir::toNativeSeparators(rows[row].filePath)));
    }
}

// Header edits are saved first, so they reach the files even when no row is selected; apply always
// succeeds.
bool settings_mapping::apply_settings()
{
    save_edited_headers();
    const int row = form->_mapping_table->currentRow();
    if (row < 0 || row >= _mapping_delegate->_mappings.size()) {
        qDebug() << "new mapping not set, there was no selection!";
        return true;
    }
    const QString path = _mapping_delegate->_mappings.at(row).filePath;
    QString current;
    // The controller's file is replaced only when the selected row's path text differs from the
    // hub's.
    global_settings.controller_mappings.update([&](auto& map) { current = map[_console_id].filePath; });
    if (current != path)
        make_current(path);
    return true;
}

void settings_mapping::make_current(const QString& path)
{
    // The hub gets the new path before save_settings, which stores the hub's whole map as the
    // pairs.
    global_settings.controller_mappings.update([&](auto& map) { map[_console_id].filePath = path; });
    if (midi_controller_edit* tab = tab_of(_console_id)) {
        // The tab reloads its bindings from the new file and applies them at once.
        tab->load_midi_device(path, true);
        tab->apply();
    } else {
        // The bindings follow at the next start, from the stored pair.
        qDebug() << "no controller tab found for" << _console_id.toString() << "the new mapping is used at next start";
    }
    emit global_settings.settings_changed(SETTINGS_midi);
    save_settings();
}

void settings_mapping::save_settings()
{
    settings_manager::instance()->set_property(SETTINGS_midi, controller_lists::kMapPairsKey,
                                               controller_lists::encodeMappingFiles(
                                                   global_settings.controller_mappings.get()));
}

void settings_mapping::on__btnEdit_pressed()
{
    // Pending header edits are written before the file is read, so mapping mode starts from the
    // edited texts. Nothing happens without a current row or while mapping mode already runs.
    save_edited_headers();
    if (form->_mapping_table->currentRow() < 0 || global_settings.learn_mode)
        return;
    if (!load_midi_config_data()) {
        const int row = form->_mapping_table->currentRow();
        // value gives an empty header for a row past the list, and the box then names no file.
        tell(tr("The mapping file \"%1\" could not be read.")
                 .arg(QDir::toNativeSeparators(_mapping_delegate->_mappings.value(row).filePath)));
        return;
    }
    global_settings.learn_mode = true;
    settings_manager::instance()->hide_settings_window(false);
    _select_path = _mapping_data->mappingInfo.filePath;
    // The receiver may end mapping mode at once (then the data is gone
    // when this returns).
    emit global_settings.mapping_mode_changed(_mapping_data);
}

bool settings_mapping::load_midi_config_data()
{
    const int row = form->_mapping_table->currentRow();
    if (row < 0 || row >= _mapping_delegate->_mappings.size())
        return false;
    // The read goes into fresh data, so a failed read keeps the previous mapping data and edited
    // row.
    auto data = std::make_unique<MappingData>();
    const bool read = load_midi_device(data->picture, data->sysex, data->onStart, data->onExit, data->controls,
                                       data->actions, data->mappingInfo, data->master, _console_id,
                                       _mapping_delegate->_mappings.at(row).filePath, true);
    if (!read)
        return false;
    data->id = _console_id;
    delete _mapping_data;
    _mapping_data = data.release();
    _edited_row = row;
    return true;
}

bool settings_mapping::save_midi_config_data()
{
    if (_edited_row < 0 || !_mapping_data)
        return false;
    MappingData& data = *_mapping_data;
    // _edited_row is cleared whatever the write gives, so a second save needs a new load.
    const bool written = save_midi_device(data.picture, data.sysex, data.onStart, data.onExit, data.controls,
                                          data.actions, data.master, _console_id, QString(), &data.mappingInfo);
    _edited_row = -1;
    return written;
}

void settings_mapping::receivedMappingEditFinished(bool complete)
{
    // Without mapping data there is nothing to finish, as on a second call for one run.
    if (!_mapping_data)
        return;
    // Takes ownership, so the data is freed on every path below.
    std::unique_ptr<MappingData> data(_mapping_data);
    const QList<ConsoleMapping>& rows = _mapping_delegate->_mappings;
    // The search runs from the end, so the last row with the file's path becomes the edited row;
    // when none matches, the previous one stays.
    for (int row = int(rows.size()) - 1; row >= 0; --row) {
        if (rows[row].filePath == data->mappingInfo.filePath) {
            _edited_row = row;
            break;
        }
    }
    global_settings.learn_mode = false;
    settings_manager::instance()->show_settings_window(false);
    // An incomplete run writes nothing and so shows no failure box.
    bool written = true;
    if (complete) {
        written = save_midi_config_data();
        // The controller runs by the edit only when it is the file its tab
        // writes; another file is only written.
        midi_controller_edit* tab = tab_of(data->id);
        // The tab takes the edited controls and actions only after a successful write to its own
        // file.
        if (written && tab && same_file(tab->file_path(), data->mappingInfo.filePath)) {
            tab->take_saved_state(data->controls, data->actions);
            emit global_settings.settings_changed(SETTINGS_midi);
        }
    }
    // The path is copied before the data is freed because the box below needs it.
    const QString path = data->mappingInfo.filePath;
    data.reset();
    _mapping_data = nullptr;
    // Saying nothing would let the user take the edits for kept when the file still holds the old mapping.
    if (!written)
        tell(tr("The mapping was not written to \"%1\".").arg(QDir::toNativeSeparators(path)));
}

}  // namespace dj
