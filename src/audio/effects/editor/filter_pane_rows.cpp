/*
 * Writes a filter's state into one parameter row under a QSignalBlocker, so showing a value never
 * sends it back to the filter.
 */
#include "audio/effects/editor/filter_pane_rows.h"

#include "audio/effects/editor/float_triple_slider.h"
#include "audio/effects/fx_filter_base.h"
#include "audio/effects/fx_filter_range.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>

namespace dj::audio {

void showPaneRow(const PaneRow& row, float lowest, float highest, const FxFilterMinMaxRow& range, float value)
{
    {
        const QSignalBlocker quiet(row.slider);
        row.slider->setValues(lowest, highest, range.min, range.max, value);
    }
    row.value->setText(twoDecimals(value));
}

void showPaneMapping(const PaneRow& row, FxFilterBase& filter, int index)
{
    // A result of 0 means no effect parameter drives this one. The combo then keeps whatever index
    // it had.
    const int shown = shownMapping(filter, index);
    if (shown == 0)
        return;
    const QSignalBlocker quiet(row.mapping);
    row.mapping->setCurrentIndex(shown);
}

} // namespace dj::audio
