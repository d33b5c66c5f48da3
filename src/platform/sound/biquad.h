#pragma once
// The processing state of the filters' second-order sections (transposed
// direct form II, in double precision); the sections are designed by
// rt/biquad_design.h.

#include "rt/biquad_design.h"

#include <cstdint>

namespace snd::detail {

using rt::BiquadCoefficients;
using rt::BiquadWidth;

// The highest centre frequency a section at `rate` is given.
double highestCentre(double rate);
// The centre a section at `rate` is designed for: within 1e-3 .. highestCentre(rate).
double designCentre(double rate, double centre);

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
