#include "platform/sound/biquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace snd::detail {

namespace {

struct Angle {
    double cosw;
    double alpha;
};

Angle angle(double rate, double centre, BiquadWidth width)
{
    const double w0 = 2.0 * std::numbers::pi * std::clamp(centre, 1e-3, highestCentre(rate)) / rate;
    const double sinw = std::sin(w0);
    const double alpha = width.bandwidth > 0.0
                             ? sinw * std::sinh(std::numbers::ln2 / 2.0 * width.bandwidth * w0 / sinw)
                             : sinw / (2.0 * width.q);
    return {std::cos(w0), alpha};
}

BiquadCoefficients normalised(double b0, double b1, double b2, double a0, double a1, double a2)
{
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

}  // namespace

double highestCentre(double rate) { return rate * 0.49; }

void processSection(const BiquadCoefficients& c, BiquadState* states, float* samples, std::uint32_t frames,
                    int channels, int first, int last)
{
    if (first == 0 && last == 2 && channels == 2) {
        // The common stereo case, with both states in registers.
        BiquadState l = states[0];
        BiquadState r = states[1];
        for (std::uint32_t f = 0; f < frames; ++f) {
            samples[2 * f] = l.step(c, samples[2 * f]);
            samples[2 * f + 1] = r.step(c, samples[2 * f + 1]);
        }
        states[0] = l;
        states[1] = r;
        return;
    }
    for (std::uint32_t f = 0; f < frames; ++f) {
        float* frame = samples + std::size_t(f) * std::size_t(channels);
        for (int ch = first; ch < last; ++ch)
            frame[ch] = states[ch].step(c, frame[ch]);
    }
}

BiquadCoefficients designPeaking(double rate, double centre, BiquadWidth width, double gainDb)
{
    const Angle a = angle(rate, centre, width);
    const double A = std::pow(10.0, gainDb / 40.0);
    return normalised(1.0 + a.alpha * A, -2.0 * a.cosw, 1.0 - a.alpha * A, 1.0 + a.alpha / A, -2.0 * a.cosw,
                      1.0 - a.alpha / A);
}

BiquadCoefficients designLowPass(double rate, double centre, BiquadWidth width)
{
    const Angle a = angle(rate, centre, width);
    const double k = 1.0 - a.cosw;
    return normalised(k / 2.0, k, k / 2.0, 1.0 + a.alpha, -2.0 * a.cosw, 1.0 - a.alpha);
}

BiquadCoefficients designHighPass(double rate, double centre, BiquadWidth width)
{
    const Angle a = angle(rate, centre, width);
    const double k = 1.0 + a.cosw;
    return normalised(k / 2.0, -k, k / 2.0, 1.0 + a.alpha, -2.0 * a.cosw, 1.0 - a.alpha);
}

BiquadCoefficients designNotch(double rate, double centre, BiquadWidth width)
{
    const Angle a = angle(rate, centre, width);
    return normalised(1.0, -2.0 * a.cosw, 1.0, 1.0 + a.alpha, -2.0 * a.cosw, 1.0 - a.alpha);
}

}  // namespace snd::detail
