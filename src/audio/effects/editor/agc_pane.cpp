/*
 * Builds and wires the automatic gain control pane. rowsOf maps the form's five slider rows onto
 * the filter's parameter indices 0 to 4, and two parallel tables hold the matching slider and
 * mapping slots of FxFilterAGC. refresh copies the filter's bypass state, ranges, values and
 * mappings into the widgets with signals blocked. connectFilter joins each row to its slots,
 * directly for the master and with an automatic connection for a copy.
 */
#include "audio/effects/editor/agc_pane.h"

#include "audio/effects/editor/effects_style.h"
#include "audio/effects/editor/filter_pane_rows.h"
#include "audio/effects/fx_filter_agc.h"
#include "ui_agc_settings_pane.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>

namespace dj::audio {

namespace {

// One row per entry of the filter's min/max table; rowsOf and both slot tables must list exactly
// this many entries, in the same order.
constexpr std::size_t kAgcRows = FxFilterAGC_minmax_count;

// The rows 1, 2, 3, 5 and 6, for the filter's parameters 0 .. 4.
std::array<PaneRow, kAgcRows> rowsOf(Ui_agc_settings_pane& ui)
{
    return {{{ui._param1HorizontalSlider, ui._param1ValueLabel, ui._param1UIDComboBox},
             {ui._param2HorizontalSlider, ui._param2ValueLabel, ui._param2UIDComboBox},
             {ui._param3HorizontalSlider, ui._param3ValueLabel, ui._param3UIDComboBox},
             {ui._param5HorizontalSlider, ui._param5ValueLabel, ui._param5UIDComboBox},
             {ui._param6HorizontalSlider, ui._param6ValueLabel, ui._param6UIDComboBox}}};
}

using AgcSliderSlot = void (FxFilterAGC::*)(float, float, float, int);
using AgcMappingSlot = void (FxFilterAGC::*)(int);

// Entry i is the slot that row i drives; the row numbering skips 4, so entry 3 is
// receiveParam5Changed.
constexpr std::array<AgcSliderSlot, kAgcRows> kAgcSliderSlots = {
    &FxFilterAGC::receiveParam1Changed, &FxFilterAGC::receiveParam2Changed, &FxFilterAGC::receiveParam3Changed,
    &FxFilterAGC::receiveParam5Changed, &FxFilterAGC::receiveParam6Changed};
constexpr std::array<AgcMappingSlot, kAgcRows> kAgcMappingSlots = {
    &FxFilterAGC::receiveParam1MappingChanged, &FxFilterAGC::receiveParam2MappingChanged,
    &FxFilterAGC::receiveParam3MappingChanged, &FxFilterAGC::receiveParam5MappingChanged,
    &FxFilterAGC::receiveParam6MappingChanged};

} // namespace

AgcPane::AgcPane(FxFilterAGC& filter, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui_agc_settings_pane>())
{
    setStyleSheet(effectsEditorStyleSheet());
    ui->setupUi(this);
    applyGroupBoxStyle(this);
    ui->_resetFilterPushButton->hide();
    refresh(filter);
}

AgcPane::~AgcPane() = default;

void AgcPane::refresh(FxFilterAGC& filter)
{
    {
        // Blocked in its own scope, so that checking the box does not send receiveEnableFilter
        // back to the filter it is describing.
        const QSignalBlocker quiet(ui->_filterEnabledGroupBox);
        ui->_filterEnabledGroupBox->setChecked(!filter.GetBypass());
    }
    const auto rows = rowsOf(*ui);
    for (std::size_t i = 0; i < kAgcRows; ++i) {
        const int index = int(i);
        const FxFilterMinMaxRow& full = FxFilterAGC_minmax[i];
        // The full range comes from the static table and the range in use from rangeRowCopy;
        // showPaneRow gets both of them plus the current value.
        showPaneRow(rows[i], full.min, full.max, filter.rangeRowCopy(index), filter.GetParam(index));
        const QSignalBlocker quiet(rows[i].mapping);
        rows[i].mapping->setCurrentIndex(shownMapping(filter, index));
    }
}

void AgcPane::connectFilter(FxFilterAGC& filter, Qt::ConnectionType type)
{
    connectPaneRows(rowsOf(*ui), kAgcSliderSlots, kAgcMappingSlots, filter, type);
    connect(ui->_filterEnabledGroupBox, &QGroupBox::toggled, &filter, &FxFilterAGC::receiveEnableFilter, type);
    connect(ui->_resetFilterPushButton, &QPushButton::clicked, &filter, &FxFilterAGC::receiveResetFilter, type);
}

void AgcPane::connectMaster(FxFilterAGC& master)
{
    // Direct, so the master's slots run at once in the signalling thread; followValueLabels then
    // hooks each value label to the master.
    connectFilter(master, Qt::DirectConnection);
    followValueLabels(this, master, rowsOf(*ui));
}

// AutoConnection queues the call when the copy lives in another thread, so a copy does its
// filter-side work in its own thread.
void AgcPane::connectCopy(FxFilterAGC& copy) { connectFilter(copy, Qt::AutoConnection); }

} // namespace dj::audio

#include "moc_agc_pane.cpp"
