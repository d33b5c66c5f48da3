/*
 * Each design turns the centre into an Angle (the cosine of the angular frequency per sample and
 * the cookbook alpha), builds the six raw coefficients of one filter type from it and divides them
 * by a0 through normalised. The peak and the shelves also derive A, the square root of the linear
 * gain, from gainDb.
 */
#include "rt/biquad_design.h"

#include <cmath>
#include <numbers>

namespace rt {

namespace {

struct Angle {
    double cosw;
    double alpha;
};

Angle angle(double rate, double centre, BiquadWidth width)
{
    // w0 in radians per sample: 1000 Hz at 48000 gives about 0.1309.
    const double w0 = 2.0 * std::numbers::pi * centre / rate;
    const double sinw = std::sin(w0);
    // A positive bandwidth in octaves takes precedence over q; otherwise q = 0.7071 at w0 0.1309
    // gives alpha about 0.1305 / 1.4142 = 0.0923, and q of 0 makes alpha infinite.
    const double alpha = width.bandwidth > 0.0
                             ? sinw * std::sinh(std::numbers::ln2 / 2.0 * width.bandwidth * w0 / sinw)
                             : sinw / (2.0 * width.q);
    return {std::cos(w0), alpha};
}

BiquadCoefficients normalised(double b0, double b1, double b2, double a0, double a1, double a2)
{
    // Dividing by a0 makes the leading feedback term 1, which BiquadCoefficients leaves implicit.
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

}  // namespace

BiquadCoefficients designPeaking(double rate, double centre, BiquadWidth width, double gainDb)
{
    const Angle a = angle(rate, centre, width);
    // A is the square root of the linear gain: +6 dB gives about 1.41, so the peak reaches A
    // squared, about 2.
    const double A = std::pow(10.0, gainDb / 40.0);
    return normalised(1.0 + a.alpha * A, -2.0 * a.cosw, 1.0 - a.alpha * A, 1.0 + a.alpha / A, -2.0 * a.cosw,
                      1.0 - a.alpha / A);
}

BiquadCoefficients designLowPass(double rate, double centre, BiquadWidth width)
{
    const Angle a = angle(rate, centre, width);
    // The numerator vanishes at half the rate: b0 - b1 + b2 = k/2 - k + k/2 = 0.
    const double k = 1.0 - a.cosw;
    return normalised(k / 2.0, k, k / 2.0, 1.0 + a.alpha, -2.0 * a.cosw, 1.0 - a.alpha);
}

BiquadCoefficients designHighPass(double rate, double centre, BiquadWidth width)
{
    const Angle a = angle(rate, centre, width);
    // The numerator vanishes at 0 Hz: b0 + b1 + b2 = k/2 - k + k/2 = 0.
    const double k = 1.0 + a.cosw;
    return normalised(k / 2.0, -k, k / 2.0, 1.0 + a.alpha, -2.0 * a.cosw, 1.0 - a.alpha);
}

BiquadCoefficients designNotch(double rate, double centre, BiquadWidth width)
{
    const Angle a = angle(rate, centre, width);
    // The numerator 1 - 2cos(w0) z^-1 + z^-2 puts both zeros on the unit circle at the centre.
    return normalised(1.0, -2.0 * a.cosw, 1.0, 1.0 + a.alpha, -2.0 * a.cosw, 1.0 - a.alpha);
}

BiquadCoefficients designBandPass(double rate, double centre, BiquadWidth width)
{
    const Angle a = angle(rate, centre, width);
    // With b1 zero and b2 = -b0, the numerator vanishes at both 0 Hz and half the rate.
    return normalised(a.alpha, 0.0, -a.alpha, 1.0 + a.alpha, -2.0 * a.cosw, 1.0 - a.alpha);
}

BiquadCoefficients designLowShelf(double rate, double centre, BiquadWidth width, double gainDb)
{
    const Angle a = angle(rate, centre, width);
    const double A = std::pow(10.0, gainDb / 40.0);
    // beta scales alpha by twice the square root of A, so the same width sets the shelf's slope.
    const double beta = 2.0 * std::sqrt(A) * a.alpha;
    return normalised(A * ((A + 1.0) - (A - 1.0) * a.cosw + beta), 2.0 * A * ((A - 1.0) - (A + 1.0) * a.cosw),
                      A * ((A + 1.0) - (A - 1.0) * a.cosw - beta), (A + 1.0) + (A - 1.0) * a.cosw + beta,
                      -2.0 * ((A - 1.0) + (A + 1.0) * a.cosw), (A + 1.0) + (A - 1.0) * a.cosw - beta);
}

BiquadCoefficients designHighShelf(double rate, double centre, BiquadWidth width, double gainDb)
{
    const Angle a = angle(rate, centre, width);
    const double A = std::pow(10.0, gainDb / 40.0);
    const double beta = 2.0 * std::sqrt(A) * a.alpha;
    return normalised(A * ((A + 1.0) + (A - 1.0) * a.cosw + beta), -2.0 * A * ((A - 1.0) + (A + 1.0) * a.cosw),
                      A * ((A + 1.0) + (A - 1.0) * a.cosw - beta), (A + 1.0) - (A - 1.0) * a.cosw + beta,
                      2.0 * ((A - 1.0) - (A + 1.0) * a.cosw), (A + 1.0) - (A - 1.0) * a.cosw - beta);
}

BiquadCoefficients designAllPass(double rate, double centre, BiquadWidth width)
{
    const Angle a = angle(rate, centre, width);
    // The numerator is the denominator reversed, which keeps the magnitude at 1 at every frequency
    // and changes only the phase.
    return normalised(1.0 - a.alpha, -2.0 * a.cosw, 1.0 + a.alpha, 1.0 + a.alpha, -2.0 * a.cosw, 1.0 - a.alpha);
}

}  // namespace rt
