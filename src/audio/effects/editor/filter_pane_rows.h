#pragma once
// What the parametric EQ and reverb panes share about a parameter row: its
// three controls, the value text, and showing a filter's state in a row
// without signalling.
#include "audio/effects/editor/float_triple_slider.h"
#include "audio/effects/editor/pane_rows.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>

#include <array>
#include <cstddef>

namespace dj::audio {

class FxFilterBase;
struct FxFilterMinMaxRow;

// The slider gets the full range lowest .. highest, the swept range of
// `range` and `value`, the label the value; nothing is signalled.
void showPaneRow(const PaneRow& row, float lowest, float highest, const FxFilterMinMaxRow& range, float value);

// The mapping combo shows the highest effect parameter (1 .. 6) that drives
// filter parameter `index` (0-based); a parameter driven by none leaves the
// combo as it is. Nothing is signalled.
void showPaneMapping(const PaneRow& row, FxFilterBase& filter, int index);

// Each row's slider and ID combo to the filter's slots of that row, with
// `type`.
template <class Filter, std::size_t N>
void connectPaneRows(const std::array<PaneRow, N>& rows,
                     const std::array<void (Filter::*)(float, float, float, int), N>& sliders,
                     const std::array<void (Filter::*)(int), N>& mappings, Filter& filter, Qt::ConnectionType type)
{
    for (std::size_t i = 0; i < N; ++i) {
        QObject::connect(rows[i].slider, &FloatTripleSlider::signalChangeValue, &filter, sliders[i], type);
        QObject::connect(rows[i].mapping, &QComboBox::currentIndexChanged, &filter, mappings[i], type);
    }
}

// After each move of a row's slider (and after `master`'s own slot, which
// is connected first), the row's label shows the master's new value.
template <class Filter, std::size_t N>
void followValueLabels(QWidget* pane, Filter& master, const std::array<PaneRow, N>& rows)
{
    const QPointer<Filter> filter(&master);
    for (std::size_t i = 0; i < N; ++i) {
        QLabel* label = rows[i].value;
        const int index = int(i);
        QObject::connect(rows[i].slider, &FloatTripleSlider::signalChangeValue, pane, [filter, label, index] {
            if (filter)
                label->setText(twoDecimals(filter->GetParam(index)));
        });
    }
}

} // namespace dj::audio
