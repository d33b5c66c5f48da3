#pragma once
// What the panes of the filters with an oscillator and a tempo row share
// (the delay, the chorus/flanger and the phaser with nine parameter rows,
// the resonant low-pass with four): the parameter rows, the two faces of a
// tempo row, the oscillator widgets, the filling of a whole pane and its
// connections to a master filter and to the master's per-deck copies.
//
// A form here is a uic record with the rows `_param1HorizontalSlider`,
// `_param1ValueLabel`, `_param1UIDComboBox` ... (nine for the
// `...Modulation...` helpers), the
// `_filterEnabledGroupBox`, `_resetFilterPushButton`, `_useBpmCheckBox`,
// `_lfoTypeComboBox`, `_phaseDifferenceComboBox` and
// `_enableNosieAdditionCheckBox`; a filter has the slots of those widgets
// and `rangeRowCopy(int)`.
#include "audio/effects/editor/filter_pane_rows.h"
#include "audio/effects/editor/float_triple_slider.h"
#include "audio/effects/editor/pane_rows.h"
#include "audio/effects/fx_filter_lfo_base.h"
#include "audio/effects/fx_filter_range.h"

#include <QtCore/QPointer>
#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <array>
#include <cstddef>

namespace dj::audio {

// A filter's list of tempo divisions.
struct TempoList {
    const FxFilterBpmRow* rows;
    int count;
};

// The state one parameter row shows: the parameter's full range (the static
// row), its swept range with the tempo flag, its value and the filter's
// division index.
struct RowState {
    FxFilterMinMaxRow full;
    FxFilterMinMaxRow range;
    float value;
    int bpmIndex;
};

// The value label's text: the chosen division's label on a tempo row, else
// the value with two decimals.
QString rowValueText(const RowState& state, TempoList tempo);

// Shows one row without signalling. A tempo row shows the list positions
// 0 .. count - 1 in whole-number mode with its ends disabled, the slider at
// the chosen division; any other row its full range, swept range and value
// in float mode with its ends enabled (the float range is set after the
// switch, on the slider's fine steps).
void showParamRow(const PaneRow& row, const RowState& state, TempoList tempo);

// Shows the oscillator type (index -1 for a type the combo does not offer,
// the noise oscillator), the phase offset and the noise switch, without
// signalling.
void showOscillator(QComboBox* type, QComboBox* phase, QCheckBox* noise, FxFilterLfoBase& filter);

inline constexpr int kModulationRows = 9;

template <class Form>
std::array<PaneRow, kModulationRows> modulationRowsOf(Form& ui)
{
    return {{{ui._param1HorizontalSlider, ui._param1ValueLabel, ui._param1UIDComboBox},
             {ui._param2HorizontalSlider, ui._param2ValueLabel, ui._param2UIDComboBox},
             {ui._param3HorizontalSlider, ui._param3ValueLabel, ui._param3UIDComboBox},
             {ui._param4HorizontalSlider, ui._param4ValueLabel, ui._param4UIDComboBox},
             {ui._param5HorizontalSlider, ui._param5ValueLabel, ui._param5UIDComboBox},
             {ui._param6HorizontalSlider, ui._param6ValueLabel, ui._param6UIDComboBox},
             {ui._param7HorizontalSlider, ui._param7ValueLabel, ui._param7UIDComboBox},
             {ui._param8HorizontalSlider, ui._param8ValueLabel, ui._param8UIDComboBox},
             {ui._param9HorizontalSlider, ui._param9ValueLabel, ui._param9UIDComboBox}}};
}

template <class Filter>
RowState rowStateOf(Filter& filter, const FxFilterMinMaxRow* defaults, int index)
{
    return {defaults[index], filter.rangeRowCopy(index), filter.GetParam(index), filter.getBpmIndex()};
}

// A filter's slots for its rows, first row first.
template <class Filter, std::size_t N>
struct RowSlots {
    std::array<void (Filter::*)(float, float, float, int), N> sliders;
    std::array<void (Filter::*)(int), N> mappings;
};

template <class Filter>
constexpr RowSlots<Filter, kModulationRows> nineRowSlots()
{
    return {{&Filter::receiveParam1Changed, &Filter::receiveParam2Changed, &Filter::receiveParam3Changed,
             &Filter::receiveParam4Changed, &Filter::receiveParam5Changed, &Filter::receiveParam6Changed,
             &Filter::receiveParam7Changed, &Filter::receiveParam8Changed, &Filter::receiveParam9Changed},
            {&Filter::receiveParam1MappingChanged, &Filter::receiveParam2MappingChanged,
             &Filter::receiveParam3MappingChanged, &Filter::receiveParam4MappingChanged,
             &Filter::receiveParam5MappingChanged, &Filter::receiveParam6MappingChanged,
             &Filter::receiveParam7MappingChanged, &Filter::receiveParam8MappingChanged,
             &Filter::receiveParam9MappingChanged}};
}

// Fills every widget of a pane with the parameter rows `rows` from `filter`
// (its static rows `defaults`, its divisions `tempo`); signals nothing. The
// "Use BPM" box shows whether a row is in tempo mode.
template <class Form, class Filter, std::size_t N>
void showLfoPane(Form& ui, const std::array<PaneRow, N>& rows, Filter& filter, const FxFilterMinMaxRow* defaults,
                 TempoList tempo)
{
    {
        const QSignalBlocker quiet(ui._filterEnabledGroupBox);
        ui._filterEnabledGroupBox->setChecked(!filter.GetBypass());
    }
    bool tempoMode = false;
    for (std::size_t i = 0; i < N; ++i) {
        const RowState state = rowStateOf(filter, defaults, int(i));
        tempoMode = tempoMode || state.range.isBpm;
        showParamRow(rows[i], state, tempo);
        const QSignalBlocker quiet(rows[i].mapping);
        rows[i].mapping->setCurrentIndex(shownMapping(filter, int(i)));
    }
    showOscillator(ui._lfoTypeComboBox, ui._phaseDifferenceComboBox, ui._enableNosieAdditionCheckBox, filter);
    const QSignalBlocker quiet(ui._useBpmCheckBox);
    ui._useBpmCheckBox->setChecked(tempoMode);
}

// Connects the pane's widgets to the filter's slots with `type`.
template <class Form, class Filter, std::size_t N>
void connectLfoSlots(Form& ui, const std::array<PaneRow, N>& rows, const RowSlots<Filter, N>& rowSlots, Filter& filter,
                     Qt::ConnectionType type)
{
    connectPaneRows(rows, rowSlots.sliders, rowSlots.mappings, filter, type);
    QObject::connect(ui._lfoTypeComboBox, &QComboBox::currentIndexChanged, &filter,
                     &FxFilterLfoBase::receiveLfoTypeChanged, type);
    QObject::connect(ui._phaseDifferenceComboBox, &QComboBox::currentIndexChanged, &filter,
                     &FxFilterLfoBase::receivePhaseBetweenChanged, type);
    QObject::connect(ui._enableNosieAdditionCheckBox, &QCheckBox::toggled, &filter,
                     &FxFilterLfoBase::receiveNosieAdditionChanged, type);
    QObject::connect(ui._filterEnabledGroupBox, &QGroupBox::toggled, &filter, &Filter::receiveEnableFilter, type);
    QObject::connect(ui._resetFilterPushButton, &QPushButton::clicked, &filter, &Filter::receiveResetFilter, type);
    QObject::connect(ui._useBpmCheckBox, &QCheckBox::clicked, &filter, &Filter::receiveUseBPM, type);
}

// The master's connections: its slots directly, each slider change then
// written into the row's value label from the master's new state.
template <class Form, class Filter, std::size_t N>
void connectLfoMaster(QWidget* pane, Form& ui, const std::array<PaneRow, N>& rows, const RowSlots<Filter, N>& rowSlots,
                      Filter& master, const FxFilterMinMaxRow* defaults, TempoList tempo)
{
    connectLfoSlots(ui, rows, rowSlots, master, Qt::DirectConnection);
    const QPointer<Filter> filter(&master);
    for (std::size_t i = 0; i < N; ++i) {
        QLabel* label = rows[i].value;
        const int index = int(i);
        QObject::connect(rows[i].slider, &FloatTripleSlider::signalChangeValue, pane,
                         [filter, label, defaults, tempo, index] {
                             if (filter)
                                 label->setText(rowValueText(rowStateOf(*filter, defaults, index), tempo));
                         });
    }
}

// The same for the forms with nine rows.
template <class Form, class Filter>
void showModulationPane(Form& ui, Filter& filter, const FxFilterMinMaxRow* defaults, TempoList tempo)
{
    showLfoPane(ui, modulationRowsOf(ui), filter, defaults, tempo);
}

template <class Form, class Filter>
void connectModulationSlots(Form& ui, Filter& filter, Qt::ConnectionType type)
{
    connectLfoSlots(ui, modulationRowsOf(ui), nineRowSlots<Filter>(), filter, type);
}

template <class Form, class Filter>
void connectModulationMaster(QWidget* pane, Form& ui, Filter& master, const FxFilterMinMaxRow* defaults,
                             TempoList tempo)
{
    connectLfoMaster(pane, ui, modulationRowsOf(ui), nineRowSlots<Filter>(), master, defaults, tempo);
}

} // namespace dj::audio
