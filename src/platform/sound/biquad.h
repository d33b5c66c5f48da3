#pragma once
// Second-order sections designed by the RBJ audio EQ cookbook formulas, and
// their processing state (transposed direct form II, in double precision).

#include <cstdint>

namespace snd::detail {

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

BiquadCoefficients designPeaking(double rate, double centre, BiquadWidth width, double gainDb);
BiquadCoefficients designLowPass(double rate, double centre, BiquadWidth width);
BiquadCoefficients designHighPass(double rate, double centre, BiquadWidth width);
BiquadCoefficients designNotch(double rate, double centre, BiquadWidth width);

// The highest centre frequency a section at `rate` is given.
double highestCentre(double rate);

struct BiquadState {
    double z1 = 0.0;
    double z2 = 0.0;

    float step(const BiquadCoefficients& c, float in)
    {
        const double x = in;
        const double y = c.b0 * x + z1;
        z1 = c.b1 * x - c.a1 * y + z2;
        z2 = c.b2 * x - c.a2 * y;
        return float(y);
    }
};

// Runs one section over channels [first, last) of interleaved `samples`
// (`channels` per frame), frame by frame so that the channels' independent
// recursions overlap; `states` holds one state per channel.
void processSection(const BiquadCoefficients& c, BiquadState* states, float* samples, std::uint32_t frames,
                    int channels, int first, int last);

}  // namespace snd::detail
