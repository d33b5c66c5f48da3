/*
 * Pure functions that the meter and platter-ring outputs call: they pick a deck's sample or
 * position for a channel, smooth the four weighted meter samples and reduce a play position to the
 * fraction of one record turn before testing it against a binding's range.
 */
#include "controllers/meter_platter_outputs.h"

#include <algorithm>
#include <cmath>

namespace dj::midi {

std::optional<float> meterSample(const VisualsSource& levels, int channel)
{
    if (channel == 1)
        return levels.leftLevels[0];
    if (channel == 2)
        return levels.rightLevels[1];
    return std::nullopt;
}

float smoothedMeterLevel(const float (&quarters)[4])
{
    float sum = 0.0f;
    for (float quarter : quarters)
        sum += quarter;
    // Four quarters of 0.3 each add up to 1.2, which is capped at 1.
    return std::min(sum, 1.0f);
}

bool meterLit(float smoothed, float rangeMin, float rangeMax) { return smoothed > rangeMin && smoothed <= rangeMax; }

std::optional<double> platterPosition(const AudioSongPos& positions, int channel)
{
    if (channel == 1 || channel == 2)
        return positions.decks[channel - 1];
    return std::nullopt;
}

double platterTurnFraction(double position)
{
    // 4.0 s over a turn of about 1.818 s gives 2 whole turns and a fraction of about 0.2; -1.0 s
    // truncates to 0 turns and gives about -0.55.
    const double turns = std::trunc(position / platterTurnSeconds);
    return (position - turns * platterTurnSeconds) / platterTurnSeconds;
}

bool platterRingLit(double fraction, float rangeMin, float rangeMax)
{
    const double low = rangeMin;
    const double high = rangeMax;
    // With a range of 0.9 to 1.2 the LED lights for fractions from 0 up to below 0.2, or above 0.9
    // up to below 1; in this wrapped case the minimum itself is excluded, whereas below it the
    // minimum is included.
    if (high > 1.0)
        return (fraction >= 0.0 && fraction < high - 1.0) || (fraction > low && fraction < 1.0);
    return fraction >= low && fraction < high;
}

}  // namespace dj::midi
