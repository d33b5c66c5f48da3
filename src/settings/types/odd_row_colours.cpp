#include "settings/types/odd_row_colours.h"

#include <algorithm>

namespace dj {

namespace {

// c + c x factor, truncated and kept within a channel's range; QColor's
// constructor would make an invalid colour of anything outside it.
int raised(int channel, float factor)
{
    const float value = float(channel) + float(channel) * factor;
    if (!(value > 0.0f))  // also NaN
        return 0;
    return value >= 255.0f ? 255 : int(value);
}

int divided(int channel, float divisor) { return std::clamp(int(float(channel) / divisor), 0, 255); }

} // namespace

OddRowColours oddRowColours(const QColor& highlight, float intensity)
{
    const QColor rgb = highlight.toRgb();
    const QColor left(raised(rgb.red(), intensity), raised(rgb.green(), intensity), raised(rgb.blue(), intensity),
                      rgb.alpha());
    const QColor right(divided(left.red(), 2.6f), divided(left.green(), 2.7f), divided(left.blue(), 1.4f), 255);
    return {left, right};
}

} // namespace dj
