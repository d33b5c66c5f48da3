/*
 * Builds the dynamics settings pane and links its six parameter rows, mode combo, channel-link
 * check box, enable group and reset button to a dynamics filter. rowsOf gathers each row's slider,
 * value label and ID combo in parameter order, the same order as the min/max table and both slot
 * tables, so index i names one parameter everywhere. refresh writes the filter's state into the
 * widgets under signal blockers. connectFilter wires the widgets to a filter with a chosen
 * connection type, and connectMaster adds value labels that follow the sliders and a ratio row
 * that follows the mode.
 */
#include "audio/effects/editor/dynamics_pane.h"

#include "audio/effects/editor/effects_style.h"
#include "audio/effects/editor/filter_pane_rows.h"
#include "audio/effects/fx_filter_dynamics.h"
#include "ui_dynamics_settings_pane.h"

#include <QtCore/QPointer>
#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>

namespace dj::audio {

namespace {

// One row per entry of the filter's min/max table; the row array and both slot tables must have
// this size, which the std::array types enforce.
constexpr std::size_t kDynamicsRows = FxFilterDynamics_minmax_count;
// Index of the ratio parameter in rowsOf and in FxFilterDynamics_minmax.
constexpr int kRatioRow = 1;
// Operation-mode combo indices at which showRatioForMode disables the ratio row.
constexpr int kLimiterMode = 1;
constexpr int kNoiseGateMode = 3;

// Row i is filter parameter i (0-based), so rows[1] is the ratio row that kRatioRow names.
std::array<PaneRow, kDynamicsRows> rowsOf(Ui_dynamics_settings_pane& ui)
{
    return {{{ui._param1HorizontalSlider, ui._param1ValueLabel, ui._param1UIDComboBox},
             {ui._param2HorizontalSlider, ui._param2ValueLabel, ui._param2UIDComboBox},
             {ui._param3HorizontalSlider, ui._param3ValueLabel, ui._param3UIDComboBox},
             {ui._param4HorizontalSlider, ui._param4ValueLabel, ui._param4UIDComboBox},
             {ui._param5HorizontalSlider, ui._param5ValueLabel, ui._param5UIDComboBox},
             {ui._param6HorizontalSlider, ui._param6ValueLabel, ui._param6UIDComboBox}}};
}

using DynamicsSliderSlot = void (FxFilterDynamics::*)(float, float, float, int);
using DynamicsMappingSlot = void (FxFilterDynamics::*)(int);

// Entry i is paired with rows[i] by connectPaneRows, so the order must match rowsOf.
constexpr std::array<DynamicsSliderSlot, kDynamicsRows> kDynamicsSliderSlots = {
    &FxFilterDynamics::receiveParam1Changed, &FxFilterDynamics::receiveParam2Changed,
    &FxFilterDynamics::receiveParam3Changed, &FxFilterDynamics::receiveParam4Changed,
    &FxFilterDynamics::receiveParam5Changed, &FxFilterDynamics::receiveParam6Changed};
constexpr std::array<DynamicsMappingSlot, kDynamicsRows> kDynamicsMappingSlots = {
    &FxFilterDynamics::receiveParam1MappingChanged, &FxFilterDynamics::receiveParam2MappingChanged,
    &FxFilterDynamics::receiveParam3MappingChanged, &FxFilterDynamics::receiveParam4MappingChanged,
    &FxFilterDynamics::receiveParam5MappingChanged, &FxFilterDynamics::receiveParam6MappingChanged};

} // namespace

DynamicsPane::DynamicsPane(FxFilterDynamics& filter, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui_dynamics_settings_pane>())
{
    setStyleSheet(effectsEditorStyleSheet());
    ui->setupUi(this);
    applyGroupBoxStyle(this);
    ui->_resetFilterPushButton->hide();
    refresh(filter);
}

DynamicsPane::~DynamicsPane() = default;

// The ID combos are left as they are: the filter keeps its mappings.
void DynamicsPane::refresh(FxFilterDynamics& filter)
{
    {
        // Blocks the group box's toggled signal so setting the check state does not call
        // receiveEnableFilter back on the filter; the blocker ends with this block. Checked means
        // not bypassed.
        const QSignalBlocker quiet(ui->_filterEnabledGroupBox);
        ui->_filterEnabledGroupBox->setChecked(!filter.GetBypass());
    }
    const auto rows = rowsOf(*ui);
    for (std::size_t i = 0; i < kDynamicsRows; ++i) {
        const int index = int(i);
        const FxFilterMinMaxRow& full = FxFilterDynamics_minmax[i];
        // Full range from the static table, swept range and current value from the filter.
        showPaneRow(rows[i], full.min, full.max, filter.rangeRowCopy(index), filter.GetParam(index));
    }
    {
        const QSignalBlocker quiet(ui->_operationModeComboBox);
        // With signals blocked, neither the filter's mode slot nor the ratio-row lambda from
        // connectMaster runs here.
        ui->_operationModeComboBox->setCurrentIndex(filter.GetMode());
    }
    const QSignalBlocker quiet(ui->_enableChannelLinkCheckBox);
    ui->_enableChannelLinkCheckBox->setChecked(filter.GetChannelLink());
}

void DynamicsPane::showRatioForMode(FxFilterDynamics& filter, int mode)
{
    // A negative index (a combo with no current item) changes nothing.
    if (mode < 0)
        return;
    const PaneRow ratio = rowsOf(*ui)[kRatioRow];
    // For these modes only the slider's enabled state and the label change; the slider keeps its
    // range and position.
    if (mode == kLimiterMode || mode == kNoiseGateMode) {
        ratio.slider->setEnabled(false);
        ratio.value->setText(tr("N/A"));
        return;
    }
    // Other modes re-enable the slider and refill the row from the filter, as refresh does.
    ratio.slider->setEnabled(true);
    const FxFilterMinMaxRow& full = FxFilterDynamics_minmax[kRatioRow];
    showPaneRow(ratio, full.min, full.max, filter.rangeRowCopy(kRatioRow), filter.GetParam(kRatioRow));
}

void DynamicsPane::connectFilter(FxFilterDynamics& filter, Qt::ConnectionType type)
{
    connectPaneRows(rowsOf(*ui), kDynamicsSliderSlots, kDynamicsMappingSlots, filter, type);
    connect(ui->_operationModeComboBox, &QComboBox::currentIndexChanged, &filter,
            &FxFilterDynamics::receiveOperationModeChanged, type);
    connect(ui->_enableChannelLinkCheckBox, &QCheckBox::toggled, &filter, &FxFilterDynamics::receiveChannelLinkChanged,
            type);
    // The box is checked when the filter is not bypassed, matching refresh's
    // setChecked(!GetBypass()).
    connect(ui->_filterEnabledGroupBox, &QGroupBox::toggled, &filter, &FxFilterDynamics::receiveEnableFilter, type);
    connect(ui->_resetFilterPushButton, &QPushButton::clicked, &filter, &FxFilterDynamics::receiveResetFilter, type);
}

void DynamicsPane::connectMaster(FxFilterDynamics& master)
{
    // The master's slots run at once in the GUI thread. followValueLabels is connected afterwards,
    // so each label reads the parameter after the master's slot has stored it.
    connectFilter(master, Qt::DirectConnection);
    followValueLabels(this, master, rowsOf(*ui));
    // The lambda checks that the master still exists. Using this as the context object removes the
    // connection together with the pane.
    const QPointer<FxFilterDynamics> filter(&master);
    // Connected after connectFilter, so receiveOperationModeChanged runs before the ratio row is
    // redrawn for the new mode.
    connect(ui->_operationModeComboBox, &QComboBox::currentIndexChanged, this, [this, filter](int mode) {
        if (filter)
            showRatioForMode(*filter, mode);
    });
}

// With AutoConnection the slot call is queued when the copy lives in another thread. Copies get no
// label or ratio-row following.
void DynamicsPane::connectCopy(FxFilterDynamics& copy) { connectFilter(copy, Qt::AutoConnection); }

} // namespace dj::audio

#include "moc_dynamics_pane.cpp"
