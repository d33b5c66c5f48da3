/*
 * Formats values with two decimals and picks the effect parameter a row's ID combo shows.
 */
#include "audio/effects/editor/pane_rows.h"

#include "audio/effects/fx_filter_base.h"

#include <algorithm>

namespace dj::audio {

namespace {

constexpr int kEffectParams = 6;

} // namespace

QString twoDecimals(float value) { return QString::number(double(value), 'f', 2); }

int shownMapping(FxFilterBase& filter, int index)
{
    int shown = 0;
    // Entries outside 1..6 are ignored, e.g. {3, 7, 5} shows 5 and an empty list 0.
    for (int e : filter.getEffectMapingsForFilterParam(index)) {
        if (e >= 1 && e <= kEffectParams)
            shown = std::max(shown, e);
    }
    return shown;
}

} // namespace dj::audio
