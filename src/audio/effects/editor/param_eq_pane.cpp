/*
 * Builds and fills the parametric EQ pane: three parameter rows, the EQ type, the noise switch,
 * the enable box and a drawn magnitude response. refresh shows the filter's state and enables the
 * second and third rows only when the chosen type's item text names them. connectFilter wires the
 * widgets to the filter's slots and connectMaster adds the label following. The curve is drawn
 * only for a master, from the pane's own thread.
 */
#include "audio/effects/editor/param_eq_pane.h"

#include "audio/effects/editor/effects_style.h"
#include "audio/effects/editor/filter_pane_rows.h"
#include "audio/effects/fx_filter_pram_eq.h"
#include "ui_parameq_settings_pane.h"

#include <QtCore/QSignalBlocker>
#include <QtCore/QThread>

#include <array>
#include <cmath>

namespace dj::audio {

namespace {

constexpr int kEqRows = 3;
constexpr int kFirstFrequencyHz = 1;
constexpr int kFrequencyStepHz = 10;
// A response the engine reports as infinite (a zero of the response) is
// drawn at this depth; a point it cannot compute at all, at 0 dB.
constexpr float kDeepestDb = 300.f;

struct EqRowRange {
    float lowest;
    float highest;
};
// The full ranges of the f_c, Q and Gain rows, in that order.
constexpr std::array<EqRowRange, kEqRows> kEqRowRanges = {{{20.f, 20000.f}, {0.1f, 24.f}, {-24.f, 24.f}}};

std::array<PaneRow, kEqRows> eqRowsOf(Ui_parameq_settings_pane& ui)
{
    return {{{ui._param1HorizontalSlider, ui._param1ValueLabel, ui._param1UIDComboBox},
             {ui._param2HorizontalSlider, ui._param2ValueLabel, ui._param2UIDComboBox},
             {ui._param3HorizontalSlider, ui._param3ValueLabel, ui._param3UIDComboBox}}};
}

using EqSliderSlot = void (FxFilterPramEQ::*)(float, float, float, int);
using EqMappingSlot = void (FxFilterPramEQ::*)(int);

constexpr std::array<EqSliderSlot, kEqRows> kEqSliderSlots = {&FxFilterPramEQ::receiveParam1Changed,
                                                        &FxFilterPramEQ::receiveParam2Changed,
                                                        &FxFilterPramEQ::receiveParam3Changed};
constexpr std::array<EqMappingSlot, kEqRows> kEqMappingSlots = {&FxFilterPramEQ::receiveParam1MappingChanged,
                                                          &FxFilterPramEQ::receiveParam2MappingChanged,
                                                          &FxFilterPramEQ::receiveParam3MappingChanged};

// The names a row needs in its type's item text, after "parameters:".
const std::array<QString, kEqRows> kEqRowNames = {QStringLiteral("f_c"), QStringLiteral("Q"), QStringLiteral("Gain")};

// Keeps every point added to the path a finite number.
float drawableDb(float db)
{
    if (std::isnan(db))
        return 0.f;
    if (std::isinf(db))
        return db < 0.f ? -kDeepestDb : kDeepestDb;
    return db;
}

} // namespace

ParamEqPane::ParamEqPane(FxFilterPramEQ& filter, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui_parameq_settings_pane>())
{
    setStyleSheet(effectsEditorStyleSheet());
    ui->setupUi(this);
    // The button is hidden here, but connectFilter still connects its clicked signal.
    ui->_resetFilterPushButton->hide();
    // The widgets are filled before connectMaster or connectCopy can run, so these first values
    // reach no filter slot.
    refresh(filter);
    redrawCurve(filter);
}

ParamEqPane::~ParamEqPane() = default;

bool ParamEqPane::typeUses(const QString& parameter) const
{
    // The type is read from the combo's visible text, so refresh sets the type index before the
    // rows ask.
    const QString text = ui->_eqTypeComboBox->currentText();
    const int listed = text.indexOf(QStringLiteral("parameters:"));
    if (listed < 0)
        return false;
    // 11 is the length of "parameters:"; the rest is split at commas and each item's first word
    // compared, e.g. "parameters: f_c (Hz), Gain" yields f_c and Gain.
    for (const QString& name : text.mid(listed + 11).split(QLatin1Char(','))) {
        if (name.trimmed().section(QLatin1Char(' '), 0, 0) == parameter)
            return true;
    }
    return false;
}

void ParamEqPane::refresh(FxFilterPramEQ& filter)
{
    {
        const QSignalBlocker quiet(ui->_filterEnabledGroupBox);
        ui->_filterEnabledGroupBox->setChecked(!filter.GetBypass());
    }
    {
        const QSignalBlocker quiet(ui->_eqTypeComboBox);
        ui->_eqTypeComboBox->setCurrentIndex(filter.GetEQType());
    }
    {
        const QSignalBlocker quiet(ui->_enableNosieAdditionCheckBox);
        ui->_enableNosieAdditionCheckBox->setChecked(filter.GetAddDenormalNoise());
    }
    const auto rows = eqRowsOf(*ui);
    for (int i = 0; i < kEqRows; ++i) {
        const PaneRow& row = rows[size_t(i)];
        // Row 0 is always live; rows 1 and 2 only when the current type names Q or Gain. A
        // disabled row shows N/A and its slider keeps its old values.
        const bool live = i == 0 || typeUses(kEqRowNames[size_t(i)]);
        row.slider->setEnabled(live);
        if (live) {
            const EqRowRange& range = kEqRowRanges[size_t(i)];
            showPaneRow(row, range.lowest, range.highest, filter.rangeRowCopy(i), filter.GetParam(i));
        } else {
            row.value->setText(tr("N/A"));
        }
        // The ID combo is filled for every row, live or not.
        showPaneMapping(row, filter, i);
    }
}

QPainterPath ParamEqPane::responseCurve(FxFilterPramEQ& filter)
{
    QPainterPath curve;
    // The curve is sampled from 1 Hz in 10 Hz steps below half the sample rate, e.g. at 44100 the
    // last point is 22041. A rate of 2 or less, or NaN, gives an empty path.
    const float half = filter.getSampleRate() / 2.f;
    if (!(half > 1.f))
        return curve;
    curve.moveTo(kFirstFrequencyHz, -drawableDb(filter.GetMagnitudeInDb(float(kFirstFrequencyHz))));
    for (int f = kFirstFrequencyHz + kFrequencyStepHz; float(f) < half; f += kFrequencyStepHz)
        curve.lineTo(f, -drawableDb(filter.GetMagnitudeInDb(float(f))));
    return curve;
}

void ParamEqPane::redrawCurve(FxFilterPramEQ& filter)
{
    // Copies draw nothing, and neither does a call from another thread, since widgets may be
    // touched only from the thread they live in.
    if (filter.getIsCopy() || thread() != QThread::currentThread())
        return;
    ui->_graphWidget->drawGraph(responseCurve(filter), filter.GetParam(0));
}

void ParamEqPane::connectFilter(FxFilterPramEQ& filter, Qt::ConnectionType type)
{
    const auto rows = eqRowsOf(*ui);
    for (size_t i = 0; i < rows.size(); ++i) {
        // Row i's slider and ID combo reach slot i of the two tables, so the tables' order must
        // match eqRowsOf.
        connect(rows[i].slider, &FloatTripleSlider::signalChangeValue, &filter, kEqSliderSlots[i], type);
        connect(rows[i].mapping, &QComboBox::currentIndexChanged, &filter, kEqMappingSlots[i], type);
    }
    connect(ui->_eqTypeComboBox, &QComboBox::currentIndexChanged, &filter, &FxFilterPramEQ::receiveEQTypeChanged, type);
    connect(ui->_enableNosieAdditionCheckBox, &QCheckBox::toggled, &filter,
            &FxFilterPramEQ::receiveNosieAdditionChanged, type);
    connect(ui->_filterEnabledGroupBox, &QGroupBox::toggled, &filter, &FxFilterPramEQ::receiveEnableFilter, type);
    connect(ui->_resetFilterPushButton, &QPushButton::clicked, &filter, &FxFilterPramEQ::receiveResetFilter, type);
}

void ParamEqPane::connectMaster(FxFilterPramEQ& master)
{
    // The master's slots run at once in the emitting thread; followValueLabels then adds the
    // pane's label connections.
    connectFilter(master, Qt::DirectConnection);
    followValueLabels(this, master, eqRowsOf(*ui));
}

// AutoConnection queues the call when the copy lives in another thread; a copy gets no label
// following.
void ParamEqPane::connectCopy(FxFilterPramEQ& copy) { connectFilter(copy, Qt::AutoConnection); }

} // namespace dj::audio

#include "moc_param_eq_pane.cpp"
