/*
 * Builds the delay settings pane from its generated form and wires it to a delay filter through
 * the shared modulation-pane helpers. The helpers receive the delay's min/max table and its tempo
 * divisions. The constructor fills the widgets through refresh, and connectMaster or connectCopy
 * is then called to link the form to the master or to one copy.
 */
#include "audio/effects/editor/delay_pane.h"

#include "audio/effects/editor/effects_style.h"
#include "audio/effects/editor/modulation_pane_parts.h"
#include "audio/effects/fx_filter_delay.h"
#include "ui_delay_settings_pane.h"

namespace dj::audio {

namespace {

// The delay's tempo divisions, built from the global list and its count, passed to both
// showModulationPane and connectModulationMaster so showing and handling use one list.
constexpr TempoList kDelayDivisions{g_delay_bpm_list, g_delay_bpm_count};

} // namespace

DelayPane::DelayPane(FxFilterDelay& filter, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui_delay_settings_pane>())
{
    setStyleSheet(effectsEditorStyleSheet());
    ui->setupUi(this);
    // Runs after setupUi because it only styles group boxes that already exist below the pane.
    applyGroupBoxStyle(this);
    ui->_resetFilterPushButton->hide();
    refresh(filter);
}

DelayPane::~DelayPane() = default;

void DelayPane::refresh(FxFilterDelay& filter) { showModulationPane(*ui, filter, FxFilterDelay_minmax, kDelayDivisions); }

void DelayPane::connectMaster(FxFilterDelay& master)
{
    connectModulationMaster(this, *ui, master, FxFilterDelay_minmax, kDelayDivisions);
}

void DelayPane::connectCopy(FxFilterDelay& copy) { connectModulationSlots(*ui, copy, Qt::AutoConnection); }

} // namespace dj::audio

#include "moc_delay_pane.cpp"
