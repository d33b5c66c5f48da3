/*
 * Edits one controller's mapping in a settings tab. A mapping file is loaded into the tab's own
 * control set, picture, sysex and on-start and on-exit lists, while the bindings themselves live
 * in global_settings.controller_actions under the console id, where the table's delegate edits
 * them directly. update_midi_table rebuilds the table from that list and is called after each
 * change made here. apply and cancel work against _saved_controls and _saved_actions, a snapshot
 * taken at load, apply and take_saved_state: apply writes the file, and cancel puts the snapshot
 * back. Add, delete, factory reset and import all act on the same hub list.
 */
#include "controllers/editor/midi_controller_edit.h"

#include "app/base/app_settings.h"
#include "app/base/folders.h"
#include "controllers/editor/editor_styles.h"
#include "controllers/editor/midi_action_item_delegate.h"
#include "controllers/editor/midi_debug_widget.h"
#include "controllers/mapping/action_string.h"
#include "controllers/mapping/mapping_file.h"
#include "controllers/mapping/mapping_file_finder.h"
#include "ui_midi_controller_edit.h"

#include <QtCore/QFileInfo>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTableWidgetItem>

namespace dj {

namespace {

constexpr int kControlColumnWidth = 125;
constexpr int kActionColumnMargin = 129;

// Four uppercase hex digits, zero-padded: 0x1a2 becomes "01A2".
QString fixedHex(quint16 id) { return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')).toUpper(); }

using controller_editor_style::runBox;

}  // namespace

midi_controller_edit::midi_controller_edit(console_id id, QString path, QWidget* parent)
    : QWidget(parent), _console_id(std::move(id)), ui(new Ui::midi_controller_edit)
{
    _file_path = path;
    ui->setupUi(this);
    setUpLook();
    if (_console_id.hid) {
        ui->_learnMIDIMapPushButton->setText(tr("Learn action"));
        ui->_debugPushButton->hide();
    }
    setUpTable();
    ui->_hidWidget->hide();
    auto* hexOrDecimal =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{,4}|\\d{,6}")), this);
    ui->_VIDLineEdit->setValidator(hexOrDecimal);
    ui->_PIDLineEdit->setValidator(hexOrDecimal);
    ui->_VIDLineEdit->setText(fixedHex(_console_id.vid));
    ui->_PIDLineEdit->setText(fixedHex(_console_id.pid));
    // Loading fills the hub list that update_midi_table then reads.
    load_midi_device(path, true);
    update_midi_table();
}

// The table's editors close while the table dies with this tab: their close
// must not reach this half-destroyed tab.
midi_controller_edit::~midi_controller_edit()
{
    ui->_midi_table_widget->itemDelegate()->disconnect(this);
    delete ui;
}

void midi_controller_edit::setUpLook()
{
    const QString buttons = controller_editor_style::dialogButtons();
    const QString small = buttons + QStringLiteral("QPushButton { width: 23; height:23;}");
    const QString learn = buttons + QStringLiteral("QPushButton { width: 85; height:23;}");
    ui->_addMIDIMapPushButton->setStyleSheet(small);
    ui->_delMIDIMapPushButton->setStyleSheet(small);
    ui->_learnMIDIMapPushButton->setStyleSheet(learn);
    ui->_debugPushButton->setStyleSheet(learn);
    ui->_factoryMIDIMapPushButton->setStyleSheet(buttons + QStringLiteral("QPushButton { width: 110; height:23;}"));
    const QString file = buttons + QStringLiteral("QPushButton { width: 75; height:23;}");
    ui->_ImportMIDIMapPushButton->setStyleSheet(file);
    ui->_ExportMIDIMapPushButton->setStyleSheet(file);
}

void midi_controller_edit::setUpTable()
{
    QTableWidget* table = ui->_midi_table_widget;
    table->setStyleSheet(controller_editor_style::settingsTable());
    table->horizontalHeader()->setHighlightSections(false);
    table->setColumnCount(2);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    // The delegate keeps a pointer to this tab's _controls; it is parented to the table, which
    // this tab owns.
    auto* delegate = new MidiActionItemDelegate(_console_id, &_controls, table);
    table->setItemDelegate(delegate);
    connect(delegate, &QAbstractItemDelegate::closeEditor, this, &midi_controller_edit::receive_closeEditor);
}

QList<ConsoleAction> midi_controller_edit::bindings() const
{
    return global_settings.controller_actions.get().value(_console_id);
}

void midi_controller_edit::setBindings(const QList<ConsoleAction>& actions)
{
    // Replaces the whole list, creating the entry for a new id.
    global_settings.controller_actions.update([&](auto& map) { map[_console_id] = actions; });
}

int midi_controller_edit::appendBinding(const ConsoleAction& action)
{
    int row = 0;
    global_settings.controller_actions.update([&](auto& map) {
        QList<ConsoleAction>& list = map[_console_id];
        list.append(action);
        // The appended binding is last, so its row is the list size minus one: in an empty list,
        // 0.
        row = int(list.size()) - 1;
    });
    return row;
}

void midi_controller_edit::notifyChanged() { emit global_settings.settings_changed(SETTINGS_midi); }

bool midi_controller_edit::load_midi_device(QString path, bool with_header)
{
    // An empty or missing path falls back to this controller's default device file.
    const QString file =
        !path.isEmpty() && QFileInfo::exists(path) ? path : get_midi_device_file_path(_console_id, false);
    // Everything is cleared before loading, so a failed load leaves an empty control set and no
    // bindings rather than the previous ones.
    _onstart.clear();
    _onexit.clear();
    _controls.clear();
    global_settings.controller_actions.update([&](auto& map) { map.remove(_console_id); });

    QList<ConsoleAction> actions;
    ConsoleMapping header;
    bool master = false;
    // The header and master switch are read from the hub as starting values for the loader;
    // operator[] creates defaults for a new id.
    global_settings.controller_mappings.update([&](auto& map) { header = map[_console_id]; });
    global_settings.controller_switches.update([&](auto& map) { master = map[_console_id]; });
    const bool loaded = dj::load_midi_device(_picture, _sysex, _onstart, _onexit, _controls, actions, header, master,
                                             _console_id, file, with_header);
    // The bindings, header and switch are written back even when the load failed; the start and
    // exit lists and the text fields change only on success.
    setBindings(actions);
    global_settings.controller_mappings.update([&](auto& map) { map[_console_id] = header; });
    global_settings.controller_switches.update([&](auto& map) { map[_console_id] = master; });
    if (loaded) {
        global_settings.midi_onstart.update([&](auto& map) { map[_console_id] = _onstart; });
        global_settings.midi_onexit.update([&](auto& map) { map[_console_id] = _onexit; });
        ui->_mappingNameLineEdit->setText(header.mapName);
        ui->_mappingDescriptionLineEdit->setText(header.description);
        ui->_versionLineEdit->setText(header.version);
    }
    // The snapshot is taken after every load, so cancel afterwards returns to the file just read.
    _saved_actions = actions;
    _saved_controls = _controls;
    // The path records the file actually read, including the default file after a fallback.
    _file_path = file;
    return loaded;
}

void midi_controller_edit::update_midi_table()
{
    QTableWidget* table = ui->_midi_table_widget;
    const QList<ConsoleAction> actions = bindings();
    table->clear();
    table->setRowCount(int(actions.size()));
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels({QStringLiteral("Midi command"), QStringLiteral("Action")});
    for (int row = 0; row < actions.size(); ++row) {
        auto* control = new QTableWidgetItem(actions[row].control.name);
        control->setTextAlignment(Qt::AlignCenter);
        table->setItem(row, 0, control);
        table->setItem(row, 1, new QTableWidgetItem(get_string_from_midi_action(actions[row])));
    }
    table->setColumnWidth(0, kControlColumnWidth);
    const bool hasRows = table->rowCount() > 0;
    ui->_delMIDIMapPushButton->setEnabled(hasRows);
    ui->_ExportMIDIMapPushButton->setEnabled(hasRows);
}

void midi_controller_edit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ui->_midi_table_widget->setColumnWidth(1, ui->_midi_table_widget->width() - kActionColumnMargin);
}

bool midi_controller_edit::save_midi_device(QString path, ConsoleMapping* header)
{
    // With no controls, nothing is written and success is reported.
    if (_controls.isEmpty())
        return true;
    QList<ConsoleAction> actions = bindings();
    bool master = global_settings.controller_switches.get().value(_console_id);
    return dj::save_midi_device(_picture, _sysex, _onstart, _onexit, _controls, actions, master, _console_id, path,
                                header);
}

bool midi_controller_edit::save_new_mapping(QString path, ConsoleMapping* header)
{
    // Writes the current picture, sysex and start and exit lists with no controls, no bindings and
    // the master switch off.
    QHash<QString, ConsoleControl> noControls;
    QList<ConsoleAction> noActions;
    bool master = false;
    return dj::save_midi_device(_picture, _sysex, _onstart, _onexit, noControls, noActions, master, _console_id, path,
                                header);
}

QString midi_controller_edit::writeTarget(const QString& path) const
{
    // An empty path means the default device file, asked for with true as the second argument,
    // where the loader passes false.
    return path.isEmpty() ? get_midi_device_file_path(_console_id, true) : path;
}

void midi_controller_edit::reportNotWritten(const QString& path)
{
    runBox(this, QMessageBox::Warning,
           tr("The mapping file \"%1\" was not written.").arg(QDir::toNativeSeparators(path)), QMessageBox::Ok);
}

void midi_controller_edit::apply()
{
    // The snapshot moves before the write, so after a failed write cancel still returns to these
    // bindings.
    _saved_controls = _controls;
    _saved_actions = bindings();
    if (!save_midi_device(_file_path, nullptr))
        reportNotWritten(writeTarget(_file_path));
}

void midi_controller_edit::cancel()
{
    _controls = _saved_controls;
    global_settings.controller_actions.update([&](auto& map) {
        map.remove(_console_id);
        map[_console_id] = _saved_actions;
    });
    update_midi_table();
    // Cancel also switches learn mode off, so later editors open as choosers.
    global_settings.learn_mode = false;
}

void midi_controller_edit::take_saved_state(const QHash<QString, ConsoleControl>& controls,
                                            const QList<ConsoleAction>& actions)
{
    _controls = controls;
    _saved_controls = controls;
    setBindings(actions);
    _saved_actions = actions;
    update_midi_table();
}

void midi_controller_edit::makeCurrent(int row, int column) { ui->_midi_table_widget->setCurrentCell(row, column); }

void midi_controller_edit::on__addMIDIMapPushButton_clicked()
{
    // A default binding is appended and made current in its control column.
    const int row = appendBinding(ConsoleAction());
    update_midi_table();
    makeCurrent(row, 0);
}

void midi_controller_edit::on__delMIDIMapPushButton_clicked()
{
    const QList<QTableWidgetItem*> selected = ui->_midi_table_widget->selectedItems();
    // With nothing selected, the table is still rebuilt and a notice sent.
    if (!selected.isEmpty()) {
        const int row = selected.first()->row();
        global_settings.controller_actions.update([&](auto& map) {
            QList<ConsoleAction>& list = map[_console_id];
            // The row comes from the table and is checked against the hub list, which may be
            // shorter.
            if (row >= 0 && row < list.size())
                list.removeAt(row);
        });
    }
    update_midi_table();
    notifyChanged();
}

void midi_controller_edit::on__factoryMIDIMapPushButton_clicked()
{
    const QString question = QStringLiteral("<center style =\"font-weight: bold;color : #E6E6E6 \">") +
                             tr("Are you sure you want to return to factory settings?") + QStringLiteral("</center>");
    if (runBox(this, QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) !=
        QMessageBox::Yes)
        return;
    setBindings({});
    // An empty path makes the load fall back to this controller's default device file.
    load_midi_device(QString(), true);
    update_midi_table();
    notifyChanged();
}

// A file that cannot be read is refused before anything changes: the running
// controller keeps its bindings.
void midi_controller_edit::on__ImportMIDIMapPushButton_clicked()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Import Midi Configuration File..."),
                                                      get_user_directory(), QStringLiteral("XML files (*.xml)"));
    if (file.isEmpty())
        return;
    QString picture, sysex;
    QStringList onStart, onExit;
    QHash<QString, ConsoleControl> controls;
    QList<ConsoleAction> actions;
    ConsoleMapping header;
    bool master = false;
    // The trial load goes into local copies only, so a file that fails to load leaves the tab and
    // the hub untouched; the file is then read again into the tab.
    if (!dj::load_midi_device(picture, sysex, onStart, onExit, controls, actions, header, master, _console_id, file,
                              false)) {
        runBox(this, QMessageBox::Warning,
               tr("The mapping file \"%1\" could not be read; nothing was changed.")
                   .arg(QDir::toNativeSeparators(file)),
               QMessageBox::Ok);
        return;
    }
    setBindings({});
    // The imported file becomes _file_path, so a later apply writes back to it.
    load_midi_device(file, false);
    update_midi_table();
}

void midi_controller_edit::on__ExportMIDIMapPushButton_clicked()
{
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Export MIDI Configuration File..."),
                                                      get_user_directory(), QStringLiteral("XML files (*.xml)"));
    if (file.isEmpty())
        return;
    // Export writes the current state to the chosen file and leaves _file_path as it was.
    if (!save_midi_device(file, nullptr))
        reportNotWritten(file);
}

// The MIDI monitor of this controller, for one modal run.
void midi_controller_edit::on__debugPushButton_clicked()
{
    midiDebugWidget monitor(_console_id, this);
    // exec blocks until the monitor is closed, and it is destroyed when this handler returns.
    monitor.exec();
}

}  // namespace dj

#include "moc_midi_controller_edit.cpp"
