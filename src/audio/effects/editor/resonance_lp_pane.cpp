/*
 * Fills and wires a resonant low-pass filter's settings form through the shared LFO helpers. They
 * take the form, its four rows, the slot table and the filter's range table, so this file supplies
 * only the per-filter data. The same rows and slots serve the master, connected directly, and each
 * copy, connected with AutoConnection.
 */
#include "audio/effects/editor/resonance_lp_pane.h"

#include "audio/effects/editor/effects_style.h"
#include "audio/effects/editor/modulation_pane_parts.h"
#include "audio/effects/fx_filter_resonance_lp.h"
#include "ui_resonancelp_settings_pane.h"

namespace dj::audio {

namespace {

// The tempo divisions offered when the modulation row is in BPM mode.
constexpr TempoList kLowPassDivisions{g_resonance_bpm_list, g_resonance_bpm_count};
constexpr std::size_t kLowPassRows = 4;

// Row i's slider drives slot i of the first array and its mapping list drives slot i of the
// second, so both arrays must keep lowPassRowsOf's order.
constexpr RowSlots<FxFilterResonanceLp, kLowPassRows> kLowPassSlots{
    {&FxFilterResonanceLp::receiveParam1Changed, &FxFilterResonanceLp::receiveParam2Changed,
     &FxFilterResonanceLp::receiveParam3Changed, &FxFilterResonanceLp::receiveParam4Changed},
    {&FxFilterResonanceLp::receiveParam1MappingChanged, &FxFilterResonanceLp::receiveParam2MappingChanged,
     &FxFilterResonanceLp::receiveParam3MappingChanged, &FxFilterResonanceLp::receiveParam4MappingChanged}};

} // namespace

// A fresh set of row handles is built on each call from the form's widgets, so callers may take it
// whenever they need it.
std::array<PaneRow, kLowPassRows> lowPassRowsOf(Ui_resonancelp_settings_pane& ui)
{
    return {{{ui._param1HorizontalSlider, ui._param1ValueLabel, ui._param1UIDComboBox},
             {ui._param2HorizontalSlider, ui._param2ValueLabel, ui._param2UIDComboBox},
             {ui._param3HorizontalSlider, ui._param3ValueLabel, ui._param3UIDComboBox},
             {ui._param4HorizontalSlider, ui._param4ValueLabel, ui._param4UIDComboBox}}};
}

ResonanceLpPane::ResonanceLpPane(FxFilterResonanceLp& filter, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui_resonancelp_settings_pane>())
{
    setStyleSheet(effectsEditorStyleSheet());
    ui->setupUi(this);
    applyGroupBoxStyle(this);
    ui->_resetFilterPushButton->hide();
    refresh(filter);
}

ResonanceLpPane::~ResonanceLpPane() = default;

void ResonanceLpPane::refresh(FxFilterResonanceLp& filter)
{
    showLfoPane(*ui, lowPassRowsOf(*ui), filter, FxFilterResonanceLp_minmax, kLowPassDivisions);
}

void ResonanceLpPane::connectMaster(FxFilterResonanceLp& master)
{
    connectLfoMaster(this, *ui, lowPassRowsOf(*ui), kLowPassSlots, master, FxFilterResonanceLp_minmax,
                     kLowPassDivisions);
}

void ResonanceLpPane::connectCopy(FxFilterResonanceLp& copy)
{
    // AutoConnection queues each call when the copy lives in a different thread from the form.
    connectLfoSlots(*ui, lowPassRowsOf(*ui), kLowPassSlots, copy, Qt::AutoConnection);
}

} // namespace dj::audio

#include "moc_resonance_lp_pane.cpp"
