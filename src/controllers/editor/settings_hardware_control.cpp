/*
 * Keeps the page's configured controllers, its binding editor tabs and the hub's list of
 * controllers in use in step with the connected MIDI devices. Only the rescan,
 * update_midi_device_list, builds and removes tabs: loading, the add menu and a tab's close button
 * each change _configured_devices and then rescan. Each tab's editor is also listed in the shared
 * static _midi_device_list_in_use, which apply and close walk to apply or cancel every editor. The
 * constructor seeds the list with the built-in controllers and rescans before it loads the
 * "Master" mapping.
 */
#include "controllers/editor/settings_hardware_control.h"

#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "controllers/editor/controller_list_texts.h"
#include "controllers/editor/midi_controller_edit.h"
#include "controllers/mapping/mapping_file.h"
#include "controllers/mapping/mapping_file_finder.h"
#include "controllers/midi_controller.h"
#include "ui_settings_hardware_control.h"

#include <QtGui/QCursor>
#include <QtWidgets/QMenu>

namespace dj {

// Holds the same editors as the tab widget's binding pages, in creation order; removeStaleEditors
// deletes an editor only after taking it out of both.
QList<midi_controller_edit*> settings_hardware_control::_midi_device_list_in_use;

namespace {

// A controller with no names is titled by its full identity text.
QString tabTitle(const console_id& id) { return id.names.isEmpty() ? id.toString() : id.names.first(); }

// Order counts here: the same controllers in another order differ, so a reordered in-use list is
// announced as a change.
bool sameList(const QList<console_id>& a, const QList<console_id>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i]))
            return false;
    }
    return true;
}

}  // namespace

settings_hardware_control::settings_hardware_control(QWidget* parent)
    : settings_panel(SETTINGS_midi, parent), ui(new Ui::settings_hardware_control)
{
    ui->setupUi(this);
    ui->_buttonAddMidi->setStyleSheet(QStringLiteral(
        "QPushButton {border-image:url(:/sampler/add_normal_settings.png) 0 2 0 2; border-top: 0px transparent;"
        "border-left: 2px transparent; border-bottom: 0px transparent;border-right: 2px transparent;"
        "border-radius:26px;}QPushButton:normal {border-image:url(:/sampler/add_normal_settings.png);}"
        "QPushButton:hover {border-image:url(:/sampler/add_over_settings.png);}"
        "QPushButton:pressed {border-image:url(:/sampler/add_pressed_settings.png);}"
        "QPushButton::menu-indicator{background: transparent;}QPushButton { height:26; width: 26;}"));
    ui->_midiTabWidget->setStyleSheet(QStringLiteral(
        "QTabWidget::pane{background: #000000;border: 2px solid #333333;}QTabWidget::tab-bar {top: 5px;}"
        "QTabBar::tab {background: #000000; border: 2px solid #333333; border-right-color: #333333; "
        "border-top-left-radius: 2px; border-bottom-left-radius: 2px; padding: 2px;color:white;}"
        "QTabBar::tab:selected {background: qlineargradient(x1:0,y1:1,x2:1, y2:1, stop:0 #1c1a1e, stop:1 #499eb5) "
        ";color:white;}QTabBar::tab:!selected { margin-top: 0px;}QTabBar::tab:first:selected {margin-top: 0;}"
        "QTabBar::tab:last:selected {margin-bottom: 0;}QTabBar::tab:only-one { margin: 0;}"));
    // The close button only asks; delDevice takes the controller out of the configured list, and
    // the rescan then removes the tab.
    connect(ui->_midiTabWidget, &QTabWidget::tabCloseRequested, this, &settings_hardware_control::delDevice);
    // Seeding puts the built-in controller models in the configured list and rescans, which builds
    // the first tabs; the Master mapping is loaded only after them.
    load_settings(true);
    ui->frame->setVisible(true);
    ui->frame->setFrameShape(QFrame::NoFrame);
    loadMasterMapping();
}

// The editors die with the tab widget; the shared list must not keep them.
settings_hardware_control::~settings_hardware_control()
{
    _midi_device_list_in_use.clear();
    delete ui;
}

// The Master pseudo controller has only a name, so no device can equal it. load_midi_device starts
// from the hub's current actions, header and switch for it and fills them from its mapping file.
// The actions and switch are written back whether or not the file loaded; the start and exit lists
// only when it did.
void settings_hardware_control::loadMasterMapping()
{
    console_id master;
    master.names = QStringList{QStringLiteral("Master")};
    const QString path = get_midi_device_file_path(master, false);
    QString picture, idText;
    QStringList onStart, onExit;
    QHash<QString, ConsoleControl> controls;
    QList<ConsoleAction> actions;
    ConsoleMapping header;
    bool masterSwitch = false;
    global_settings.controller_actions.update([&](auto& map) { actions = map[master]; });
    global_settings.controller_mappings.update([&](auto& map) { header = map[master]; });
    global_settings.controller_switches.update([&](auto& map) { masterSwitch = map[master]; });
    const bool loaded = dj::load_midi_device(picture, idText, onStart, onExit, controls, actions, header,
                                             masterSwitch, master, path, false);
    global_settings.controller_actions.update([&](auto& map) { map[master] = actions; });
    global_settings.controller_switches.update([&](auto& map) { map[master] = masterSwitch; });
    if (loaded) {
        global_settings.midi_onstart.update([&](auto& map) { map[master] = onStart; });
        global_settings.midi_onexit.update([&](auto& map) { map[master] = onExit; });
    }
}

void settings_hardware_control::open_settings() { update_midi_device_list(); }

// Each editor drops the changes it has not applied.
void settings_hardware_control::close_settings()
{
    for (midi_controller_edit* editor : _midi_device_list_in_use)
        editor->cancel();
}

// Editors apply before the configured list is stored, and the change is announced even when
// nothing changed; the page never refuses apply.
bool settings_hardware_control::apply_settings()
{
    for (midi_controller_edit* editor : _midi_device_list_in_use)
        editor->apply();
    save_settings();
    emit global_settings.settings_changed(SETTINGS_midi);
    return true;
}

// Cancel reads the stored list without seeding and merges it into the list kept in memory.
void settings_hardware_control::cancel_settings() { load_settings(false); }

void settings_hardware_control::load_settings(bool seed)
{
    // A snapshot, so that a change of the hub's in-use list across the merge and the rescan is
    // announced.
    const QList<console_id> before = global_settings.controllers.get();
    settings_manager* settings = settings_manager::instance();
    using namespace controller_lists;
    const QString devices = seed ? builtInControllersText()
                                 : decodeStored(settings->get_property(SETTINGS_midi, kDevicesKey));
    mergeConfigured(devices, _configured_devices);
    mergeMappingFiles(settings->get_property(SETTINGS_midi, kMapPairsKey), _device_map_files);
    update_midi_device_list();
    if (!sameList(before, global_settings.controllers.get()))
        emit global_settings.settings_changed(SETTINGS_midi);
}

void settings_hardware_control::save_settings()
{
    settings_manager::instance()->set_property(SETTINGS_midi, controller_lists::kDevicesKey,
                                               controller_lists::encodeConfigured(_configured_devices));
}

void settings_hardware_control::dropBindings(const console_id& id)
{
    global_settings.controller_actions.update([&](auto& map) { map.remove(id); });
}

// i advances only past a kept editor, because removeAt shifts the next one into slot i. An editor
// goes when its controller is not connected or no longer configured, and its tab and its bindings
// in the hub go with it.
void settings_hardware_control::removeStaleEditors(const QList<console_id>& connected)
{
    for (qsizetype i = 0; i < _midi_device_list_in_use.size();) {
        midi_controller_edit* editor = _midi_device_list_in_use[i];
        const console_id id = editor->consoleId();
        if (connected.contains(id) && _configured_devices.contains(id)) {
            ++i;
            continue;
        }
        ui->_midiTabWidget->removeTab(ui->_midiTabWidget->indexOf(editor));
        dropBindings(id);
        _midi_device_list_in_use.removeAt(i);
        delete editor;
    }
}

void settings_hardware_control::update_midi_device_list()
{
    // The connected list is kept for the add menu; its ids are compared with the configured ones
    // by equality.
    _connected_devices = midi::MidiController::instance()->enum_midi_device_names();
    QList<console_id> connected;
    for (const midi::MidiDevice& device : _connected_devices)
        connected.append(device.id);
    removeStaleEditors(connected);

    // Only pages that are binding editors give a controller's tab, but every page counts toward
    // maxTabs.
    QList<console_id> tabIds;
    for (int i = 0; i < ui->_midiTabWidget->count(); ++i) {
        if (auto* editor = qobject_cast<midi_controller_edit*>(ui->_midiTabWidget->widget(i)))
            tabIds.append(editor->consoleId());
    }
    int tabs = ui->_midiTabWidget->count();

    const QList<console_id> before = global_settings.controllers.get();
    QList<console_id> inUse;
    // The configured list is walked in its own order, so the in-use list follows that order and
    // not the tabs'. With A to E configured and connected and no tabs, A to D get tabs and E none;
    // after B's tab is closed, the rescan gives E a tab and the in-use list becomes A, C, D, E.
    for (const console_id& configured : _configured_devices) {
        const qsizetype device = connected.indexOf(configured);
        if (device < 0)
            continue;
        if (tabIds.contains(configured)) {
            inUse.append(configured);
            continue;
        }
        if (tabs >= maxTabs)
            continue;
        // The editor gets the connected device's identity, the one equal to the configured entry.
        const console_id& id = connected[device];
        const QString path = _device_map_files[id];
        // Made without a parent; addTab reparents it to the tab widget, which then owns it.
        auto* editor = new midi_controller_edit(id, path, nullptr);
        _midi_device_list_in_use.append(editor);
        ui->_midiTabWidget->addTab(editor, tabTitle(id));
        ++tabs;
        inUse.append(configured);
    }
    // Controllers without a tab, whether unplugged or past the tab limit, are left out of the
    // hub's list.
    global_settings.controllers.set(inUse);
    if (!sameList(before, inUse))
        emit global_settings.settings_changed(SETTINGS_midi);
}

void settings_hardware_control::on__buttonAddMidi_clicked()
{
    // Nothing is offered when four editors exist or when no connected device is left without an
    // editor.
    if (_midi_device_list_in_use.size() > maxTabs - 1 ||
        _connected_devices.size() <= _midi_device_list_in_use.size())
        return;
    // Only connected devices that are not configured yet are offered; a configured one still
    // waiting for a tab is not.
    QList<console_id> candidates;
    for (const midi::MidiDevice& device : _connected_devices) {
        if (!_configured_devices.contains(device.id))
            candidates.append(device.id);
    }
    QMenu menu(this);
    menu.setStyleSheet(QStringLiteral(
        "QMenu {background:#1f1c1e;color:white;}QMenu::item{background:#1f1c1e;color:white;}"
        "QMenu::item:selected{background:qlineargradient(x1:0,y1:1,x2:1, y2:1, stop:0 #1f1c1e, stop:1 #b3b3b3);}"
        "QMenu::item:disabled{background:gray;}"));
    for (int i = 0; i < candidates.size(); ++i) {
        const console_id& id = candidates[i];
        const QString name = id.names.isEmpty() ? QString() : id.names.first();
        // A device without names shows only its kind, such as " (MIDI)".
        QAction* entry = menu.addAction(name + (id.hid ? tr(" (HID)") : tr(" (MIDI)")));
        // The entry keeps its index in candidates, which is read back after the menu closes.
        entry->setData(i);
    }
    // exec blocks until an entry is chosen, and it gives null when the menu is dismissed.
    const QAction* chosen = menu.exec(QCursor::pos());
    if (!chosen)
        return;
    // The new controller gets a tab in the rescan only while fewer than four tabs exist.
    _configured_devices.append(candidates[chosen->data().toInt()]);
    update_midi_device_list();
}

// idx comes from the tab bar's close request; a page that is not a binding editor is left alone.
void settings_hardware_control::delDevice(int idx)
{
    auto* editor = qobject_cast<midi_controller_edit*>(ui->_midiTabWidget->widget(idx));
    if (!editor)
        return;
    // This is a copy because the rescan below deletes the editor.
    const console_id id = editor->consoleId();
    // Only the first equal configured entry is removed.
    const qsizetype configured = _configured_devices.indexOf(id);
    if (configured >= 0)
        _configured_devices.removeAt(configured);
    update_midi_device_list();
    dropBindings(id);
}

}  // namespace dj

#include "moc_settings_hardware_control.cpp"
