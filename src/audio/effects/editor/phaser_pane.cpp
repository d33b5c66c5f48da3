/*
 * Fills and wires a phaser's settings form. The shared modulation helpers handle the common rows
 * and the tempo switch. This file adds the stages row, which shows the filter's stage count as a
 * whole number when the pane is filled and after every change of the stages slider.
 */
#include "audio/effects/editor/phaser_pane.h"

#include "audio/effects/editor/effects_style.h"
#include "audio/effects/editor/modulation_pane_parts.h"
#include "audio/effects/fx_filter_phaser.h"
#include "ui_phaser_settings_pane.h"

namespace dj::audio {

namespace {

// The phaser's tempo divisions, which the shared helpers use when "Use BPM" is on.
constexpr TempoList kPhaserDivisions{g_phaser_bpm_list, g_phaser_bpm_count};

QString stagesText(FxFilterPhaser& filter) { return QString::number(filter.GetNumOfStages()); }

} // namespace

PhaserPane::PhaserPane(FxFilterPhaser& filter, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui_phaser_settings_pane>())
{
    setStyleSheet(effectsEditorStyleSheet());
    ui->setupUi(this);
    applyGroupBoxStyle(this);
    ui->_resetFilterPushButton->hide();
    refresh(filter);
}

PhaserPane::~PhaserPane() = default;

void PhaserPane::refresh(FxFilterPhaser& filter)
{
    showModulationPane(*ui, filter, FxFilterPhaser_minmax, kPhaserDivisions);
    {
        // The slider's signals are blocked, so setting returnInt on the stages slider sends
        // nothing to the filter.
        const QSignalBlocker quiet(ui->_param9HorizontalSlider);
        ui->_param9HorizontalSlider->returnInt(true);
    }
    ui->_param9ValueLabel->setText(stagesText(filter));
}

// The stages label follows after the shared label work, so it keeps a whole
// number.
void PhaserPane::connectMaster(FxFilterPhaser& master)
{
    connectModulationMaster(this, *ui, master, FxFilterPhaser_minmax, kPhaserDivisions);
    // A guarded pointer: once the master is gone, the label update does nothing.
    const QPointer<FxFilterPhaser> filter(&master);
    QLabel* stages = ui->_param9ValueLabel;
    connect(ui->_param9HorizontalSlider, &FloatTripleSlider::signalChangeValue, this, [filter, stages] {
        if (filter)
            stages->setText(stagesText(*filter));
    });
}

void PhaserPane::connectCopy(FxFilterPhaser& copy) { connectModulationSlots(*ui, copy, Qt::AutoConnection); }

} // namespace dj::audio

#include "moc_phaser_pane.cpp"
