/*
 * Builds and wires the bit crusher pane: three slider rows for parameters 0 to 2, plus a check box
 * for parameter 3, the overflow switch. refresh fills every widget from the filter under signal
 * blockers, and connectFilter joins each widget to its filter slot. connectMaster also adds label
 * updates that read the master back, while connectCopy only joins the slots, with an automatic
 * connection.
 */
#include "audio/effects/editor/bit_crush_pane.h"

#include "audio/effects/editor/effects_style.h"
#include "audio/effects/editor/filter_pane_rows.h"
#include "audio/effects/editor/pane_rows.h"
#include "audio/effects/fx_filter_bit_crush.h"
#include "ui_bitcrush_settings_pane.h"

#include <QtCore/QPointer>
#include <QtCore/QSignalBlocker>

#include <array>

namespace dj::audio {

namespace {

constexpr int kSliderRows = 3;
// The parameter index of the overflow switch; a non-zero value counts as on.
constexpr int kOverflowParam = 3;

std::array<PaneRow, kSliderRows> rowsOf(Ui_bitcrush_settings_pane& ui)
{
    return {{{ui._param1HorizontalSlider, ui._param1ValueLabel, ui._param1UIDComboBox},
             {ui._param2HorizontalSlider, ui._param2ValueLabel, ui._param2UIDComboBox},
             {ui._param3HorizontalSlider, ui._param3ValueLabel, ui._param3UIDComboBox}}};
}

using SliderSlot = void (FxFilterBitCrush::*)(float, float, float, int);
using MappingSlot = void (FxFilterBitCrush::*)(int);

constexpr std::array<SliderSlot, kSliderRows> kSliderSlots = {
    &FxFilterBitCrush::receiveParam1Changed, &FxFilterBitCrush::receiveParam2Changed,
    &FxFilterBitCrush::receiveParam3Changed};
constexpr std::array<MappingSlot, kSliderRows> kMappingSlots = {
    &FxFilterBitCrush::receiveParam1MappingChanged, &FxFilterBitCrush::receiveParam2MappingChanged,
    &FxFilterBitCrush::receiveParam3MappingChanged};

} // namespace

BitCrushPane::BitCrushPane(FxFilterBitCrush& filter, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui_bitcrush_settings_pane>())
{
    setStyleSheet(effectsEditorStyleSheet());
    ui->setupUi(this);
    applyGroupBoxStyle(this);
    ui->_resetFilterPushButton->hide();
    refresh(filter);
}

BitCrushPane::~BitCrushPane() = default;

void BitCrushPane::refresh(FxFilterBitCrush& filter)
{
    // Unlike the row blockers, this one lasts to the end of refresh, so the group box stays silent
    // for the whole fill.
    const QSignalBlocker enabled(ui->_filterEnabledGroupBox);
    ui->_filterEnabledGroupBox->setChecked(!filter.GetBypass());
    const auto rows = rowsOf(*ui);
    for (int i = 0; i < kSliderRows; ++i) {
        const PaneRow& row = rows[size_t(i)];
        const FxFilterBitCrush_minmax_struct range = filter.rangeRowCopy(i);
        const FxFilterBitCrush_minmax_struct& full = FxFilterBitCrush_minmax[i];
        const float value = filter.GetParam(i);
        {
            const QSignalBlocker quiet(row.slider);
            // Takes the table's full range, the range in use and the value; the blocker keeps the
            // fill from echoing back into the filter's slot.
            row.slider->setValues(full.min, full.max, range.min, range.max, value);
        }
        // Set by hand, because the blocked slider signals nothing during the fill.
        row.value->setText(twoDecimals(value));
        const QSignalBlocker quiet(row.mapping);
        row.mapping->setCurrentIndex(shownMapping(filter, i));
    }
    const QSignalBlocker overflow(ui->_overflowCheckBox);
    // Any non-zero value checks the box, and 0.0 unchecks it.
    ui->_overflowCheckBox->setChecked(filter.GetParam(kOverflowParam) != 0.f);
}

void BitCrushPane::connectFilter(FxFilterBitCrush& filter, Qt::ConnectionType type)
{
    connectPaneRows(rowsOf(*ui), kSliderSlots, kMappingSlots, filter, type);
    // Slot names count from 1 (row i drives receiveParam(i+1)Changed), so receiveParam4Changed is
    // the slot for index 3.
    connect(ui->_overflowCheckBox, &QCheckBox::toggled, &filter, &FxFilterBitCrush::receiveParam4Changed, type);
    connect(ui->_filterEnabledGroupBox, &QGroupBox::toggled, &filter, &FxFilterBitCrush::receiveEnableFilter, type);
    connect(ui->_resetFilterPushButton, &QPushButton::clicked, &filter, &FxFilterBitCrush::receiveResetFilter, type);
}

void BitCrushPane::connectMaster(FxFilterBitCrush& master)
{
    connectFilter(master, Qt::DirectConnection);
    // The QPointer turns null once the master is destroyed, so the label lambdas stop reading it
    // without being disconnected.
    const QPointer<FxFilterBitCrush> filter(&master);
    const auto rows = rowsOf(*ui);
    for (int i = 0; i < kSliderRows; ++i) {
        QLabel* label = rows[size_t(i)].value;
        // Connected after connectFilter, so where the master's slot hangs on the same signal, Qt
        // runs that slot first and the label shows the value just stored.
        connect(rows[size_t(i)].slider, &FloatTripleSlider::signalChangeValue, this, [filter, label, i] {
            if (filter)
                label->setText(twoDecimals(filter->GetParam(i)));
        });
    }
}

void BitCrushPane::connectCopy(FxFilterBitCrush& copy) { connectFilter(copy, Qt::AutoConnection); }

} // namespace dj::audio

#include "moc_bit_crush_pane.cpp"
