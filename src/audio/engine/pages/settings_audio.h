#pragma once
// The audio settings page (category audio): the output device, its sample
// rate and the routes (which bus or deck goes to which channels of the
// output device, which input channels feed a deck). The page edits a working
// copy of the routes, one row per route; an accepted apply stores them and
// the rate and emits settings_audio_changed(), after which the engine closes
// and re-opens its outputs. Choosing another device stores it at once and
// rebuilds the rows with that device's default routes; Cancel restores what
// was stored when the page opened.
//
// A rate change is set on the device and stored when the device reports it
// (onSamplerateChanged, through sample_changer); a rate that the device
// refuses is not waited for.
//
// The page derives from AudioRouting, so the device lists, the selection and
// their lock are reached through it; it reads the lists only through the
// locked accessors and changes the selection only under m_mutex. Built once at
// start-up, before the engine. GUI thread only.
#include "app/core/settings_panel.h"
#include "audio/engine/io/audio_routing.h"
#include "audio/engine/pages/edited_audio_elements.h"
#include "audio/engine/types/cfg_sound_params.h"

#include <QtCore/QList>

#include <memory>

class Ui_settings_audio;

namespace dj::audio {

class AudioElementWidget;

class settings_audio : public dj::settings_panel, public AudioRouting {
    Q_OBJECT
public:
    explicit settings_audio(QWidget* parent = nullptr);
    ~settings_audio() override;

    // The value of current_output_device when the page was last opened.
    static int old_output_device;

    // Destroys every row, forgets the edited routes and lists the devices again.
    void readAudioDevices();
    // Rebuilds the device box, the rate box and the rows from the stored routes.
    void UpdateUI();
    void PopulateComboSoundcard();
    void PopulateComboSamplerate();
    // Creates the row of `route` (listed in `list`) in the inputs' or the outputs' area.
    void AddAudioElementWidget(EditedAudioElements* list, AudioElement* route);
    void RemoveAudioElementWidget(AudioElementWidget* row);
    // The mono boxes: every output (true) or input (false) route split into
    // its two sides, or pairs of sides merged; the rows are rebuilt.
    void split_audio_elements(bool outputs);
    void merge_audio_elements(bool outputs);
    static int getNumASIODevices() { return 0; }

    // What the page edits (read by tests and by the rows' owner).
    const EditedAudioElements& editedAudioElements() const { return m_edited; }
    const AudioElementList& committedAudioElements() const { return m_committed; }
    const cfg_sound_params& editedSoundParams() const { return m_editedParams; }
    const QList<AudioElementWidget*>& audioElementWidgets() const { return m_rows; }

signals:
    void settings_audio_changed();

public slots:
    void open_settings() override;
    void close_settings() override;
    bool apply_settings() override;
    void cancel_settings() override;

    void onCombobox_audio_device_changed(int idx);
    void onCombobox_samplerate_changed(int idx);
    void onCombobox_latency_changed(int value);
    void onCheckbox_mono_outputs_changed(int state);
    void onCheckbox_mono_inputs_changed(int state);
    void onAdd_audio_outputs_element();
    void onAdd_audio_inputs_element();
    void onRemove_audio_element(dj::audio::AudioElementWidget* row);
    void onApply_audio_settings();
    void onShow_control_panel();
    void onSamplerateChanged(int samplerate);
    void lockForeground();
    void applySettingsOverride();

private:
    void applyStyles();
    void connectControls();
    void destroyRows();
    // Replaces the edited routes by `values` and builds their rows.
    void rebuildRows(const AudioElementList& values);
    // Appends `route` to the edited routes and builds its row.
    void appendRoute(const AudioElement& route);
    // Appends a Master route on the system's default output.
    void addDefaultRoute();
    void setMonoBox(bool input, bool mono);
    void monoBoxChanged(int state, bool outputs);
    // Sets the edited rate on the current output device. True when the apply
    // leaves the storing to the device's rate notification.
    bool setDeviceRate(bool routesEqual);
    void store();
    void tellRateRefused(int refused, int kept);
    static void listenToRate(const QSharedPointer<AudioDevice>& device, bool listen);
    QSharedPointer<AudioDevice> boxDevice(int index) const;
    // The position of `device` in output_devices (identity), or -1; the caller holds m_mutex.
    static int outputPositionLocked(const QSharedPointer<AudioDevice>& device);

    std::unique_ptr<Ui_settings_audio> form;
    AudioElementList m_committed;
    EditedAudioElements m_edited;
    QList<AudioElementWidget*> m_rows;
    bool m_updating = false;
    bool m_fromSystem = false;
    bool m_deferred = false;
    cfg_sound_params m_committedParams;
    cfg_sound_params m_editedParams;
    // The output device when the page was opened, and whether the device box
    // changed it since.
    QSharedPointer<AudioDevice> m_openedDevice;
    bool m_deviceChanged = false;
};

}  // namespace dj::audio
