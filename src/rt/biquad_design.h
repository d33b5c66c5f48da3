#pragma once
// Second-order sections designed by the RBJ audio EQ cookbook formulas, in
// double precision, normalised so that a0 = 1:
//   y = b0 x + b1 x[-1] + b2 x[-2] - a1 y[-1] - a2 y[-2].
// The sound layer's filters, the meters' weighting filters and the effects'
// equaliser and filters design their sections here. The centre is used as
// given: callers keep it within (0, rate / 2).

namespace rt {

struct BiquadCoefficients {
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
};

// The width of a section: `bandwidth` octaves when above 0, else `q`.
struct BiquadWidth {
    double bandwidth = 0.0;
    double q = 0.0;
};

// The highest centre or cut-off a second-order section at `rate` is designed
// for: above it the sections lose their stability.
inline double highestStableCentre(double rate) { return rate * 0.49; }

BiquadCoefficients designPeaking(double rate, double centre, BiquadWidth width, double gainDb);
BiquadCoefficients designLowPass(double rate, double centre, BiquadWidth width);
BiquadCoefficients designHighPass(double rate, double centre, BiquadWidth width);
BiquadCoefficients designNotch(double rate, double centre, BiquadWidth width);
// Band pass with a peak gain of 0 dB.
BiquadCoefficients designBandPass(double rate, double centre, BiquadWidth width);
// Shelves whose slope follows the width; `gainDb` at 0 Hz (low) or at half
// the rate (high).
BiquadCoefficients designLowShelf(double rate, double centre, BiquadWidth width, double gainDb);
BiquadCoefficients designHighShelf(double rate, double centre, BiquadWidth width, double gainDb);
// All pass whose phase turns by pi at the centre.
BiquadCoefficients designAllPass(double rate, double centre, BiquadWidth width);

}  // namespace rt
