#include "audio/effects/editor/filter_pane_rows.h"

#include "audio/effects/editor/float_triple_slider.h"
#include "audio/effects/fx_filter_base.h"
#include "audio/effects/fx_filter_range.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>

#include <algorithm>

namespace dj::audio {

namespace {

constexpr int kMappableEffectParams = 6;

} // namespace

QString paneValueText(float value) { return QString::number(double(value), 'f', 2); }

void showPaneRow(const FilterPaneRow& row, float lowest, float highest, const FxFilterMinMaxRow& range, float value)
{
    {
        const QSignalBlocker quiet(row.slider);
        row.slider->setValues(lowest, highest, range.min, range.max, value);
    }
    row.value->setText(paneValueText(value));
}

void showPaneMapping(const FilterPaneRow& row, FxFilterBase& filter, int index)
{
    int shown = 0;
    for (int e : filter.getEffectMapingsForFilterParam(index)) {
        if (e >= 1 && e <= kMappableEffectParams)
            shown = std::max(shown, e);
    }
    if (shown == 0)
        return;
    const QSignalBlocker quiet(row.mapping);
    row.mapping->setCurrentIndex(shown);
}

} // namespace dj::audio
