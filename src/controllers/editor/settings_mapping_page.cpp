// The mapping files page: its look, the controller chooser, the search for a
// controller's files and the file table with its in-place edits.
#include "app/base/app_settings.h"
#include "app/base/folders.h"
#include "app/base/universal_separators.h"
#include "controllers/editor/device_table_item_delegate.h"
#include "controllers/editor/mapping_table_item_delegate.h"
#include "controllers/editor/midi_controller_edit.h"
#include "controllers/editor/midi_finder_thread.h"
#include "controllers/editor/settings_hardware_control.h"
#include "controllers/editor/settings_mapping.h"
#include "controllers/mapping/mapping_action.h"
#include "controllers/midi_controller.h"
#include "controllers/types/mapping_data.h"
#include "ui_settings_mapping.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableWidgetItem>

#include <algorithm>

namespace dj {

namespace {

// Folder set by set_mapping_folders; when empty, factory_folder falls back to the application
// directory's midi folder.
QString& factoryOverride()
{
    static QString folder;
    return folder;
}

// Same for the user folder, which falls back to the user directory's midi folder.
QString& userOverride()
{
    static QString folder;
    return folder;
}

const QString kButtonStyle = QStringLiteral(
    "QPushButton {border-image:url(:/sampler/btn_ok_nornal_settings.png) 10 10 10 10 ; border: 10 px transparent; "
    "border-radius: 75px;}QPushButton:normal {border-image:url(:/sampler/btn_ok_nornal_settings.png);}"
    "QPushButton:hover {border-image:url(:/sampler/btn_ok_over_settings.png);}"
    "QPushButton::menu-indicator{background: transparent;}QPushButton { height:75; width: 75;}");

const QString kTableStyle = QStringLiteral(
    "QTableWidget {border: 2px solid #333333; background: #000000; alternate-background-color: "
    "qlineargradient(x1:0, y1:1, x2:1, y2:1, stop:0 #302C2D, stop:1 #101010);color:white; font-weight:bold;}"
    "QTableWidget QHeaderView{background: transparent;}QTableWidget QHeaderView::section{margin-right: 0px; "
    "margin-left:0px;border:0px;background-color: qlineargradient(x1:0, y1:1, x2:1, y2:1, stop:0 #1c1a1e, stop:1 "
    "#499eb5);  color:white; font-weight:bold;}QTableWidget::item {background: #000000;margin-right: 0px; "
    "margin-left:0px;}QTableWidget QScrollBar:vertical {  border-image: url(:/sampler/scroll_bgnd.png) ; width: "
    "14px;}QTableWidget QScrollBar::handle:vertical {min-height:6px; max-height:6px; width: "
    "14px;border-image:url(:/sampler/scroll_thumb.png) center no-repeat; border-top: 1px transparent;border-bottom: "
    "1px transparent; margin: 0px 1px 0px 1px;} QTableWidget QScrollBar::add-line:vertical {  border: 0px solid "
    "transparent; background: transparent; height: 10px; subcontrol-position: bottom; subcontrol-origin: "
    "margin;}QTableWidget QScrollBar::sub-line:vertical {  border: 0px solid transparent; background: transparent; "
    "height: 10px; subcontrol-position: top;  subcontrol-origin: margin;}QTableWidget QScrollBar:up-arrow:vertical { "
    "width:0px; height: 10px;}QTableWidget QScrollBar::down-arrow:vertical { width:0px; height: 10px;}QTableWidget "
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {    background: none;} QTableWidget "
    "QScrollBar:horizontal {  border-image: url(:/sampler/h_scroll_bgnd.png) ; height: 14px;}QTableWidget "
    "QScrollBar::handle:horizontal {min-width:6px; max-width:6px; height: 14px;border-image:url(:/sampler/"
    "scroll_thumb.png) center no-repeat; border-left: 1px transparent;border-right: 1px transparent; margin: 1px "
    "0px 1px 0px;} QTableWidget QScrollBar::add-line:horizontal {  border: 0px solid transparent; background: "
    "transparent; width: 10px; subcontrol-position: left; subcontrol-origin: margin;}QTableWidget "
    "QScrollBar::sub-line:horizontal {  border: 0px solid transparent; background: transparent; width: 10px; "
    "subcontrol-position: right;  subcontrol-origin: margin;}QTableWidget QScrollBar:right-arrow:horizontal { "
    "width:10px; height: 0px;}QTableWidget QScrollBar::left-arrow:horizontal { width:10px; height: "
    "0px;}QTableWidget QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal {    background: none;} ");

// Shared by both tables: two columns, one whole row selected at a time, edited by a double-click
// or a click on an already selected cell; listControllers later turns editing off for the device
// table.
void setUpTable(QTableWidget* table)
{
    table->setStyleSheet(kTableStyle);
    table->horizontalHeader()->setHighlightSections(false);
    table->setAlternatingRowColors(true);
    table->setColumnCount(2);
    table->setShowGrid(false);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
}

bool hasPortName(const console_id& id)
{
    // True when any of the id's names is non-empty; an id with no names gives false.
    return std::any_of(id.names.cbegin(), id.names.cend(), [](const QString& name) { return !name.isEmpty(); });
}

// The picture text of a tab (Base64 of a PNG) as an image; null when it
// does not load.
QImage tabPicture(const midi_controller_edit* tab)
{
    // Stays a null QImage when there is no tab or the data does not load as a PNG.
    QImage picture;
    if (tab)
        picture.loadFromData(QByteArray::fromBase64(tab->picture().toLatin1()), "PNG");
    return picture;
}

}  // namespace

settings_mapping::settings_mapping(QWidget* parent)
    : settings_panel(SETTINGS_mapping, parent),
      form(new Ui_settings_mapping),
      _finder(new MidiFinderThread(this)),
      _device_delegate(new device_table_item_delegate),
      _mapping_delegate(new mapping_table_item_delegate)
{
    // Registered so the finder thread's result list can be delivered through a queued connection
    // to midi_list_populate_finished.
    qRegisterMetaType<QList<ConsoleMapping>>("QList<ConsoleMapping>");
    form->setupUi(this);
    setUpLook();
    connect(&global_settings, &app_settings::mapping_mode_finished, this,
            &settings_mapping::receivedMappingEditFinished);
    connect(form->_mapping_table, &QTableWidget::itemSelectionChanged, this, &settings_mapping::selection_changed);
    // midi_finder_finished carries the results; QThread::finished lets a search asked for while
    // the thread ran start afterwards.
    connect(_finder, &MidiFinderThread::midi_finder_finished, this, &settings_mapping::midi_list_populate_finished);
    connect(_finder, &QThread::finished, this, &settings_mapping::finder_stopped);
    // Reads the header of every mapping file in both folders once, discarding the results.
    warmHeaderCache();
    // A lambda-initialized static, so loadMappingActions runs on the first construction only,
    // however many pages are made.
    static const bool actionsLoaded = [] {
        loadMappingActions();
        return true;
    }();
    (void)actionsLoaded;
}

settings_mapping::~settings_mapping()
{
    // Waits for a running search to end before the thread object is deleted, since destroying a
    // running QThread aborts.
    _finder->wait();
    delete _finder;
    delete form;
    delete _mapping_data;
    delete _device_delegate;
    delete _mapping_delegate;
}

void settings_mapping::setUpLook()
{
    for (QPushButton* button : {form->_btnSelectOK, form->_btnNew, form->_btnDuplicate, form->_btnDelete,
                                form->_btnImport, form->_btnEdit})
        button->setStyleSheet(kButtonStyle);
    for (QPushButton* button : {form->_btnNew, form->_btnDelete, form->_btnEdit, form->_btnDuplicate})
        button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    setUpTable(form->_device_table);
    setUpTable(form->_mapping_table);
    form->_device_table->setItemDelegate(_device_delegate);
    form->_mapping_table->setItemDelegate(_mapping_delegate);
    form->_device_table->setHorizontalHeaderLabels({tr("Controller"), tr("Picture")});
    form->_mapping_table->setHorizontalHeaderLabels({tr("Name"), tr("Description")});
    form->_mapping_table->resizeColumnsToContents();
    form->_mapping_table->horizontalHeader()->setMinimumWidth(150);
    form->_mapping_table->resizeRowsToContents();
    form->_mapping_table->horizontalHeader()->setStretchLastSection(true);
    // The file frame and the Edit, New and Duplicate buttons start hidden;
    // midi_list_populate_finished shows the frame once a search's results are accepted.
    form->mapping_frame->hide();
    form->_btnEdit->hide();
    form->_btnNew->hide();
    form->_btnDuplicate->hide();
}

void settings_mapping::warmHeaderCache()
{
    for (const QString& path : MidiFinderThread::mapping_file_paths(factory_folder(), user_folder()))
        get_mapping_from_path(toUniversalSeparators(path));
}

// The values are process-wide statics, so this changes the folders for every page; empty strings
// bring back the defaults.
void settings_mapping::set_mapping_folders(const QString& factory, const QString& user)
{
    factoryOverride() = factory;
    userOverride() = user;
}

QString settings_mapping::factory_folder()
{
    return factoryOverride().isEmpty() ? get_application_directory() + QStringLiteral("/midi") : factoryOverride();
}

QString settings_mapping::user_folder()
{
    return userOverride().isEmpty() ? get_user_directory() + QStringLiteral("/midi") : userOverride();
}

// The settings_panel hooks do nothing for this page.
void settings_mapping::open_settings() {}

void settings_mapping::close_settings() {}

void settings_mapping::cancel_settings() {}

void settings_mapping::showEvent(QShowEvent* event)
{
    settings_panel::showEvent(event);
    // Each showing rebuilds the controller list and may start a new search.
    listControllers();
}

midi_controller_edit* settings_mapping::tab_of(const console_id& id)
{
    // Linear search of the hardware page's tabs; the first whose id matches wins, nullptr when
    // none does.
    for (midi_controller_edit* tab : settings_hardware_control::_midi_device_list_in_use) {
        if (tab->consoleId() == id)
            return tab;
    }
    return nullptr;
}

void settings_mapping::listControllers()
{
    form->mapping_frame->hide();
    QList<console_id>& ids = _device_delegate->_ids;
    QList<QImage>& pictures = _device_delegate->_pictures;
    ids.clear();
    pictures.clear();
    const QList<midi::MidiDevice> devices = midi::MidiController::instance()->enum_midi_device_names();
    // Rows follow the order of the configured controllers; each connected device with the same id
    // and at least one non-empty name gives a row, so two such devices for one configured id give
    // two rows.
    for (const console_id& configured : global_settings.controllers.get()) {
        for (const midi::MidiDevice& device : devices) {
            if (!(device.id == configured) || !hasPortName(device.id))
                continue;
            ids.append(device.id);
            // The picture comes from that controller's tab, or is a null image when there is no
            // tab.
            pictures.append(tabPicture(tab_of(device.id)));
        }
    }

    QTableWidget* table = form->_device_table;
    table->setRowCount(int(ids.size()));
    for (int row = 0; row < ids.size(); ++row) {
        // names is non-empty here because hasPortName rejected ids without a name.
        auto* name = new QTableWidgetItem(ids[row].names.first());
        name->setTextAlignment(Qt::AlignCenter);
        table->setItem(row, 0, name);
        // The picture column gets an empty item; the images are kept in the delegate's list, in
        // step with the ids.
        table->setItem(row, 1, new QTableWidgetItem(QString()));
    }
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->verticalHeader()->setDefaultSectionSize(50);
    // Replaces the edit triggers set by setUpTable, so controller names cannot be edited.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // With exactly one controller the chooser is skipped and its files are searched at once; with
    // several the chooser is shown with the first row selected, and with none it is shown empty.
    if (ids.size() == 1) {
        _console_id = ids.first();
        form->device_selection_frame->hide();
        start_search();
        return;
    }
    form->device_selection_frame->show();
    table->selectRow(0);
}

void settings_mapping::on__btnSelectOK_pressed()
{
    const int row = form->_device_table->currentRow();
    if (row < 0 || row >= _device_delegate->_ids.size())
        return;
    _console_id = _device_delegate->_ids.at(row);
    form->device_selection_frame->hide();
    // Same path as the single-controller case in listControllers.
    start_search();
}

void settings_mapping::start_search()
{
    // Only one search runs at a time: a request made while the thread runs is remembered, and
    // finder_stopped starts it with whatever _console_id is by then.
    if (_finder->isRunning()) {
        _search_pending = true;
        return;
    }
    _search_pending = false;
    // Inputs are copied into the thread object only while it is not running, so a running search
    // never sees them change.
    _finder->_console_id = _console_id;
    _finder->_factory_folder = factory_folder();
    _finder->_user_folder = user_folder();
    _finder->start(QThread::InheritPriority);
}

void settings_mapping::finder_stopped()
{
    if (!_search_pending)
        return;
    // Waits until the thread has fully ended, so that the isRunning test in start_search is false
    // and the new start takes effect.
    _finder->wait();
    start_search();
}

void settings_mapping::midi_list_populate_finished(QList<ConsoleMapping> mapping_list)
{
    // A result for a controller no longer shown, or with a newer search
    // waiting, is dropped.
    if (_search_pending || _finder->_console_id.toString() != _console_id.toString())
        return;
    form->mapping_frame->show();
    _mapping_delegate->_mappings = mapping_list;
    // Every row starts in state 0; mapping_table_cell_changed raises a row to 1 once it is edited.
    _row_states = QVector<int>(mapping_list.size(), 0);
    ConsoleMapping current;
    // The controller's current mapping is read through the settings' update call; only its
    // filePath is used.
    global_settings.controller_mappings.update([&](auto& map) { current = map[_console_id]; });
    _mapping_delegate->_in_use_row = -1;
    // The in-use row is the last row whose path equals the current mapping's, or -1 when none
    // does.
    for (int row = 0; row < mapping_list.size(); ++row) {
        if (mapping_list[row].filePath == current.filePath)
            _mapping_delegate->_in_use_row = row;
    }
    update_mapping_table();
    // _select_path is cleared only when a row with that path is found, so a file missing from this
    // result stays asked for in the next one.
    if (_select_path.isEmpty())
        return;
    // Searches from the end, so the last matching row is the one selected.
    for (int row = int(mapping_list.size()) - 1; row >= 0; --row) {
        if (mapping_list[row].filePath == _select_path) {
            form->_mapping_table->selectRow(row);
            _select_path.clear();
            return;
        }
    }
}

void settings_mapping::update_mapping_table()
{
    QTableWidget* table = form->_mapping_table;
    // Disconnected while rebuilding, since every setItem would otherwise call
    // mapping_table_cell_changed, which itself rebuilds the table.
    disconnect(table, &QTableWidget::cellChanged, this, &settings_mapping::mapping_table_cell_changed);
    const QList<ConsoleMapping>& rows = _mapping_delegate->_mappings;
    // clear() also drops the header labels, which are set again below.
    table->clear();
    table->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        auto* name = new QTableWidgetItem(rows[row].mapName);
        name->setTextAlignment(Qt::AlignCenter);
        table->setItem(row, 0, name);
        table->setItem(row, 1, new QTableWidgetItem(rows[row].description));
    }
    table->setHorizontalHeaderLabels({tr("Name"), tr("Description")});
    table->setColumnWidth(0, 250);
    table->horizontalHeader()->setMinimumWidth(150);
    table->resizeRowsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    connect(table, &QTableWidget::cellChanged, this, &settings_mapping::mapping_table_cell_changed);
}

void settings_mapping::selection_changed()
{
    QTableWidget* table = form->_mapping_table;
    const int row = table->currentRow();
    // A row outside the list leaves both buttons as they were.
    if (row < 0 || row >= _mapping_delegate->_mappings.size())
        return;
    const QString path = _mapping_delegate->_mappings.at(row).filePath;
    const QString folder = path.left(path.lastIndexOf(u'/'));
    // Delete is off for files in the factory folder, with folders compared as absolute paths; Edit
    // needs a writable file.
    form->_btnDelete->setEnabled(QDir(folder).absolutePath() != QDir(factory_folder()).absolutePath());
    form->_btnEdit->setEnabled(QFileInfo(path).isWritable());
}

void settings_mapping::mapping_table_cell_changed(int row, int)
{
    QTableWidget* table = form->_mapping_table;
    if (row < 0 || row >= _mapping_delegate->_mappings.size())
        return;
    // Only a state of 0 becomes 1, other values are kept, and a row with no state entry is left
    // without one.
    if (row < _row_states.size() && _row_states[row] == 0)
        _row_states[row] = 1;
    ConsoleMapping& header = _mapping_delegate->_mappings[row];
    const QTableWidgetItem* name = table->item(row, 0);
    const QTableWidgetItem* description = table->item(row, 1);
    // Both cells are read back whichever column changed, and a missing item gives empty text; only
    // the row in memory changes here, not its file.
    header.mapName = name ? name->text() : QString();
    header.description = description ? description->text() : QString();
    // The rebuild runs with cellChanged disconnected, so this slot is not re-entered.
    update_mapping_table();
}

}  // namespace dj
