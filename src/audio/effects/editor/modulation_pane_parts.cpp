/*
 * Shows one parameter row and the oscillator widgets of a modulation pane, each under a
 * QSignalBlocker so the filling reaches no filter slot. rowValueText also feeds the master's label
 * connection after each slider change.
 */
#include "audio/effects/editor/modulation_pane_parts.h"

#include <algorithm>

namespace dj::audio {

QString rowValueText(const RowState& state, TempoList tempo)
{
    if (!state.range.isBpm)
        return twoDecimals(state.value);
    // A division index outside the list is clamped to its ends, e.g. index 12 with 8 divisions
    // shows the label of row 7.
    const int division = std::clamp(state.bpmIndex, 0, tempo.count - 1);
    return QString::fromLatin1(tempo.rows[division].label);
}

void showParamRow(const PaneRow& row, const RowState& state, TempoList tempo)
{
    {
        // The blocker spans all three setter calls, so the signals a later setValues sends never
        // reach the filter.
        const QSignalBlocker quiet(row.slider);
        if (state.range.isBpm) {
            const float last = float(tempo.count - 1);
            row.slider->returnInt(true);
            row.slider->enableMinMax(false);
            row.slider->setValues(0.f, last, 0.f, last, float(std::clamp(state.bpmIndex, 0, tempo.count - 1)));
        } else {
            row.slider->returnInt(false);
            row.slider->enableMinMax(true);
            row.slider->setValues(state.full.min, state.full.max, state.range.min, state.range.max, state.value);
        }
    }
    row.value->setText(rowValueText(state, tempo));
}

void showOscillator(QComboBox* type, QComboBox* phase, QCheckBox* noise, FxFilterLfoBase& filter)
{
    const int lfo = filter.GetLfoType();
    {
        const QSignalBlocker quiet(type);
        // An index the combo does not offer clears the selection (-1) instead of picking a wrong
        // entry.
        type->setCurrentIndex(lfo >= 0 && lfo < type->count() ? lfo : -1);
    }
    const int offset = filter.GetLfoPhaseBetweenChannels();
    {
        const QSignalBlocker quiet(phase);
        phase->setCurrentIndex(offset >= 0 && offset < phase->count() ? offset : -1);
    }
    const QSignalBlocker quiet(noise);
    noise->setChecked(filter.GetAddDenormalNoise());
}

} // namespace dj::audio
