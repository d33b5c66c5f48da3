/*
 * Maps integer control positions 0..32766 to audio parameter values and back, either linearly or
 * in two halves that meet at a centre position of 16383. The centred step helper converts the
 * current value to a position, adds the step, clamps the result and converts it back.
 */
#include "app/vocabulary/ui_value_scale.h"

#include <algorithm>
#include <cmath>

namespace {

// Quotients by the scale are taken in single precision, then widened.
double fullScaleFraction(int ui)
{
    // For example, ui 8192 gives 8192 / 32766, about 0.25002.
    return static_cast<double>(static_cast<float>(ui) / static_cast<float>(UIValueFullScale));
}

double halfScaleFraction(int ui)
{
    return static_cast<double>(static_cast<float>(ui) / static_cast<float>(UIValueHalfScale));
}

double narrowedQuotient(double numerator, double denominator)
{
    return static_cast<double>(static_cast<float>(numerator) / static_cast<float>(denominator));
}

} // namespace

double UIValue2AudioValue(int ui, double min, double max)
{
    // With min 0 and max 10, ui 32766 gives 10 and ui 16383 gives 5; a ui outside 0..32766
    // extrapolates past the range.
    return fullScaleFraction(ui) * (max - min) + min;
}

double UIValue2AudioValue(int ui, double min, double max, double centre)
{
    if (ui > UIValueHalfScale)
        return centre + halfScaleFraction(ui - UIValueHalfScale) * (max - centre);
    if (ui < UIValueHalfScale)
        return min + halfScaleFraction(ui) * (centre - min);
    return centre;
}

double AudioValue2UIValue(double value, double min, double max)
{
    if (value < min)
        return 0.0;
    if (value > max)
        return UIValueFullScale;
    const double span = max - min;
    if (span > 0.0)
        return (value - min) / span * UIValueFullScale;
    if (span < 0.0)
        return (min - value) / (min - max) * UIValueFullScale;
    // Reached when min equals max and the value equals both, giving position 0.
    return 0.0;
}

double AudioValue2UIValue(double value, double min, double max, double centre)
{
    if (value > centre)
        return narrowedQuotient(value - centre, max - centre) * UIValueHalfScale + UIValueHalfScale;
    if (value < centre)
        return narrowedQuotient(value - min, centre - min) * UIValueHalfScale;
    return UIValueHalfScale;
}

double UIValue2AudioValueIncrement(int step, double min, double max)
{
    return fullScaleFraction(step) * (max - min);
}

double UIValue2AudioValueIncrement(int step, double current, double min, double max, double centre)
{
    double position = AudioValue2UIValue(current, min, max, centre) + step;
    // A NaN position restarts from the centre position instead of reaching the clamp.
    if (std::isnan(position))
        position = UIValueHalfScale;
    const double held = std::clamp(position, 0.0, static_cast<double>(UIValueFullScale));
    // The int cast truncates, so position 8191.5 plus step 1 becomes 8192.
    return UIValue2AudioValue(static_cast<int>(held), min, max, centre);
}
