#pragma once
// Conversions between the integer UI scale of controls (0..32766) and the
// ranges of audio parameters, linear or in two segments around a centre.

inline constexpr int UIValueFullScale = 32766;
inline constexpr int UIValueHalfScale = 16383;       // also the centre position
inline constexpr double UIValueTakeoverWindow = 1638.3;

// Linear: 0 -> min, 32766 -> max; no clamping.
double UIValue2AudioValue(int ui, double min, double max);
// Centred: 0..16383 -> min..centre, 16383..32766 -> centre..max.
double UIValue2AudioValue(int ui, double min, double max, double centre);

// Linear: clamps to 0..32766. Not rounded.
double AudioValue2UIValue(double value, double min, double max);
// Centred: not clamped. Not rounded.
double AudioValue2UIValue(double value, double min, double max, double centre);

// Audio amount of a UI step on a linear scale (a difference).
double UIValue2AudioValueIncrement(int step, double min, double max);
// New audio value after moving a centred control by `step` from `current`.
double UIValue2AudioValueIncrement(int step, double current, double min, double max,
                                   double centre);
