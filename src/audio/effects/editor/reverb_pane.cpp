/*
 * Fills and wires a reverb's settings form: twelve slider rows, each with a value label and a
 * mapping list, plus the hold, preset, enable and reset controls. The row table, the slider-slot
 * table and the mapping-slot table share one index, which is also the index into
 * FxFilterReverb_minmax and into the filter's getters. refresh writes the filter's state into the
 * widgets with their signals blocked. connectFilter wires the same widgets either to the master
 * directly or to a copy with AutoConnection, and only the master also has its value labels kept up
 * to date.
 */
#include "audio/effects/editor/reverb_pane.h"

#include "audio/effects/editor/effects_style.h"
#include "audio/effects/editor/filter_pane_rows.h"
#include "audio/effects/fx_filter_reverb.h"
#include "ui_reverb_settings_pane.h"

#include <QtCore/QSignalBlocker>

#include <array>

namespace dj::audio {

namespace {

// The row count is taken from the range table, so the row list and both slot tables must each hold
// that many entries in the same order.
constexpr int kReverbRows = FxFilterReverb_minmax_count;

std::array<PaneRow, kReverbRows> reverbRowsOf(Ui_reverb_settings_pane& ui)
{
    return {{{ui._param1HorizontalSlider, ui._param1ValueLabel, ui._param1UIDComboBox},
             {ui._param2HorizontalSlider, ui._param2ValueLabel, ui._param2UIDComboBox},
             {ui._param3HorizontalSlider, ui._param3ValueLabel, ui._param3UIDComboBox},
             {ui._param4HorizontalSlider, ui._param4ValueLabel, ui._param4UIDComboBox},
             {ui._param5HorizontalSlider, ui._param5ValueLabel, ui._param5UIDComboBox},
             {ui._param6HorizontalSlider, ui._param6ValueLabel, ui._param6UIDComboBox},
             {ui._param7HorizontalSlider, ui._param7ValueLabel, ui._param7UIDComboBox},
             {ui._param8HorizontalSlider, ui._param8ValueLabel, ui._param8UIDComboBox},
             {ui._param9HorizontalSlider, ui._param9ValueLabel, ui._param9UIDComboBox},
             {ui._param10HorizontalSlider, ui._param10ValueLabel, ui._param10UIDComboBox},
             {ui._param11HorizontalSlider, ui._param11ValueLabel, ui._param11UIDComboBox},
             {ui._param12HorizontalSlider, ui._param12ValueLabel, ui._param12UIDComboBox}}};
}

using ReverbSliderSlot = void (FxFilterReverb::*)(float, float, float, int);
using ReverbMappingSlot = void (FxFilterReverb::*)(int);

// Entry i receives the value changes of row i's slider.
constexpr std::array<ReverbSliderSlot, kReverbRows> kReverbSliderSlots = {
    &FxFilterReverb::receiveParam1Changed,  &FxFilterReverb::receiveParam2Changed,
    &FxFilterReverb::receiveParam3Changed,  &FxFilterReverb::receiveParam4Changed,
    &FxFilterReverb::receiveParam5Changed,  &FxFilterReverb::receiveParam6Changed,
    &FxFilterReverb::receiveParam7Changed,  &FxFilterReverb::receiveParam8Changed,
    &FxFilterReverb::receiveParam9Changed,  &FxFilterReverb::receiveParam10Changed,
    &FxFilterReverb::receiveParam11Changed, &FxFilterReverb::receiveParam12Changed};
// Entry i receives the choices made in row i's mapping list.
constexpr std::array<ReverbMappingSlot, kReverbRows> kReverbMappingSlots = {
    &FxFilterReverb::receiveParam1MappingChanged,  &FxFilterReverb::receiveParam2MappingChanged,
    &FxFilterReverb::receiveParam3MappingChanged,  &FxFilterReverb::receiveParam4MappingChanged,
    &FxFilterReverb::receiveParam5MappingChanged,  &FxFilterReverb::receiveParam6MappingChanged,
    &FxFilterReverb::receiveParam7MappingChanged,  &FxFilterReverb::receiveParam8MappingChanged,
    &FxFilterReverb::receiveParam9MappingChanged,  &FxFilterReverb::receiveParam10MappingChanged,
    &FxFilterReverb::receiveParam11MappingChanged, &FxFilterReverb::receiveParam12MappingChanged};

} // namespace

ReverbPane::ReverbPane(FxFilterReverb& filter, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui_reverb_settings_pane>())
{
    setStyleSheet(effectsEditorStyleSheet());
    ui->setupUi(this);
    ui->_resetFilterPushButton->hide();
    refresh(filter);
}

ReverbPane::~ReverbPane() = default;

void ReverbPane::refresh(FxFilterReverb& filter)
{
    {
        // Blocked so that showing the state does not call receiveEnableFilter back.
        const QSignalBlocker quiet(ui->_filterEnabledGroupBox);
        ui->_filterEnabledGroupBox->setChecked(!filter.GetBypass());
    }
    const auto rows = reverbRowsOf(*ui);
    for (int i = 0; i < kReverbRows; ++i) {
        const FxFilterReverb_minmax_struct& full = FxFilterReverb_minmax[i];
        // Each row gets its full range from the table, plus the filter's own range for that row
        // and its current value.
        showPaneRow(rows[size_t(i)], full.min, full.max, filter.rangeRowCopy(i), filter.GetParam(i));
        showPaneMapping(rows[size_t(i)], filter, i);
    }
    // Blocked so that the hold mode being shown is not sent back through receiveHoldChanged.
    const QSignalBlocker quiet(ui->_holdComboBox);
    ui->_holdComboBox->setCurrentIndex(filter.GetHold());
}

void ReverbPane::connectFilter(FxFilterReverb& filter, Qt::ConnectionType type)
{
    const auto rows = reverbRowsOf(*ui);
    for (size_t i = 0; i < rows.size(); ++i) {
        // Every connection uses the same type, so a copy in another thread receives all of them
        // queued into its own thread.
        connect(rows[i].slider, &FloatTripleSlider::signalChangeValue, &filter, kReverbSliderSlots[i], type);
        connect(rows[i].mapping, &QComboBox::currentIndexChanged, &filter, kReverbMappingSlots[i], type);
    }
    connect(ui->_loadPresetComboBox, &QComboBox::currentIndexChanged, &filter, &FxFilterReverb::receiveLoadPreset, type);
    connect(ui->_holdComboBox, &QComboBox::currentIndexChanged, &filter, &FxFilterReverb::receiveHoldChanged, type);
    connect(ui->_filterEnabledGroupBox, &QGroupBox::toggled, &filter, &FxFilterReverb::receiveEnableFilter, type);
    connect(ui->_resetFilterPushButton, &QPushButton::clicked, &filter, &FxFilterReverb::receiveResetFilter, type);
}

void ReverbPane::connectMaster(FxFilterReverb& master)
{
    // A direct connection runs the master's slots at once in the emitting thread, before the
    // connections made next update the value labels.
    connectFilter(master, Qt::DirectConnection);
    followValueLabels(this, master, reverbRowsOf(*ui));
}

void ReverbPane::connectCopy(FxFilterReverb& copy) { connectFilter(copy, Qt::AutoConnection); }

} // namespace dj::audio

#include "moc_reverb_pane.cpp"
