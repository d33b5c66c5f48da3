// The audio page: applying and cancelling, the device box and the reaction
// to a rate that the device reports.
#include "audio/engine/pages/settings_audio.h"

#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "app/core/message_box_provider.h"
#include "audio/engine/pages/audio_element_widget.h"
#include "ui_settings_audio.h"

#include <QtCore/QDebug>
#include <QtWidgets/QMessageBox>

#include <algorithm>

namespace dj::audio {

namespace {

// Key in the audio settings group that holds the text of the chosen output device; the device box
// writes it as soon as a device is picked, before any apply.
const QString kDefaultOutput = QStringLiteral("default-output");
// The stored route count; the device box writes it empty, so the routes of the newly chosen device
// start from that device's defaults.
const QString kElementsNum = QStringLiteral("audio-elements-num");

void storeAudio(const QString& key, const QString& value)
{
    settings_manager::instance()->set_property(SETTINGS_audio, key, value);
}

}  // namespace

// UpdateUI rebuilds the rows from the stored routes first, so the committed copy taken next
// matches what the rows show, and apply_settings compares against that copy.
void settings_audio::open_settings()
{
    UpdateUI();
    m_committed = audioElementValues(m_edited);
    m_committedParams = m_editedParams;
    // The lock is held only while reading the selection, after the rows are built, and is released
    // at the end of the method.
    std::lock_guard lock(m_mutex);
    old_output_device = current_output_device;
    m_openedDevice = currentOutputDeviceLocked();
    m_deviceChanged = false;
}

void settings_audio::close_settings() {}

// Always returns true. It stores nothing when neither routes nor rate differ from what was
// committed. Otherwise setDeviceRate may leave the storing to onSamplerateChanged, which calls
// back in with m_fromSystem set and so reaches store().
bool settings_audio::apply_settings()
{
    // An empty route list is never stored: a Master route on the default output is added first, so
    // the comparison below can then find a difference.
    if (m_edited.empty())
        addDefaultRoute();
    const AudioElementList routes = audioElementValues(m_edited);
    const bool routesEqual = routes == m_committed;
    if (routesEqual && m_editedParams == m_committedParams)
        return true;
    qDebug().noquote() << QStringLiteral("apply_settings") +
                              (m_fromSystem ? QStringLiteral(" from system") : QStringLiteral(" not from system"));
    // A call made from the device's rate notification does not set the rate again; it goes
    // straight on to storing.
    if (!m_fromSystem && !m_deferred)
        m_deferred = setDeviceRate(routesEqual);
    // The flag is cleared here so that the next apply starts over.
    if (m_deferred) {
        m_deferred = false;
        return true;
    }
    store();
    return true;
}

// Example: the edited rate is 48000 and the device reports 44100. If the device accepts, this
// returns true and the store waits for the notification. If only the routes changed and the rate
// stays, no notification will come, so it returns false and the caller stores at once.
bool settings_audio::setDeviceRate(bool routesEqual)
{
    const QSharedPointer<AudioDevice> current = getCurrentOutputDevice();
    if (!current)
        return false;
    const snd::host::ObjectId id = GetMacAudioDeviceFromName(current->name());
    double nominal = 0.0;
    const bool known = id != snd::host::kNoObject && snd::host::nominalRate(id, nominal);
    // False when the device id or its nominal rate cannot be read, so an unreadable device never
    // reports a rate change.
    const bool rateChanges = known && m_editedParams.sample_rate != int(nominal);
    if (SetMacDeviceSamplerate(id, m_editedParams.sample_rate))
        return routesEqual || rateChanges;
    // Nothing will be reported: the routes are stored at the device's own rate.
    if (rateChanges) {
        const int refused = m_editedParams.sample_rate;
        m_editedParams.sample_rate = int(nominal);
        // m_updating stops onCombobox_samplerate_changed from writing the box change back into the
        // edited rate.
        m_updating = true;
        form->combobox_samplerate->setCurrentIndex(form->combobox_samplerate->findData(int(nominal)));
        m_updating = false;
        tellRateRefused(refused, int(nominal));
    }
    return false;
}

// The committed copies are updated last, so a later apply with the same values returns early in
// apply_settings.
void settings_audio::store()
{
    const AudioElementList routes = audioElementValues(m_edited);
    saveAudioElements(routes);
    global_settings.sound_params.set(m_editedParams);
    saveAudioOutputParams(m_editedParams);
    emit settings_audio_changed();
    m_committed = routes;
    m_committedParams = m_editedParams;
}

void settings_audio::tellRateRefused(int refused, int kept)
{
    QMessageBox box(this);
    box.setIcon(QMessageBox::Warning);
    box.setText(
        tr("The audio device refused the sample rate of %1 Hz. The outputs stay at %2 Hz.").arg(refused).arg(kept));
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setStyleSheet(MessageBoxProvider::style_sheet());
    box.exec();
}

// The rows always go back to the committed routes. The device is put back only when the device box
// changed it, and it is found by identity in the current list.
void settings_audio::cancel_settings()
{
    rebuildRows(m_committed);
    if (m_deviceChanged) {
        const QSharedPointer<AudioDevice> chosen = getCurrentOutputDevice();
        bool restored = false;
        {
            std::lock_guard lock(m_mutex);
            const int position = outputPositionLocked(m_openedDevice);
            selectOutputDeviceLocked(position);
            // A device no longer in the list counts as not restored, and then the committed routes
            // are not written back.
            restored = position >= 0;
        }
        listenToRate(chosen, false);
        // The committed routes are stored back: a cleared route count would replace the user's routes with defaults.
        if (restored)
            saveAudioElements(m_committed);
        m_deviceChanged = false;
        PopulateComboSoundcard();
        PopulateComboSamplerate();
    }
    m_editedParams = m_committedParams;
}

// A cleared box (-1) and box changes made by the page itself are ignored. The rate listener moves
// from the old device to the chosen one before the selection changes.
void settings_audio::onCombobox_audio_device_changed(int idx)
{
    if (idx < 0 || m_updating)
        return;
    const QSharedPointer<AudioDevice> chosen = boxDevice(idx);
    listenToRate(getCurrentOutputDevice(), false);
    listenToRate(chosen, true);
    QString stored;
    {
        std::lock_guard lock(m_mutex);
        const int position = outputPositionLocked(chosen);
        if (position >= 0)
            selectOutputDeviceLocked(position);
        if (const QSharedPointer<AudioDevice> current = currentOutputDeviceLocked())
            stored = defaultOutputText(*current);
    }
    // A null text means no device is selected; an empty but non-null text is still stored.
    if (!stored.isNull()) {
        storeAudio(kDefaultOutput, stored);
        storeAudio(kElementsNum, QString());
        m_deviceChanged = true;
    }
    PopulateComboSoundcard();
    UpdateUI();
}

// Only the edited copy changes; the device sees the rate on the next apply.
void settings_audio::onCombobox_samplerate_changed(int idx)
{
    if (idx < 0 || m_updating)
        return;
    m_editedParams.sample_rate = form->combobox_samplerate->itemData(idx).toInt();
}

void settings_audio::onCombobox_latency_changed(int) {}

// UpdateUI rebuilds from the stored routes, so after a deferred apply the rows show what was
// stored before.
void settings_audio::onApply_audio_settings()
{
    apply_settings();
    UpdateUI();
}

void settings_audio::onShow_control_panel() {}

// Example: after an apply the device reports 48000 while the global params still hold 44100. The
// box selects 48000, the edited rate becomes 48000 and apply_settings stores it. A rate missing
// from the box leaves the edited rate unchanged, but the pending routes are still applied.
void settings_audio::onSamplerateChanged(int samplerate)
{
    if (m_updating)
        return;
    const int found = form->combobox_samplerate->findData(samplerate);
    if (found >= 0) {
        form->combobox_samplerate->setCurrentIndex(found);
        // The device already runs at the stored rate, so nothing is applied.
        if (global_settings.sound_params.get().sample_rate == samplerate)
            return;
        m_editedParams.sample_rate = samplerate;
    }
    m_fromSystem = true;
    m_deferred = false;
    apply_settings();
    m_fromSystem = false;
}

void settings_audio::lockForeground() {}

void settings_audio::applySettingsOverride() { emit settings_audio_changed(); }

// Devices that cannot be found by name are skipped. Adding and removing use the same callback and
// null data, so a remove matches its add.
void settings_audio::listenToRate(const QSharedPointer<AudioDevice>& device, bool listen)
{
    if (!device)
        return;
    const snd::host::ObjectId id = GetMacAudioDeviceFromName(device->name());
    if (id == snd::host::kNoObject)
        return;
    if (listen)
        snd::host::addListener(id, snd::host::Property::NominalRate, &samplerate_changed, nullptr);
    else
        snd::host::removeListener(id, snd::host::Property::NominalRate, &samplerate_changed, nullptr);
}

// The search compares pointers, so an equal device held in a different object is not found. A null
// device gives -1 even if the list holds a null entry.
int settings_audio::outputPositionLocked(const QSharedPointer<AudioDevice>& device)
{
    const auto found = std::find(output_devices.begin(), output_devices.end(), device);
    return !device || found == output_devices.end() ? -1 : int(found - output_devices.begin());
}

}  // namespace dj::audio
