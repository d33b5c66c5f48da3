// The audio page: construction, filling the controls and the route rows.
// Applying, cancelling, the device box and the rate reaction are in
// settings_audio_apply.cpp.
#include "audio/engine/pages/settings_audio.h"

#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "audio/engine/io/host_audio_services.h"
#include "audio/engine/io/samplerate_changer.h"
#include "audio/engine/pages/audio_element_widget.h"
#include "audio/engine/pages/row_height_delegate.h"
#include "ui_settings_audio.h"

#include <QtWidgets/QAbstractItemView>

#include <utility>

namespace dj::audio {

namespace {

// Image-drawn vertical scroll bars 14 pixels wide; the zero-height add-line and sub-line hide the
// arrow buttons.
const QString kPageStyle =
    QStringLiteral("QScrollBar:vertical {width: 14px; margin: 0px; border-image:url(:/sampler/scroll_bgnd.png);}"
                   "QScrollBar::handle:vertical {min-height: 6px; border-image:url(:/sampler/scroll_thumb.png);}"
                   "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical {height: 0px;}"
                   "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {background: none;}");

const QString kGroupStyle =
    QStringLiteral("QGroupBox {border: 2px solid #333333; margin-top: 7px;}"
                   "QGroupBox::title {subcontrol-origin: margin; subcontrol-position: top center;"
                   " color: #ffffff; font-weight: bold;}");

// Images for the add buttons' normal, hover and pressed states, at 26 pixels.
const QString kAddStyle = QStringLiteral("QPushButton {border-image:url(:/sampler/add_normal_settings.png);}"
                                         "QPushButton:hover {border-image:url(:/sampler/add_over_settings.png);}"
                                         "QPushButton:pressed {border-image:url(:/sampler/add_pressed_settings.png);}"
                                         "QPushButton { height:26; width: 26;}");

const QString kApplyStyle =
    QStringLiteral("QPushButton {border-image:url(:/sampler/btn_cancel_nornal_settings.png);}"
                   "QPushButton:hover {border-image:url(:/sampler/btn_cancel_over_settings.png);}"
                   "QPushButton { min-height: 55px; min-width: 55px;}");

// The apply style plus an image for the disabled state. The control-panel button uses it, and
// UpdateUI disables that button unless the first route's device is ASIO.
const QString kSettingsStyle =
    kApplyStyle + QStringLiteral("QPushButton:disabled {border-image:url(:/sampler/btn_disabled_settings.png);}");

// Object names for the two scroll-area contents, so that blackArea's #name selector paints those
// widgets only and not the rows inside them.
const QString kOutputsArea = QStringLiteral("Oscrollareawidget");
const QString kInputsArea = QStringLiteral("Iscrollareawidget");

QString blackArea(const QString& name)
{
    return QStringLiteral("QWidget#%1 {background-color:#000000;border: 0px solid #333333;}").arg(name);
}

// Each rate popup row is 28 pixels high; the rate and device popups show 10 rows before scrolling.
constexpr int kRateRowHeight = 28;
constexpr int kVisibleRows = 10;

// The no-sound output lives in the program and starts each run at its own
// rate; a sound card keeps the rate it was set to. The rate stored for the
// no-sound output is set on it again, so that a chosen rate survives a restart.
void restoreRateOfNoSoundOutput(const AudioDevice* current)
{
    // With no current output, nothing is restored.
    if (!current)
        return;
    const snd::host::ObjectId id = HostAudioServices::GetMacAudioDeviceFromName(current->name());
    std::string model;
    double nominal = 0.0;
    // Gives up unless the device is found by name, its model id reads and equals the no-sound
    // model, and its current rate reads.
    if (id == snd::host::kNoObject || !snd::host::modelUid(id, model) || model != "virtual:nosound" ||
        !snd::host::nominalRate(id, nominal))
        return;
    const int stored =
        settings_manager::instance()->get_property(SETTINGS_audio, QStringLiteral("outputs-samplerate")).toInt();
    // Only a stored positive rate that differs from the current one is set: stored 48000 with
    // nominal 44100 sets 48000, and a stored 0 does nothing.
    if (stored > 0 && stored != int(nominal))
        HostAudioServices::SetMacDeviceSamplerate(id, stored);
}

}  // namespace

int settings_audio::old_output_device = -1;

settings_audio::settings_audio(QWidget* parent)
    : settings_panel(SETTINGS_audio, parent), form(std::make_unique<Ui_settings_audio>())
{
    // Registers the shared device pointer with the meta-type system under this name, for signals
    // and variants that carry it.
    qRegisterMetaType<QSharedPointer<AudioDevice>>("QSharedPointer<AudioDevice >");
    form->setupUi(this);
    applyStyles();
    connectControls();

    form->_showControlPanelPushButton->hide();
    // The box is the delegate's parent, so the delegate is deleted with the box.
    form->combobox_samplerate->setItemDelegate(new RowHeightDelegate(kRateRowHeight, form->combobox_samplerate));
    for (QComboBox* box : {form->combobox_samplerate, form->_audioDeviceComboBox}) {
        box->setMaxVisibleItems(kVisibleRows);
        box->view()->setAlternatingRowColors(true);
    }
    // The rows stack at the top of their areas.
    form->verticalLayout->addStretch();
    form->verticalLayout_2->addStretch();

    // readAudioDevices drops any rows and routes and reads the device lists. The routes read next
    // become only the edited list; no rows are built here.
    readAudioDevices();
    AudioElementList routes;
    readAudioElements(routes, false);
    m_edited = toEditedAudioElements(routes);

    const QSharedPointer<AudioDevice> current = getCurrentOutputDevice();
    restoreRateOfNoSoundOutput(current.data());
    // Without a current output the rate is 0 and the stored sample rate is left unchanged; the
    // flag is cleared in both cases.
    const int rate = current ? current->GetSamplingRate() : 0;
    global_settings.sound_params.update([&](cfg_sound_params& p) {
        p.flag = false;
        if (current)
            p.sample_rate = rate;
    });
    form->_latencyHorizontalSlider->setEnabled(false);
    chooseDefaultOutput();

    form->applyButton->hide();
    form->latencyLabel->hide();
    form->latencyWidget->hide();

    PopulateComboSamplerate();
    m_fromSystem = false;
    m_deferred = false;
    // Connected last, so rate changes reported while the page is being built do not reach the
    // handler.
    connect(&sample_changer, &SamplerateChanger::samplerateChanged, this, &settings_audio::onSamplerateChanged);
}

settings_audio::~settings_audio()
{
    // The rows are deleted before the routes they point to are freed. Then the output selection is
    // cleared and the device lists emptied under the lock.
    destroyRows();
    m_edited.clear();
    std::lock_guard lock(m_mutex);
    selectOutputDeviceLocked(-1);
    output_devices.clear();
    input_devices.clear();
}

void settings_audio::applyStyles()
{
    setStyleSheet(kPageStyle);
    form->groupBox->setStyleSheet(kGroupStyle);
    form->_inputsGroupBox->setStyleSheet(kGroupStyle);
    form->_addOutputsPushButton->setStyleSheet(kAddStyle);
    form->_addInputsPushButton->setStyleSheet(kAddStyle);
    form->applyButton->setStyleSheet(kApplyStyle);
    form->_showControlPanelPushButton->setStyleSheet(kSettingsStyle);
    form->_outputsScrollAreaWidgetContents->setObjectName(kOutputsArea);
    form->_outputsScrollAreaWidgetContents->setStyleSheet(blackArea(kOutputsArea));
    form->_inputsScrollAreaWidgetContents->setObjectName(kInputsArea);
    form->_inputsScrollAreaWidgetContents->setStyleSheet(blackArea(kInputsArea));
}

void settings_audio::connectControls()
{
    connect(form->_audioDeviceComboBox, &QComboBox::currentIndexChanged, this,
            &settings_audio::onCombobox_audio_device_changed);
    connect(form->combobox_samplerate, &QComboBox::currentIndexChanged, this,
            &settings_audio::onCombobox_samplerate_changed);
    connect(form->_latencyHorizontalSlider, &QSlider::valueChanged, this, &settings_audio::onCombobox_latency_changed);
    connect(form->_monoOutputsCheckBox, &QCheckBox::stateChanged, this,
            &settings_audio::onCheckbox_mono_outputs_changed);
    connect(form->_monoInputsCheckBox, &QCheckBox::stateChanged, this, &settings_audio::onCheckbox_mono_inputs_changed);
    connect(form->_addOutputsPushButton, &QPushButton::pressed, this, &settings_audio::onAdd_audio_outputs_element);
    connect(form->_addInputsPushButton, &QPushButton::pressed, this, &settings_audio::onAdd_audio_inputs_element);
    connect(form->applyButton, &QPushButton::pressed, this, &settings_audio::onApply_audio_settings);
    connect(form->_showControlPanelPushButton, &QPushButton::pressed, this, &settings_audio::onShow_control_panel);
}

void settings_audio::readAudioDevices()
{
    // Rows go before routes, for the same reason as in the destructor.
    destroyRows();
    m_edited.clear();
    GetDevices();
}

// ---------------------------------------------------------------- filling

void settings_audio::UpdateUI()
{
    // Starts over from the stored settings: rows and routes are dropped, the edit flag is cleared,
    // and the current output's rate is copied into both the edited and the global parameters.
    destroyRows();
    m_edited.clear();
    m_editedParams.flag = false;
    if (const QSharedPointer<AudioDevice> current = getCurrentOutputDevice()) {
        const int rate = current->GetSamplingRate();
        m_editedParams.sample_rate = rate;
        global_settings.sound_params.update([rate](cfg_sound_params& p) { p.sample_rate = rate; });
    }
    AudioElementList routes;
    readAudioElements(routes, false);

    // The device box is filled first because the rate box reads the current output; the rows come
    // last, from the routes just read.
    PopulateComboSoundcard();
    PopulateComboSamplerate();
    rebuildRows(routes);

    // With no routes, the control-panel button keeps its previous state.
    if (!m_edited.empty())
        form->_showControlPanelPushButton->setEnabled(m_edited.front()->device &&
                                                      m_edited.front()->device->kind() == AudioDeviceTypeEnum::ASIO);
    // Inputs can be added only while the host reports at least one input device.
    form->_addInputsPushButton->setEnabled(!copyInputDevices().empty());
}

void settings_audio::PopulateComboSoundcard()
{
    m_updating = true;  // until the rate box that follows is filled
    QComboBox* box = form->_audioDeviceComboBox;
    box->clear();
    const AudioDeviceList devices = copyOutputDevices();
    for (const auto& device : devices) {
        QString text;
        // Same texts as the route rows; a kind without a case gets a null text and is left out.
        switch (device->kind()) {
        case AudioDeviceTypeEnum::Default: text = device->displayName(); break;
        case AudioDeviceTypeEnum::ASIO: text = QStringLiteral("%1 (ASIO)").arg(device->displayName()); break;
        case AudioDeviceTypeEnum::WASAPI: text = QStringLiteral("%1 (WASAPI)").arg(device->displayName()); break;
        }
        if (!text.isNull())
            box->addItem(text, QVariant::fromValue(device));
    }
    int current = -1;
    {
        // The index is copied under the lock. An out-of-range index leaves the box on its first
        // item, which becomes current when the first item is added.
        std::lock_guard lock(m_mutex);
        current = current_output_device;
    }
    if (current >= 0 && current < box->count())
        box->setCurrentIndex(current);
}

void settings_audio::PopulateComboSamplerate()
{
    // The whole fill runs under the lock because it reads the current output. m_updating is
    // cleared at the end, which also ends the flag that PopulateComboSoundcard set.
    std::lock_guard lock(m_mutex);
    m_updating = true;
    QComboBox* box = form->combobox_samplerate;
    // The lambda lets each failed step return early and still reach the flag reset below.
    const auto fill = [&] {
        const QSharedPointer<AudioDevice> current = currentOutputDeviceLocked();
        if (!current)
            return;
        const snd::host::ObjectId id = GetMacAudioDeviceFromName(current->name());
        // The box is cleared only once a current device exists; with no device, the old entries
        // stay.
        box->clear();
        if (id == snd::host::kNoObject)
            return;
        std::vector<snd::host::RateRange> ranges;
        if (!snd::host::availableRates(id, ranges))
            return;
        for (const snd::host::RateRange& range : ranges)
            box->addItem(QString::number(range.minimum, 'f', 0), int(range.minimum));
        double nominal = 0.0;
        // The nominal rate is selected and copied into the edited parameters only when it matches
        // an item.
        if (snd::host::nominalRate(id, nominal)) {
            const int found = box->findData(int(nominal));
            if (found >= 0) {
                box->setCurrentIndex(found);
                m_editedParams.sample_rate = int(nominal);
            }
        }
        // Registers samplerate_changed for the device's nominal-rate property after each fill that
        // got this far.
        snd::host::addListener(id, snd::host::Property::NominalRate, &samplerate_changed, nullptr);
    };
    fill();
    m_updating = false;
}

// ---------------------------------------------------------------- rows

void settings_audio::AddAudioElementWidget(EditedAudioElements* list, AudioElement* route)
{
    // Created without a parent; inserting it into the layout gives it the area's widget as parent.
    auto* row = new AudioElementWidget(list, route);
    m_rows.append(row);
    // Input routes go to the inputs area and all others to the outputs area.
    QVBoxLayout* area = route->isInput() ? form->verticalLayout_2 : form->verticalLayout;
    area->insertWidget(area->count() - 1, row);  // before the closing stretch
    connect(row, &AudioElementWidget::signal_delete_audio_element_widget, this,
            &settings_audio::onRemove_audio_element);
}

void settings_audio::RemoveAudioElementWidget(AudioElementWidget* row)
{
    // The route stays in m_edited. deleteLater frees the row only once control is back in the
    // event loop.
    form->verticalLayout->removeWidget(row);
    m_rows.removeAll(row);
    row->hide();
    row->deleteLater();
}

void settings_audio::destroyRows()
{
    // The list is taken first, so m_rows is already empty while its rows are deleted.
    const QList<AudioElementWidget*> rows = std::exchange(m_rows, {});
    for (AudioElementWidget* row : rows)
        delete row;
}

void settings_audio::setMonoBox(bool input, bool mono)
{
    // m_updating makes monoBoxChanged ignore the signal this call raises, so setting the box does
    // not split or merge the routes.
    m_updating = true;
    (input ? form->_monoInputsCheckBox : form->_monoOutputsCheckBox)->setChecked(mono);
    m_updating = false;
}

void settings_audio::rebuildRows(const AudioElementList& values)
{
    destroyRows();
    m_edited = toEditedAudioElements(values);
    // Each route sets its side's mono box in turn, so the last route of a side decides the box; a
    // side with no routes keeps its box as it was.
    for (const auto& route : m_edited) {
        setMonoBox(route->isInput(), route->mono);
        AddAudioElementWidget(&m_edited, route.get());
    }
}

void settings_audio::appendRoute(const AudioElement& route)
{
    // The page owns the copy, and the row gets its address. That address stays valid while the
    // unique_ptr is in the list, even when the vector grows.
    m_edited.push_back(std::make_unique<AudioElement>(route));
    AddAudioElementWidget(&m_edited, m_edited.back().get());
}

void settings_audio::addDefaultRoute()
{
    AudioElement route;
    // A default output device with the route's default settings.
    route.device = AudioDevice::createDefaultOutput();
    appendRoute(route);
    setMonoBox(false, route.mono);
}

void settings_audio::split_audio_elements(bool outputs)
{
    // Works on value copies: the routes are split, then all rows and route objects are rebuilt, so
    // earlier route addresses are no longer valid.
    rebuildRows(split_audio_element_list(audioElementValues(m_edited), outputs));
}

void settings_audio::merge_audio_elements(bool outputs)
{
    const AudioElementList merged = merge_audio_element_list(audioElementValues(m_edited), outputs);
    rebuildRows(merged);
    // An empty merge result would leave the page with no routes, so a default output route is
    // added.
    if (merged.empty())
        addDefaultRoute();
}

void settings_audio::onCheckbox_mono_outputs_changed(int state) { monoBoxChanged(state, true); }

void settings_audio::onCheckbox_mono_inputs_changed(int state) { monoBoxChanged(state, false); }

void settings_audio::monoBoxChanged(int state, bool outputs)
{
    if (m_updating)
        return;
    // A checked box splits the side's routes and an unchecked one merges them; both rebuild every
    // row.
    if (state == Qt::Checked)
        split_audio_elements(outputs);
    else
        merge_audio_elements(outputs);
}

void settings_audio::onAdd_audio_outputs_element()
{
    // Uses the device chosen in the page's output box; with no selection, nothing is added.
    const QSharedPointer<AudioDevice> device = boxDevice(form->_audioDeviceComboBox->currentIndex());
    if (!device)
        return;
    AudioElement route;
    route.device = device;
    route.mono = form->_monoOutputsCheckBox->isChecked();
    // setInput changes the shared device object itself, which every holder of this pointer sees.
    device->setInput(false);
    appendRoute(route);
}

void settings_audio::onAdd_audio_inputs_element()
{
    const QSharedPointer<AudioDevice> output = boxDevice(form->_audioDeviceComboBox->currentIndex());
    if (!output)
        return;
    // The driver text before the first backslash serves as a key: "abc\def" gives "abc", and text
    // without a backslash is kept whole.
    const auto beforeBackslash = [](const QString& text) { return text.section(QLatin1Char('\\'), 0, 0); };
    const QString key = beforeBackslash(output->driver());
    for (const auto& input : copyInputDevices()) {
        // An input belongs to the output when name and kind match, when its driver key equals the
        // output's non-empty key, or when are_devices_related says so.
        const bool belongs = (input->name() == output->name() && input->kind() == output->kind()) ||
                             (!key.isEmpty() && beforeBackslash(input->driver()) == key) ||
                             are_devices_related(input->driver(), key);
        if (!belongs)
            continue;
        // The first matching input decides: with no input channels nothing is added, and later
        // inputs are not tried.
        if (input->inputChannels() <= 0)
            return;
        input->setInput(true);
        // One route for deck A on the left side at channel 0, mono as the inputs box shows.
        appendRoute(AudioElement(AudioElement_DeckA, form->_monoInputsCheckBox->isChecked(), MonoType_left, input, 0));
        return;
    }
}

void settings_audio::onRemove_audio_element(AudioElementWidget* row)
{
    // A row the page no longer holds is ignored, so a repeated signal does nothing.
    if (!m_rows.removeOne(row))
        return;
    // Removed from both areas, since the row's side is not checked.
    form->verticalLayout->removeWidget(row);
    form->verticalLayout_2->removeWidget(row);
    row->hide();
    // Disconnecting stops any further delete signal from this row.
    row->disconnect(this);
    row->deleteLater();  // after its own signal has returned
    // The row is still alive under deleteLater, so its route address can be read; erasing the
    // entry frees the route object.
    const int position = indexOfAudioElement(m_edited, row->route());
    if (position >= 0)
        m_edited.erase(m_edited.begin() + position);
}

QSharedPointer<AudioDevice> settings_audio::boxDevice(int index) const
{
    // A negative index means the box has no selection.
    if (index < 0)
        return {};
    // An item without device data gives a null pointer, which the callers treat as no device.
    return form->_audioDeviceComboBox->itemData(index).value<QSharedPointer<AudioDevice>>();
}

}  // namespace dj::audio

#include "moc_settings_audio.cpp"
