#pragma once
// What every filter pane shows the same way: a parameter row's widgets, a
// value with two decimals and the effect parameter that drives a filter
// parameter.
#include <QtCore/QString>

class FloatTripleSlider;
class QComboBox;
class QLabel;

namespace dj::audio {

class FxFilterBase;

// One parameter row of a pane: its triple slider, value label and ID combo.
struct PaneRow {
    FloatTripleSlider* slider;
    QLabel* value;
    QComboBox* mapping;
};

QString twoDecimals(float value);

// The ID combo's index for filter parameter `index` (0-based): the highest
// effect parameter (1 .. 6) that drives it, 0 for none.
int shownMapping(FxFilterBase& filter, int index);

} // namespace dj::audio
