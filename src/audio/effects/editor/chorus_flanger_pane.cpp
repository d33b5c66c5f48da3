/*
 * Builds and wires the chorus/flanger pane on top of the shared modulation helpers, which take the
 * filter's min/max table and its tempo division list. The preset combo is the one widget handled
 * here. Its index changes go to receiveLoadPreset, directly for the master and with an automatic
 * connection for a copy, and refresh leaves the combo as it is.
 */
#include "audio/effects/editor/chorus_flanger_pane.h"

#include "audio/effects/editor/effects_style.h"
#include "audio/effects/editor/modulation_pane_parts.h"
#include "audio/effects/fx_filter_chorus_flanger.h"
#include "ui_chorusflanger_settings_pane.h"

namespace dj::audio {

namespace {

// Pairs the division table with its entry count, so the helpers know where the table ends.
constexpr TempoList kChorusDivisions{g_chorus_bpm_list, g_chorus_bpm_count};

} // namespace

ChorusFlangerPane::ChorusFlangerPane(FxFilterChorusFlanger& filter, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui_chorusflanger_settings_pane>())
{
    setStyleSheet(effectsEditorStyleSheet());
    ui->setupUi(this);
    applyGroupBoxStyle(this);
    ui->_resetFilterPushButton->hide();
    refresh(filter);
}

ChorusFlangerPane::~ChorusFlangerPane() = default;

void ChorusFlangerPane::refresh(FxFilterChorusFlanger& filter)
{
    showModulationPane(*ui, filter, FxFilterChorusFlanger_minmax, kChorusDivisions);
}

void ChorusFlangerPane::connectPreset(FxFilterChorusFlanger& filter, Qt::ConnectionType type)
{
    connect(ui->_loadPresetComboBox, &QComboBox::currentIndexChanged, &filter,
            &FxFilterChorusFlanger::receiveLoadPreset, type);
}

void ChorusFlangerPane::connectMaster(FxFilterChorusFlanger& master)
{
    connectModulationMaster(this, *ui, master, FxFilterChorusFlanger_minmax, kChorusDivisions);
    connectPreset(master, Qt::DirectConnection);
}

void ChorusFlangerPane::connectCopy(FxFilterChorusFlanger& copy)
{
    connectModulationSlots(*ui, copy, Qt::AutoConnection);
    connectPreset(copy, Qt::AutoConnection);
}

} // namespace dj::audio

#include "moc_chorus_flanger_pane.cpp"
