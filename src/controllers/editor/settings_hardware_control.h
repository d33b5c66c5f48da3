#pragma once
// The controller list page (settings category midi): the configured
// controllers and one binding editor tab per configured controller that is
// connected. The start-up builds it at every start, before the controller
// engine's Init(): the first rescan builds the tabs, whose editors load the
// mappings into the change hub, and the page loads the mapping of the pseudo
// controller "Master". The page is shown only with "-debug", but its rescan
// runs at every change of the MIDI devices, so the hub's `controllers` (the
// configured controllers that have a tab) and bindings follow the devices.
//
// At each start the configured list is the built-in controller models; the
// stored list ("midi-devices") is merged in only by Cancel, and a controller
// added through the menu lasts until the program ends unless the page is
// applied. At most four tabs: a controller that has a tab keeps it; a fifth
// connected controller gets none until a tab closes. GUI thread only.
#include "app/core/settings_panel.h"
#include "controllers/midi_device.h"
#include "controllers/types/console_id.h"
#include "controllers/types/slow_map.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace Ui {
class settings_hardware_control;
}

namespace dj {

class midi_controller_edit;

class settings_hardware_control : public settings_panel {
    Q_OBJECT
public:
    static constexpr int maxTabs = 4;

    explicit settings_hardware_control(QWidget* parent = nullptr);
    ~settings_hardware_control() override;
    settings_hardware_control(const settings_hardware_control&) = delete;
    settings_hardware_control& operator=(const settings_hardware_control&) = delete;

    void open_settings() override;
    void close_settings() override;
    bool apply_settings() override;
    void cancel_settings() override;

    // Reads the configured controllers (with `seed`, the built-in ones in
    // place of the stored list) and the mapping file pairs, merges them into
    // the page's lists and rescans.
    void load_settings(bool seed);
    // Stores the configured controllers as "midi-devices".
    void save_settings();

    const QList<console_id>& configured_devices() const { return _configured_devices; }
    const QList<midi::MidiDevice>& connected_devices() const { return _connected_devices; }
    QString mapping_file_of(const console_id& id) const { return _device_map_files.value(id); }

    // The editors shown as tabs, in the order they were made; shared with
    // the mapping files page.
    static QList<midi_controller_edit*> _midi_device_list_in_use;

public slots:
    // The rescan: tabs go for controllers that are gone or no longer
    // configured (with their bindings) and come for configured controllers
    // that are connected; the hub's `controllers` follows, and a change of it
    // is announced with settings_changed(midi).
    void update_midi_device_list();

private slots:
    void on__buttonAddMidi_clicked();
    void delDevice(int idx);

private:
    void loadMasterMapping();
    void removeStaleEditors(const QList<console_id>& connected);
    static void dropBindings(const console_id& id);

    QList<console_id> _configured_devices;
    Ui::settings_hardware_control* ui;
    QList<midi::MidiDevice> _connected_devices;
    SlowMap<console_id, QString> _device_map_files;
};

}  // namespace dj
